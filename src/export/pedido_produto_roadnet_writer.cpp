#include "export/nome_arquivo_remessa.h"
#include "export/remessa_arquivo.h"
#include "export/remessa_texto.h"
#include "export/remessa_writers.h"
#include "export/texto_uma_linha.h"
#include "platform/ansi_text_file.h"
#include "platform/grid/grid_model.h"
#include "platform/user_interaction.h"

#include <QElapsedTimer>
#include <cmath>
#include <optional>

namespace {

// Repainting the panel for every order would cost more than writing the order.
constexpr qint64 intervaloProgressoMs = 50;

// Roadnet splits these lines at every ";" and knows no quoting or escape: a ";" inside a value goes
// out as it is, because anything we put around it would reach Roadnet as part of the value.
class Campos {
public:
    Campos(const db::Result& linhas, int linha) : linhas_(linhas), linha_(linha) {}

    QString texto(const char* nome) const {
        return TextoUmaLinha(textoCampo(linhas_.value(linha_, QLatin1StringView(nome))));
    }
    // The queries' decimal texts carry a point; Roadnet reads a comma.
    QString decimal(const char* nome) const { return TrocaCaractere(texto(nome), u'.', u','); }
    // The CCO weight with the workstation's separators: 1234.5 is 1.234,500.
    QString pesoCco() const {
        return formatWithMask(linhas_.value(linha_, QLatin1StringView("PESO_CCO")).toDouble(),
                              QStringLiteral(",0.000"));
    }

private:
    const db::Result& linhas_;
    int linha_;
};

QString linhaPedido(const db::Result& pedidos, int pedido) {
    const Campos c(pedidos, pedido);
    return QStringList{c.texto("SEQUENCIAL_PEDIDO"),    c.texto("CODIGO_CLIENTE"),
                       c.texto("CODIGO_REPRESENTANTE"), c.texto("NOME_REPRESENTANTE"),
                       c.decimal("TOTAL_PESO"),         c.pesoCco(),
                       c.decimal("TOTAL_QTDE")}
        .join(u';');
}

QString linhaProduto(const db::Result& itens, int item, int numeroLinha) {
    const Campos c(itens, item);
    return QStringList{c.texto("SEQUENCIAL_PEDIDO"),  c.texto("CODIGO_PRODUTO"),
                       c.decimal("PESO_BRUTO"),       c.pesoCco(),
                       c.decimal("QUANTIDADE_CAIXA"), QString::number(numeroLinha)}
        .join(u';');
}

} // namespace

QString geraPedidoProdutoRoadnet(db::Database& database, Progress& progresso, const QString& diretorio,
                                 double codigoEmpresa, const ConsultaRemessa& pedidos,
                                 const ConsultaRemessa& itens, ArquivosPedidoProdutoRoadnet* arquivos) {
    QString caminhoPedido;
    try {
        // Inside a transaction a failed statement would also fail the bookkeeping that follows.
        std::optional<db::Savepoint> pontoSalvo;
        if (database.inTransaction())
            pontoSalvo.emplace(database);
        db::Params parametros = pedidos.parametros;
        parametros.set(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
        const db::Result linhas = database.query(pedidos.sql, parametros, db::Database::Fetch::Whole);

        caminhoPedido = NomeArquivoRemessa(database, diretorio, QStringLiteral("Pedido"));
        const QString caminhoProduto = NomeArquivoRemessa(database, diretorio, QStringLiteral("Produto"));
        if (arquivos)
            arquivos->produto = caminhoProduto;
        // Closed when they go out of scope, also on failure, keeping the lines already written.
        AnsiTextFile arquivoPedido(caminhoPedido);
        AnsiTextFile arquivoProduto(caminhoProduto);

        progresso.start(QStringLiteral("Gerando arquivo ") + caminhoPedido + QStringLiteral("..."),
                        linhas.rowCount());
        QElapsedTimer desdeUltimo;
        desdeUltimo.start();
        int numeroLinha = 1;
        // The items are read before the first order is written, so a failed read leaves no order
        // without its items in the files.
        std::optional<ItensPorPedido> itensPedidos;
        if (!linhas.isEmpty())
            itensPedidos.emplace(database, itens, codigoEmpresa);
        for (int pedido = 0; pedido < linhas.rowCount(); ++pedido) {
            if (pedido == 0 || desdeUltimo.elapsed() >= intervaloProgressoMs) {
                progresso.step(pedido);
                desdeUltimo.restart();
            }
            const ItensPorPedido::Faixa faixa =
                itensPedidos->itensDo(linhas.value(pedido, QLatin1StringView("SEQUENCIAL_PEDIDO")));
            arquivoPedido.writeLine(linhaPedido(linhas, pedido));
            for (int item = faixa.primeira; item < faixa.primeira + faixa.quantidade; ++item)
                arquivoProduto.writeLine(linhaProduto(itensPedidos->linhas(), item, numeroLinha++));
        }
        progresso.step(linhas.rowCount());
        arquivoPedido.close();
        arquivoProduto.close();
        if (pontoSalvo)
            pontoSalvo->release();
        if (arquivos)
            arquivos->gravados = true;

        progresso.finish();
        mostraInformacao(QStringLiteral("Arquivos gerados com sucesso!"));
    } catch (const std::exception& erro) {
        mostraErro(
            QStringLiteral(
                "Não foi possível gerar o arquivo de remessa para pedidos! \rOcorreu o seguinte erro: ") +
            QString::fromUtf8(erro.what()));
    }
    return caminhoPedido;
}
