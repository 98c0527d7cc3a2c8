/*
 * Checks the clients of the ticked orders against SEFAZ before an export and records the outcome.
 * consultarDadosSefaz walks the order list and passes each order that needs it to consultaPedido,
 * which queries, stores the occurrence and the order's situation, and adds a row to the results
 * list. A blocked client also gets a block history row, and its order is unticked through a
 * callback. One order's failed query becomes an error row and the walk goes on. The window is
 * reached only through optional callbacks, so the class also runs without one.
 */
#include "export/consulta_cliente_sefaz.h"

#include "export/consulta_sefaz.h"
#include "platform/workstation_clock.h"

#include <QRegularExpression>
#include <cmath>
#include <exception>
#include <optional>

namespace {

QString campoTexto(const db::Result& pedidos, int linha, const char* campo) {
    return pedidos.value(linha, QString::fromLatin1(campo)).toString();
}

double campoNumero(const db::Result& pedidos, int linha, const char* campo) {
    return pedidos.value(linha, QString::fromLatin1(campo)).toDouble();
}

// Both conditions are needed: the order is flagged for the query and the user has ticked it.
bool precisaConsulta(const db::Result& pedidos, int linha) {
    return campoNumero(pedidos, linha, "CONSULTA_SEFAZ") > 0 &&
           campoNumero(pedidos, linha, "SELECIONADO") == 1;
}

// The answer's lines as a text list holds them: no empty line for a final line break.
QStringList linhasDoTexto(const QString& texto) {
    // CR LF comes first in the pattern so that it counts as one break; otherwise it would yield an
    // extra empty line. "a\r\nb\r\n" gives two lines, and an empty text gives none.
    QStringList linhas = texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

} // namespace

ConsultaClienteSefaz::ConsultaClienteSefaz(db::Database& database, ConsultaSefaz& sefaz)
    : database_(database), sefaz_(sefaz) {}

// Uses the same test as the walk, so true means that consultarDadosSefaz would process at least
// one order.
bool ConsultaClienteSefaz::existePedidoComConsulta(const db::Result& pedidos) {
    for (int linha = 0; linha < pedidos.rowCount(); ++linha)
        if (precisaConsulta(pedidos, linha))
            return true;
    return false;
}

// A bar of 0 of 0 and an empty text return the display to its idle state; the last callback
// announces the emptied list.
void ConsultaClienteSefaz::limpaConsulta() {
    resultados_.clear();
    if (mostraBarra)
        mostraBarra(0, 0);
    if (mostraConsultando)
        mostraConsultando(QString());
    if (resultadoAdicionado)
        resultadoAdicionado();
}

// The arguments arrive in a different order from the stored row, which follows the columns of
// memPedidos: order, client, situation, blocked, colour. Longer texts are cut to the field sizes.
void ConsultaClienteSefaz::adicionaResultado(const QString& cliente, const QString& situacao,
                                             const QString& cor, const QString& bloqueado, double pedido) {
    // The sizes of the results table's fields.
    resultados_.append({pedido, cliente.left(200), situacao.left(100), bloqueado.left(3), cor.left(15)});
    if (resultadoAdicionado)
        resultadoAdicionado();
}

db::Result ConsultaClienteSefaz::memPedidos() const {
    return db::Result({QStringLiteral("PEDIDO"), QStringLiteral("CLIENTE"), QStringLiteral("SITUACAO"),
                       QStringLiteral("BLOQUEADO"), QStringLiteral("COR")},
                      resultados_);
}

void ConsultaClienteSefaz::consultarDadosSefaz(const db::Result& pedidos,
                                               const std::function<void(int)>& desmarca) {
    if (pedidos.isEmpty())
        return;
    const int total = pedidos.rowCount();
    for (int linha = 0; linha < total; ++linha) {
        // Reset for every row, including those skipped below, so that a block does not carry over
        // to the next order.
        bloqueado = false;
        // The bar counts all the orders, not just the queried ones, and so reaches the total even
        // when the last rows are skipped.
        if (mostraBarra)
            mostraBarra(total, linha + 1);
        if (!precisaConsulta(pedidos, linha))
            continue;
        consultaPedido(pedidos, linha, desmarca);
    }
}

void ConsultaClienteSefaz::consultaPedido(const db::Result& pedidos, int linha,
                                          const std::function<void(int)>& desmarca) {
    const double pedido = campoNumero(pedidos, linha, "SEQUENCIAL_PEDIDO");
    // Converted to an integer because a double would be printed with six significant digits:
    // 1234567 would show as 1.23457e+06.
    if (mostraConsultando)
        mostraConsultando(QStringLiteral("Consultando o Pedido... ") + QString::number(qlonglong(pedido)));
    const double codigoCliente = campoNumero(pedidos, linha, "CODIGO_CLIENTE");
    const QString cliente = textoClienteConsulta(codigoCliente, campoTexto(pedidos, linha, "REPRESENTANTE"));

    if (campoTexto(pedidos, linha, "TIPO_PESSOA") != QStringLiteral("J")) {
        // A person has no state registration to check.
        atualizaSituacaoSintegra(QStringLiteral("H"), pedido);
        adicionaResultado(cliente, QStringLiteral("HABILITADO"), QStringLiteral("Green"),
                          QStringLiteral("NÃO"), pedido);
        return;
    }

    try {
        // Inside the host's transaction a failing order takes back only its own work: the
        // transaction stays usable for the next order and for the export that follows.
        std::optional<db::Savepoint> doPedido;
        // Declared before the transaction further down, so on an exception the transaction is
        // unwound first and the savepoint after it.
        if (database_.inTransaction())
            doPedido.emplace(database_);
        const QString cnpj = campoTexto(pedidos, linha, "CGC");
        // The result drives everything below: 0 is enabled, 1 is blocked and any other value is
        // shown as exempt.
        const int resultado = sefaz_.ConsultaCNPJ(cnpj, campoTexto(pedidos, linha, "UF"),
                                                  campoNumero(pedidos, linha, "CODIGO_EMPRESA"));
        const QStringList resposta = linhasDoTexto(sefaz_.XMLCadastro.XML);
        const QString historico = QStringLiteral("Consulta Automática Sefaz");
        const QString tipoConsulta = QStringLiteral("Z");
        // The occurrence, the block and the order's situation stand or fall together.
        db::Transaction transacao(database_);
        // Written for every result, not just a block, so the client keeps the answer behind each
        // decision.
        gravaOcorrenciaCliente(cnpj, historico, tipoConsulta, resposta, codigoCliente);
        if (resultado == 1) {
            gravaHistoricoBloqueio(codigoCliente);
            atualizaSituacaoSintegra(QStringLiteral("B"), pedido);
        } else {
            // An exempt client is stored as "H", the same as an enabled one; the difference
            // appears only in the results list.
            atualizaSituacaoSintegra(QStringLiteral("H"), pedido);
        }
        // The results row and the unticking come after the commit, so a database failure produces
        // just the error row and never a success row for work that was undone.
        transacao.commit();
        if (doPedido)
            doPedido->release();
        if (resultado == 0)
            adicionaResultado(cliente, QStringLiteral("HABILITADO"), QStringLiteral("Green"),
                              QStringLiteral("NÃO"), pedido);
        else if (resultado == 1)
            adicionaResultado(cliente, QStringLiteral("BLOQUEADO"), QStringLiteral("Red"),
                              QStringLiteral("SIM"), pedido);
        else
            adicionaResultado(cliente, QStringLiteral("ISENTO"), QStringLiteral("Green"),
                              QStringLiteral("NÃO"), pedido);
        if (resultado == 1) {
            bloqueado = true;
            // Takes the order out of the selection, using the row's index in `pedidos`.
            if (desmarca)
                desmarca(linha);
        }
    } catch (const std::exception&) {
        // An order whose query failed is not marked as blocked and is not unticked here.
        adicionaResultado(cliente, QStringLiteral("***ERRO NA CONSULTA A SEFAZ***"), QStringLiteral("Red"),
                          QStringLiteral("NÃO"), pedido);
    }
}

void ConsultaClienteSefaz::gravaOcorrenciaCliente(const QString& cnpj, const QString& historico,
                                                  const QString& tipoConsulta, const QStringList& linhas,
                                                  double cliente) {
    // Both stay null when the answer had no lines, so the occurrence is recorded without a file.
    QVariant nomeArquivo;
    QVariant arquivo;
    if (!linhas.isEmpty()) {
        // The ERP's text files end every line with CR LF.
        arquivo = linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        // The name joins the document and the workstation's date: on 13/12/2026 it ends in
        // "13122026.xml". Two queries of the same document on one day get the same name, but each
        // is a separate row.
        nomeArquivo = cnpj + relogio::agora().toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".xml");
    }
    database_.execute(QStringLiteral(R"SQL(
insert into norax_fin.ocorrencia_cliente
       (sequencial_ocorrencia_cliente, codigo_cliente, data, tipo_consulta, tipo_ocorrencia, historico,
        data_criacao, usuario, nome_arquivo, arquivo)
values (nextval('norax_fin.sq_ocorrencia_cliente'), :CODIGO_CLIENTE,
        date_trunc('second', statement_timestamp())::timestamp, :TIPO_CONSULTA, 0, :HISTORICO,
        date_trunc('second', statement_timestamp())::timestamp, session_user, :NOME_ARQUIVO, :ARQUIVO))SQL"),
                      {{QStringLiteral("CODIGO_CLIENTE"), cliente},
                       {QStringLiteral("TIPO_CONSULTA"), tipoConsulta},
                       {QStringLiteral("HISTORICO"), historico},
                       {QStringLiteral("NOME_ARQUIVO"), nomeArquivo},
                       {QStringLiteral("ARQUIVO"), arquivo}});
}

// Adds a history row only; the order's own situation is set by atualizaSituacaoSintegra in the
// same transaction.
void ConsultaClienteSefaz::gravaHistoricoBloqueio(double cliente) {
    database_.execute(QStringLiteral(R"SQL(
insert into norax_fin.historico_bloqueio_cliente
       (id_historico_bloqueio, data, motivo, tipo, codigo_cliente, usuario, tipo_motivo)
values (nextval('norax_fin.sq_historico_bloqueio_cliente'),
        date_trunc('second', statement_timestamp())::timestamp, 'NEGATIVADO - INATIVO NA SEFAZ', 'B',
        :CODIGO_CLIENTE, session_user, 7))SQL"),
                      {{QStringLiteral("CODIGO_CLIENTE"), cliente}});
}

// The letters written are "H" for a released order and "B" for a blocked one.
void ConsultaClienteSefaz::atualizaSituacaoSintegra(const QString& situacao, double pedido) {
    database_.execute(
        QStringLiteral("update norax_ven.pedido set situacao_sintegra = :SITUACAO "
                       "where sequencial_pedido = :SEQUENCIAL_PEDIDO"),
        {{QStringLiteral("SITUACAO"), situacao}, {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
}

// The field names have to match the columns of memPedidos. COR is carried but hidden, as it holds
// a colour name meant for corResultadoConsulta.
QList<GridColumn> colunasConsultaSefaz() {
    GridColumn pedido{QStringLiteral("PEDIDO"), QStringLiteral("Pedido")};
    pedido.width = 80;
    GridColumn cliente{QStringLiteral("CLIENTE"), QStringLiteral("Cliente")};
    cliente.width = 300;
    GridColumn situacao{QStringLiteral("SITUACAO"), QStringLiteral("Situação Sefaz")};
    situacao.width = 220;
    GridColumn bloqueado{QStringLiteral("BLOQUEADO"), QStringLiteral("Bloqueado")};
    bloqueado.width = 80;
    bloqueado.alignment = Qt::AlignCenter;
    GridColumn cor{QStringLiteral("COR"), QStringLiteral("COR"), false};
    return {pedido, cliente, situacao, bloqueado, cor};
}

// Translates the names stored by adicionaResultado; any other text, an empty one included, gives
// black.
QColor corResultadoConsulta(const QString& cor) {
    if (cor == QStringLiteral("Green"))
        return QColor(0, 128, 0);
    if (cor == QStringLiteral("Red"))
        return QColor(255, 0, 0);
    return QColor(0, 0, 0);
}

QString textoClienteConsulta(double codigoCliente, const QString& representante) {
    // The code is right-aligned in eight positions so that the names line up: client 1234 becomes
    // four spaces, "1234-" and the name. A longer code is not cut.
    return QString::asprintf("%8lld", qlonglong(std::llround(codigoCliente))) + u'-' + representante;
}
