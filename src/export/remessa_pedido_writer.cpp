/*
 * Turns a query of orders into fixed-width lines, each holding one order followed by its items.
 * geraRemessaPedido binds the company and gives gravaArquivoRemessa a callback that builds the
 * line of one row. For that row registroPedido writes the order part, finds the order's range in
 * the item result shared by the whole run, and has acrescentaItem append each item. Nothing
 * separates the fields, so their widths and sequence are the format.
 */
#include "export/remessa_arquivo.h"
#include "export/remessa_texto.h"
#include "export/remessa_writers.h"

#include <optional>

namespace {

// Appends 68 characters (15 + 15 + 15 + 16 + 7), so the next item starts right where this one
// ends. Columns are read by name: an alias renamed in the item query must be renamed here too.
void acrescentaItem(QString& parte, const db::Result& itens, int item) {
    const auto campo = [&](const char* nome) {
        return textoCampo(itens.value(item, QLatin1StringView(nome)));
    };
    AcrescentaCampo(parte, campo("CODIGO_PRODUTO"), TipoCampo::A, 15, true);
    AcrescentaCampo(parte, campo("PESO_BRUTO"), TipoCampo::N, 15, true);
    AcrescentaCampo(parte, campo("VOLUME"), TipoCampo::N, 15, true);
    // No column feeds this field; the empty text is filled up to sixteen zeros.
    AcrescentaCampo(parte, QString(), TipoCampo::N, 16, true);
    AcrescentaCampo(parte, campo("QUANTIDADE_CAIXA"), TipoCampo::N, 7, true);
}

// The order part and, on the same line, one part per item; the whole line is written at once so a
// failure among the items leaves no half line in the file.
QString registroPedido(const ItensPorPedido& itensPedidos, const db::Result& pedidos, int pedido) {
    const auto campo = [&](const char* nome) {
        return textoCampo(pedidos.value(pedido, QLatin1StringView(nome)));
    };
    QString registro;
    // Room for four items up front; a longer order just makes the string grow.
    registro.reserve(118 + 68 * 4);
    AcrescentaCampo(registro, QString(), TipoCampo::A, 15, true);
    AcrescentaCampo(registro, QString(), TipoCampo::A, 1, true);
    AcrescentaCampo(registro, QString(), TipoCampo::A, 3, true);
    AcrescentaCampo(registro, campo("CODIGO_CLIENTE"), TipoCampo::A, 15, true);
    AcrescentaCampo(registro, campo("TIPO_ENTREGA"), TipoCampo::A, 1, true);
    AcrescentaCampo(registro, campo("ANO"), TipoCampo::N, 4, true);
    AcrescentaCampo(registro, campo("MES"), TipoCampo::N, 2, true);
    AcrescentaCampo(registro, campo("DIA"), TipoCampo::N, 2, true);
    AcrescentaCampo(registro, campo("SEQUENCIAL_PEDIDO"), TipoCampo::N, 15, true);
    AcrescentaCampo(registro, QString(), TipoCampo::A, 3, true);
    AcrescentaCampo(registro, campo("CODIGO_REPRESENTANTE"), TipoCampo::N, 8, true);
    AcrescentaCampo(registro, campo("NOME_REPRESENTANTE"), TipoCampo::A, 40, true);
    // The decimal point takes one of the nine places: 1234.5 arrives as 1234.50 and is written
    // 001234.50. This field closes the 118 characters before the first item.
    AcrescentaCampo(registro, campo("VALOR_TOTAL"), TipoCampo::N, 9, true);

    // A first row and a count within the shared item result; with a count of 0 the line is the
    // order part alone.
    const ItensPorPedido::Faixa faixa =
        itensPedidos.itensDo(pedidos.value(pedido, QLatin1StringView("SEQUENCIAL_PEDIDO")));
    for (int item = faixa.primeira; item < faixa.primeira + faixa.quantidade; ++item)
        acrescentaItem(registro, itensPedidos.linhas(), item);
    return registro;
}

} // namespace

QString geraRemessaPedido(db::Database& database, Progress& progresso, const QString& diretorio,
                          double codigoEmpresa, const ConsultaRemessa& pedidos, const ConsultaRemessa& itens,
                          bool* gravado) {
    ConsultaRemessa consulta = pedidos;
    consulta.parametros.set(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    const ArquivoRemessa arquivo{
        QStringLiteral("REMESSA_PEDIDO"),
        QStringLiteral(
            "Não foi possível gerar o arquivo de remessa para pedidos! \rOcorreu o seguinte erro: "),
        QStringLiteral("Arquivos gerados com sucesso!"), true};
    // Read with the first order, once the file exists, as each order's items were before.
    std::optional<ItensPorPedido> itensPedidos;
    return gravaArquivoRemessa(
        database, progresso, diretorio, consulta, arquivo,
        [&](const db::Result& linhas, int linha) {
            // Later orders reuse this result, and a run without orders never builds it.
            if (!itensPedidos)
                itensPedidos.emplace(database, itens, codigoEmpresa);
            return registroPedido(*itensPedidos, linhas, linha);
        },
        gravado);
}
