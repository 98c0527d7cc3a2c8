#include "export/remessa_arquivo.h"
#include "export/remessa_texto.h"
#include "export/remessa_writers.h"

#include <optional>

namespace {

QString parteItem(const db::Result& itens, int item) {
    const auto campo = [&](const char* nome) {
        return textoCampo(itens.value(item, QString::fromLatin1(nome)));
    };
    QString parte;
    parte += FormataCampo(campo("CODIGO_PRODUTO"), TipoCampo::A, 15, true);
    parte += FormataCampo(campo("PESO_BRUTO"), TipoCampo::N, 15, true);
    parte += FormataCampo(campo("VOLUME"), TipoCampo::N, 15, true);
    parte += FormataCampo(QString(), TipoCampo::N, 16, true);
    parte += FormataCampo(campo("QUANTIDADE_CAIXA"), TipoCampo::N, 7, true);
    return parte;
}

// The order part and, on the same line, one part per item; the whole line is written at once so a
// failure among the items leaves no half line in the file.
QString registroPedido(const ItensPorPedido& itensPedidos, const db::Result& pedidos, int pedido) {
    const auto campo = [&](const char* nome) {
        return textoCampo(pedidos.value(pedido, QString::fromLatin1(nome)));
    };
    QString registro;
    registro += FormataCampo(QString(), TipoCampo::A, 15, true);
    registro += FormataCampo(QString(), TipoCampo::A, 1, true);
    registro += FormataCampo(QString(), TipoCampo::A, 3, true);
    registro += FormataCampo(campo("CODIGO_CLIENTE"), TipoCampo::A, 15, true);
    registro += FormataCampo(campo("TIPO_ENTREGA"), TipoCampo::A, 1, true);
    registro += FormataCampo(campo("ANO"), TipoCampo::N, 4, true);
    registro += FormataCampo(campo("MES"), TipoCampo::N, 2, true);
    registro += FormataCampo(campo("DIA"), TipoCampo::N, 2, true);
    registro += FormataCampo(campo("SEQUENCIAL_PEDIDO"), TipoCampo::N, 15, true);
    registro += FormataCampo(QString(), TipoCampo::A, 3, true);
    registro += FormataCampo(campo("CODIGO_REPRESENTANTE"), TipoCampo::N, 8, true);
    registro += FormataCampo(campo("NOME_REPRESENTANTE"), TipoCampo::A, 40, true);
    registro += FormataCampo(campo("VALOR_TOTAL"), TipoCampo::N, 9, true);

    const ItensPorPedido::Faixa faixa =
        itensPedidos.itensDo(pedidos.value(pedido, QStringLiteral("SEQUENCIAL_PEDIDO")));
    for (int item = faixa.primeira; item < faixa.primeira + faixa.quantidade; ++item)
        registro += parteItem(itensPedidos.linhas(), item);
    return registro;
}

} // namespace

QString geraRemessaPedido(db::Database& database, Progress& progresso, const QString& diretorio,
                          double codigoEmpresa, const ConsultaRemessa& pedidos,
                          const ConsultaRemessa& itens) {
    ConsultaRemessa consulta = pedidos;
    consulta.parametros.set(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    const ArquivoRemessa arquivo{
        QStringLiteral("REMESSA_PEDIDO"),
        QStringLiteral(
            "Não foi possível gerar o arquivo de remessa para pedidos! \rOcorreu o seguinte erro: "),
        QStringLiteral("Arquivos gerados com sucesso!"), true};
    // Read with the first order, once the file exists, as each order's items were before.
    std::optional<ItensPorPedido> itensPedidos;
    return gravaArquivoRemessa(database, progresso, diretorio, consulta, arquivo,
                               [&](const db::Result& linhas, int linha) {
                                   if (!itensPedidos)
                                       itensPedidos.emplace(database, itens, codigoEmpresa);
                                   return registroPedido(*itensPedidos, linhas, linha);
                               });
}
