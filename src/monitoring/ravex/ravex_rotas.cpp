/*
 * Brings the routes planned in Ravex into the system as romaneios and links their orders to them.
 * OperacaoRoteirizadorRetorno checks the setup, authenticates and starts obterRotas, which walks
 * the period day by day. For a route not yet imported, obterRotasDoDia opens a transaction,
 * resolves the vehicle by plate, inserts the romaneio and calls obterItensRota for its orders.
 * These methods share the open transaction in transacao_ and the current route, romaneio and
 * status in the monitor's fields, so those fields must be set before the call that reads them.
 * Failures that stop the run fill the monitor's status fields and leave through Abort.
 */
#include "monitoring/ravex/ravex_rotas.h"

#include "host/database_helpers.h"
#include "import/bloqueio_pedidos.h"
#include "import/transacao_importacao.h"
#include "import/validacao_pedidos.h"
#include "monitoring/campos_json.h"
#include "monitoring/ravex/respostas_ravex.h"
#include "monitoring/trava_sessao.h"
#include "platform/format_settings.h"
#include "platform/silent_abort.h"
#include "platform/workstation_clock.h"

#include <stdexcept>

namespace {

// Goes into nome_arquivo of the retorno_roteirizador row; the data comes from a web answer, so
// this fixed text stands where a file name would.
const QString nomeArquivo = QStringLiteral("Retorno Integração RAVEX");

using ravex::textoJson;

// Drops the milliseconds, without rounding: 10:15:30.900 becomes 10:15:30. The stored pointer is
// read back in whole seconds, so the times compared with it are cut the same way.
QDateTime segundoInteiro(const QDateTime& momento) {
    return QDateTime(momento.date(),
                     QTime(momento.time().hour(), momento.time().minute(), momento.time().second()));
}

// Writes the moment as the query string wants it: 5 March 2024 at 08:00 gives
// 2024-03-05T08:00:00.000Z. The T and the Z are quoted in the pattern, so they are copied as plain
// text.
QString iso8601(const QDateTime& momento) {
    return momento.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// The keys must match the placeholders :SEQUENCIAL_PEDIDO and :CODIGO_EMPRESA in the three order
// checks below; renaming one means changing those queries too.
db::Params pedidoDaEmpresa(double codigoEmpresa, double pedido) {
    return {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}, {QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa}};
}

// The texts of each member: name, progress line, success line, log description, pending
// identifier, failure prefix, then how its failure reads and ends.
namespace membros {

// clang-format off
const MembroRest obterRotas{"obterRotas", "Localizando Rotas", {}, {}, "Atualização de Rotas Pendente", "Atenção! Falha na Atualização de Rotas", false, true, true};
// The failure prefix ends in a dash because obterItensRota appends the answer's text to it, while
// the prefix of obterRotas is shown alone. The log description is written once for an order that
// was linked.
const MembroRest obterItensRota{"obterItensRotas", "Localizando Ítens Rotas...", {}, "Atualização de Ítens Rotas Concluído", "Atualização de Ítens Rotas Pendente", "Atenção! Falha na Atualização de Ítens Rotas - ", false, true, true};
// clang-format on

} // namespace membros

} // namespace

RetornoRavex::RetornoRavex(MonitoramentoViagens& monitoramento)
    : m_(monitoramento), db_(monitoramento.database()) {}

// Defaulted here, where TransacaoImportacao is a complete type, as a smart pointer needs in order
// to delete what it holds.
RetornoRavex::~RetornoRavex() = default;

// Rolls back the open transaction, if there is one, and forgets it. Calling it twice does no harm,
// which matters because a failure in obterItensRota may pass through it there and again in the
// catch of obterRotasDoDia.
void RetornoRavex::desfaz() {
    if (transacao_)
        transacao_->desfaz();
    transacao_.reset();
}

// ---------------------------------------------------------------------------------------------
// Order checks and vehicle
// ---------------------------------------------------------------------------------------------

bool RetornoRavex::pedidoOutraEmpresa(double codigoEmpresa, double pedido) {
    // No row means true, so an order number that does not exist at all is also refused as
    // belonging to another company.
    return db_
        .query(QStringLiteral("SELECT 1 FROM NORAX_VEN.PEDIDO P\n"
                              " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                              "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
               pedidoDaEmpresa(codigoEmpresa, pedido))
        .isEmpty();
}

// Tells whether the order is linked to a romaneio that really exists, and hands back in lido the
// number the order holds. The two can differ: an order holding 50 when romaneio 50 has no row
// gives false with lido 50, so it can still be linked. The caller passes lido to its UPDATE.
bool RetornoRavex::pedidoComRomaneio(double codigoEmpresa, double pedido, QVariant& lido) {
    const db::Result vinculo = db_.query(
        QStringLiteral("SELECT R.SEQUENCIAL_ROMANEIO, P.SEQUENCIAL_ROMANEIO AS LIDO\n"
                       "  FROM NORAX_VEN.PEDIDO P\n"
                       "  LEFT JOIN NORAX_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
                       " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                       "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        pedidoDaEmpresa(codigoEmpresa, pedido));
    // Column 1 is the number on the order itself, column 0 the one found through the join. With no
    // order row lido becomes null.
    lido = vinculo.isEmpty() ? QVariant() : vinculo.value(0, 1);
    return !vinculo.isEmpty() && !vinculo.value(0, 0).isNull();
}

// Both situations, C and R, count as cancelled, and the caller reports them with the same text.
bool RetornoRavex::pedidoSituacaoCancelada(double codigoEmpresa, double pedido) {
    return !db_.query(QStringLiteral("SELECT 1 FROM NORAX_VEN.PEDIDO P\n"
                                     " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                                     "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                                     "   AND P.SITUACAO IN ('C','R')"),
                      pedidoDaEmpresa(codigoEmpresa, pedido))
                .isEmpty();
}

// Finds the active vehicle for a plate, ignoring hyphens and spaces on both sides: ABC-1234 and
// ABC 1234 both become ABC1234. When several match, the lowest code wins. Without a match it
// records the inconsistency, commits and aborts the whole retrieval, so a caller that gets a value
// back can rely on a vehicle having been found.
double RetornoRavex::localizarVeiculoPlaca(const QString& placa, double codigoEmpresa, double romaneio) {
    // An empty plate matches no vehicle, as a null one would.
    const db::Result veiculo = db_.query(QStringLiteral(R"(
SELECT E.CODIGO_EQUIPAMENTO
  FROM NORAX_FRO.EQUIPAMENTO E
  LEFT JOIN NORAX_FIS.BEM B ON E.ID_BEM = B.ID_BEM
  LEFT JOIN NORAX_FRO.MODELO M ON E.CODIGO_MODELO = M.CODIGO_MODELO
 WHERE REPLACE(TRIM(REPLACE(E.NUMERO_PLACA, '-', ' ')), ' ', '') =
       NULLIF(REPLACE(TRIM(REPLACE(:placa, '-', ' ')), ' ', ''), '')
   AND E.ATIVO_INATIVO = 'A'
 ORDER BY E.CODIGO_EQUIPAMENTO
 LIMIT 1)"),
                                         {{QStringLiteral("placa"), placa}});
    if (!veiculo.isEmpty())
        return veiculo.value(0, QStringLiteral("CODIGO_EQUIPAMENTO")).toDouble();
    // The romaneio number was already drawn from the sequence but its row is not inserted yet, so
    // this row carries a number that has no romaneio behind it.
    db_.execute(QStringLiteral(R"(
INSERT INTO norax_ven.retorno_roteirizador_inconsis
       (id_inconsistencia, sequencial_romaneio, descricao_inconsistencia, codigo_empresa, data_importacao,
        sequencial_pedido, placa)
VALUES (:id_inconsistencia, :sequencial_romaneio, 'Veículo não cadastrado.', :codigo_empresa, :data_importacao,
        0, :placa))"),
                {{QStringLiteral("id_inconsistencia"),
                  ProximoSequencial(db_, QStringLiteral("NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON"))},
                 {QStringLiteral("sequencial_romaneio"), romaneio},
                 {QStringLiteral("codigo_empresa"), codigoEmpresa},
                 {QStringLiteral("data_importacao"), DataHoraServidor(db_)},
                 {QStringLiteral("placa"), placa}});
    // The inconsistency, and the routes before it, stay.
    if (transacao_)
        transacao_->confirma();
    // Emptying the pointer after the commit makes the later desfaz, run when the abort reaches
    // obterRotasDoDia, find nothing to roll back.
    transacao_.reset();
    m_.vStatusCode = 999;
    m_.vRecurso = QStringLiteral("obterRotas");
    m_.vIdentificador = QStringLiteral("Veículo não cadastrado");
    m_.vJsonRetorno = placa;
    m_.exibirLog(QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"),
                 CorLog::Vermelho);
    // The abort also skips the pointer update in obterRotas, so the next retrieval asks for the
    // same day again and can import the route once the vehicle is registered.
    Abort();
}

// ---------------------------------------------------------------------------------------------
// Routes
// ---------------------------------------------------------------------------------------------

bool RetornoRavex::obterRotas(const QString& ARecurso, double AIdAPI) {
    // Returns false when iniciaMembro gives no resource, and true once the days are done, even if
    // no route came or some orders were refused. Other failures do not return: they abort.
    const MembroRest& membro = membros::obterRotas;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;

    // Two users retrieving the company's routes at once would both create loads for them.
    TravaSessao trava(db_, TravaSessao::RetornoRavex, m_.vCodigoEmpresa);
    // Nothing has been asked of Ravex yet and the pointer has not moved, so the refused user can
    // simply try again. The lock object lives until the method ends, across all the days of the
    // loop.
    if (!trava.obtida()) {
        m_.vStatusCode = 999;
        m_.vRecurso = membro.nome;
        m_.vIdentificador = membro.pendente;
        m_.exibirLog(QStringLiteral("Atenção! As rotas desta empresa estão sendo obtidas por outro usuário; "
                                    "tente novamente em instantes."),
                     CorLog::Vermelho);
        Abort();
    }

    // A resource never used starts at the beginning of today. Ravex is asked one day at a time, from
    // the pointer up to now, so retrievals more than a day apart skip nothing; the pointer follows
    // each day done, and a failure leaves it at the day that failed.
    QDateTime inicio = QDateTime::fromString(recurso->dataInicial, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!inicio.isValid())
        inicio = QDateTime(relogio::agora().date(), QTime(0, 0));
    bool algumaRota = false;
    // Example: with the pointer at 1 March 08:00 and the clock at 3 March 10:00, it asks for 1 to
    // 2, 2 to 3 and 3 to 4 March, at 08:00 each. The pointer is stored as 2 March 08:00, 3 March
    // 08:00 and then 3 March 10:00, and the loop ends because 4 March 08:00 is past the clock.
    for (;;) {
        // Taken before the request, because the import may take long and the pointer must not pass
        // the moment the question was put.
        const QDateTime pedidoEm = segundoInteiro(relogio::agora());
        const QDateTime fim = inicio.addDays(1);
        // The |= runs the call on each turn; a short-circuiting || would stop importing after the
        // first day that had routes.
        algumaRota |= obterRotasDoDia(membro, *recurso, inicio, fim, AIdAPI);
        // Routes that Ravex makes after the question belong to the next retrieval.
        db_.execute(QStringLiteral("UPDATE norax_mat.integracao_recurso SET ponteiro_integracao = :ponteiro "
                                   "WHERE id_integracao_recurso = :id_integracao_recurso"),
                    {{QStringLiteral("ponteiro"), std::min(fim, pedidoEm)},
                     {QStringLiteral("id_integracao_recurso"), recurso->idIntegracaoRecurso}});
        // The clock is read again here, so a day that ended while its routes were being imported
        // is followed by another turn.
        if (fim >= segundoInteiro(relogio::agora()))
            break;
        inicio = fim;
    }
    if (!algumaRota)
        m_.exibirLog(QStringLiteral("Nenhuma Roteirização Disponível..."), CorLog::Destaque);
    return true;
}

bool RetornoRavex::obterRotasDoDia(const MembroRest& membro, const RecursoIntegracao& recurso,
                                   const QDateTime& inicio, const QDateTime& fim, double AIdAPI) {
    // The parameters are joined straight to the configured address, which therefore has to end
    // ready to receive them.
    const QString endereco = recurso.recurso + QStringLiteral("pDataInicial=") + iso8601(inicio) +
                             QStringLiteral("&pDataFinal=") + iso8601(fim);

    QString corpo;
    const RespostaRest resposta = m_.envia("GET", endereco, JsonOrdenado::object(), corpo);
    m_.vJsonEnvio = corpo;
    // The status of the answer is kept when there was one; 999 marks a request that got no answer.
    // No transaction is open yet at this point, so there is nothing to undo.
    if (!MonitoramentoViagens::sucessoRavex(resposta)) {
        // The action's handler writes the pending row.
        m_.vStatusCode = resposta.respondeu ? int(resposta.status) : 999;
        m_.vRecurso = membro.nome;
        m_.vJsonRetorno = resposta.texto;
        m_.vIdentificador = QStringLiteral("Rotas Pendente");
        m_.exibirLog(membro.prefixoFalha, CorLog::Vermelho);
        Abort();
    }
    m_.vStatusCode = 200;

    // Ends up as the last route handled, including one skipped as already imported, and goes into
    // the day's log text.
    QString ultimaRota;
    bool algumaRota = false;
    try {
        const JsonOrdenado rotas = ravex::dadosDaResposta(resposta.texto, "data não é uma lista de rotas");
        const db::Result parametros = db_.query(
            QStringLiteral(
                "SELECT frete_padrao FROM norax_ven.parametros WHERE codigo_empresa = :codigo_empresa"),
            {{QStringLiteral("codigo_empresa"), m_.vCodigoEmpresa}});
        // An empty list is a normal answer: the day is logged, the pointer advances and the method
        // returns false.
        if (!rotas.empty()) {
            algumaRota = true;
            m_.exibirLog(QStringLiteral("Rotas Localizadas"), CorLog::Preto);
        }

        for (const JsonOrdenado& rota : rotas) {
            // Ends the day through the generic catch below. Routes committed earlier in the loop
            // stay, and the next retrieval skips them.
            if (!rota.is_object())
                throw std::runtime_error("rota sem dados");
            m_.exibirLog(QStringLiteral("Iniciando Roteirização"), CorLog::Preto);
            QString frete = parametros.isEmpty()
                                ? QString()
                                : formato::texto(parametros.value(0, QStringLiteral("frete_padrao")));
            // Covers both a company without a parameter row and a blank value. The result fills
            // codigo_modalidade_frete; the column named frete gets the fixed 'E'.
            if (frete.isEmpty())
                frete = QStringLiteral("0");

            // Must be set before obterItensRota, which puts this text in the address in place of
            // :id_rota. The numeric form below is for the database.
            m_.vIdRota = textoJson(rota, "id");
            const double idRota = ravex::idDaRota(rota);
            // A route is imported whole in one transaction: one found here is complete.
            const db::Result importada = db_.query(
                QStringLiteral("SELECT sequencial_romaneio FROM norax_ven.romaneio "
                               "WHERE codigo_empresa = :codigo_empresa AND id_integracao_ravex = :id_rota "
                               "ORDER BY sequencial_romaneio LIMIT 1"),
                {{QStringLiteral("codigo_empresa"), m_.vCodigoEmpresa}, {QStringLiteral("id_rota"), idRota}});
            // This makes asking for the same day again harmless: if the third route failed, the
            // next run skips the first two and resumes at the third. The check comes before the
            // transaction is opened, so the continue leaves none behind.
            if (!importada.isEmpty()) {
                m_.exibirLog(QStringLiteral("Roteirização id: %1 já importada no romaneio %2")
                                 .arg(m_.vIdRota, formato::texto(importada.value(0, 0))),
                             CorLog::Destaque);
                ultimaRota = m_.vIdRota;
                continue;
            }
            // Held in a member and not in a local variable, because localizarVeiculoPlaca may
            // commit it and obterItensRota may roll it back.
            transacao_ = std::make_unique<TransacaoImportacao>(db_);
            m_.vSequencialRomaneio = m_.Sequence(QStringLiteral("NORAX_VEN.SQ_ROMANEIO"));
            const QString placa = ravex::placaDaRota(rota);
            const double km = ravex::kmDaRota(rota);
            // Comes before the two inserts, since a missing vehicle commits the transaction: any
            // route row written earlier would be kept without its orders.
            const double veiculo = localizarVeiculoPlaca(placa, m_.vCodigoEmpresa, m_.vSequencialRomaneio);

            const double idRetorno = m_.Sequence(QStringLiteral("NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR"));
            const QDateTime agora = DataHoraServidor(db_);
            db_.execute(QStringLiteral(R"(
INSERT INTO norax_ven.retorno_roteirizador
       (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo, situacao)
VALUES (:id_retorno_roteirizador, :codigo_empresa, :data_importacao, :nome_arquivo, 'F'))"),
                        {{QStringLiteral("id_retorno_roteirizador"), idRetorno},
                         {QStringLiteral("codigo_empresa"), m_.vCodigoEmpresa},
                         {QStringLiteral("data_importacao"), agora},
                         {QStringLiteral("nome_arquivo"), nomeArquivo}});
            // The route's distance goes in as km_final with km_inicial zero, and data and
            // data_saida both take the server time read above. The row must exist before the
            // orders are handled, as pedidoComRomaneio joins on it.
            db_.execute(QStringLiteral(R"(
INSERT INTO norax_ven.romaneio
       (id_integracao_ravex, id_retorno_roteirizador, sequencial_romaneio, codigo_empresa, exportacao,
        tipo_transporte, expedido, liberado, valor_frete, local_expedicao, possui_romaneio_transbordo,
        codigo_modalidade_frete, frete, data, data_saida, km_final, km_inicial, vale, sobra, em_expedicao,
        impresso_faturamento, impresso_estoque, nao_possui_bo, nao_possui_cheque, pagar_descarga,
        pagar_entrega, despesa_adicional_frete, expedicao_palm, valor_pedagio, usuario_visto, codigo_veiculo)
VALUES (:id_rota, :id_retorno_roteirizador, :sequencial_romaneio, :codigo_empresa, 0,
        'PR', 0, 1, 0, 'L', 0,
        :frete, 'E', :agora, :agora, :km_final, 0, 0, 0, 0,
        0, 0, 0, 0, 0,
        0, 0, 0, 0, :usuario, :codigo_veiculo))"),
                        {{QStringLiteral("id_rota"), idRota},
                         {QStringLiteral("id_retorno_roteirizador"), idRetorno},
                         {QStringLiteral("sequencial_romaneio"), m_.vSequencialRomaneio},
                         {QStringLiteral("codigo_empresa"), m_.vCodigoEmpresa},
                         {QStringLiteral("frete"), frete},
                         {QStringLiteral("agora"), agora},
                         {QStringLiteral("km_final"), km},
                         {QStringLiteral("usuario"), UsuarioBanco(db_)},
                         {QStringLiteral("codigo_veiculo"), veiculo}});
            m_.vRomaneiosCriados.append(m_.vSequencialRomaneio);

            // Refused orders are listed; the route keeps the others and the next routes go on.
            const bool completa = obterItensRota(QStringLiteral("obterItensRota"), placa, idRetorno, AIdAPI);
            // Commits the romaneio with whatever orders were accepted, even none. A false completa
            // merely withholds the concluded message.
            if (transacao_)
                transacao_->confirma();
            transacao_.reset();
            if (completa)
                m_.exibirLog(QStringLiteral("Roteirização id: ") + m_.vIdRota +
                                 QStringLiteral(" concluída..."),
                             CorLog::Verde);
            ultimaRota = m_.vIdRota;
        }
    } catch (const SilentAbort&) {
        // An abort has already filled the status fields and shown its message, so it is passed on
        // untouched instead of being reported again as an unreadable answer.
        desfaz();
        throw;
    } catch (const std::exception& erro) {
        desfaz();
        // The answer came but could not be read: a failed exchange, not a concluded one.
        m_.vStatusCode = 999;
        m_.vRecurso = membro.nome;
        m_.vJsonEnvio = corpo;
        m_.vJsonRetorno = QString::fromUtf8(erro.what());
        m_.vIdentificador = membro.pendente;
        m_.exibirLog(membro.prefixoFalha, CorLog::Vermelho);
        Abort();
    }

    m_.gravarLogIntegracao(membro.nome, 0,
                           QStringLiteral("Roteirização id: ") + ultimaRota + QStringLiteral(" concluída..."),
                           resposta.texto, corpo, getCamposJsonString(resposta.texto, QStringLiteral("id")),
                           m_.vStatusCode, AIdAPI);
    return algumaRota;
}

// ---------------------------------------------------------------------------------------------
// Orders of one route
// ---------------------------------------------------------------------------------------------

void RetornoRavex::recusaPedido(double pedido, const QString& placa, const QString& motivo) {
    // Shows the reason and adds the order to the refused list. It changes nothing in the database
    // and does not stop the route; the caller moves on to the next item.
    m_.exibirLog(motivo, CorLog::Vermelho);
    m_.vPedidosRecusados.append({pedido, placa, motivo});
}

// Links the orders of the route in vIdRota to the romaneio in vSequencialRomaneio, inside the
// transaction its caller opened. Returns false if an order was refused or there is no resource. A
// failed request or an unreadable item undoes the whole route and aborts.
bool RetornoRavex::obterItensRota(const QString& ARecurso, const QString& APlaca, double idRetornoRoterizador,
                                  double AIdAPI) {
    const MembroRest& membro = membros::obterItensRota;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    const QString endereco =
        MonitoramentoViagens::completaEndereco(recurso->recurso, {{QStringLiteral(":id_rota"), m_.vIdRota}});
    QString corpo;
    const RespostaRest resposta = m_.envia("GET", endereco, JsonOrdenado::object(), corpo);
    if (!MonitoramentoViagens::sucessoRavex(resposta)) {
        // Undoes the romaneio inserted by the caller, so the next retrieval does not take the
        // route for an imported one.
        desfaz();
        m_.vStatusCode = resposta.respondeu ? int(resposta.status) : 999;
        m_.vRecurso = QStringLiteral("obterItensRota");
        m_.vJsonEnvio = corpo;
        m_.vJsonRetorno = resposta.texto;
        m_.vIdentificador = membro.pendente;
        m_.exibirLog(membro.prefixoFalha + resposta.texto +
                         QStringLiteral(", verifique no console de integração"),
                     CorLog::Vermelho);
        Abort();
    }
    m_.vStatusCode = 200;
    const QString chave = getCamposJsonString(resposta.texto, QStringLiteral("id"));
    bool resultado = true;
    try {
        const JsonOrdenado itens = ravex::dadosDaResposta(resposta.texto, "data não é uma lista de pedidos");
        // A first pass gathers the order numbers so that bloqueiaPedidos gets them all in one
        // call, before the first check reads an order.
        QVariantList daRota;
        for (const JsonOrdenado& item : itens) {
            try {
                daRota.append(ravex::pedidoDaRota(item).pedido);
            } catch (const std::exception&) {
                // Fails the route below, after the orders before it, as it always did.
            }
        }
        bloqueiaPedidos(db_, daRota, m_.vCodigoEmpresa);
        // Carries over between items: loading orders 3, none, 5 are stored as 3, 3, 5, and leading
        // items without one get 0. A refused item still updates it for those after it.
        double ordem = 0;
        for (const JsonOrdenado& item : itens) {
            const ravex::PedidoDaRota lido = ravex::pedidoDaRota(item);
            const double pedido = lido.pedido;
            // An item without its loading order keeps the one before it.
            if (lido.ordem)
                ordem = *lido.ordem;
            m_.vSequencialPedido = pedido;
            m_.exibirLog(QStringLiteral("Pedido ") + formato::texto(QVariant(pedido)), CorLog::Preto);

            const double empresa = m_.vCodigoEmpresa;
            // Empty means accepted. The checks stop at the first reason found, and when none is
            // found pedidoComRomaneio has run, so romaneioLido is filled for the UPDATE. An order
            // listed twice in the route is linked by the first item and refused by the second,
            // which already sees the romaneio.
            QString motivo;
            QVariant romaneioLido;
            if (pedidoOutraEmpresa(empresa, pedido))
                motivo = QStringLiteral("Pedido não é da empresa corrente");
            else if (pedidoComRomaneio(empresa, pedido, romaneioLido))
                motivo = QStringLiteral("Pedido já está vinculado a um romaneio");
            else if (pedidoSituacaoCancelada(empresa, pedido))
                motivo = QStringLiteral("Pedido cancelado");

            if (motivo.isEmpty()) {
                // Another import may have linked the order since the checks: it keeps it.
                const qlonglong vinculados =
                    db_.execute(QStringLiteral("UPDATE NORAX_VEN.PEDIDO\n"
                                               "   SET SEQUENCIAL_ROMANEIO = :sequencial_romaneio,\n"
                                               "       USUARIO_INCLUSAO_ROMANEIO = :usuario,\n"
                                               "       DATA_INCLUSAO_ROMANEIO = :agora\n"
                                               " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                                               "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA\n") +
                                    ValidacaoPedidos::ComRomaneioLido,
                                {{QStringLiteral("sequencial_romaneio"), m_.vSequencialRomaneio},
                                 {QStringLiteral("ROMANEIO_LIDO"), romaneioLido},
                                 {QStringLiteral("usuario"), UsuarioBanco(db_)},
                                 {QStringLiteral("agora"), DataHoraServidor(db_)},
                                 {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                                 {QStringLiteral("CODIGO_EMPRESA"), empresa}});
                // No row changed means the order no longer met the condition, so it is refused
                // like one found linked by the check above.
                if (vinculados == 0)
                    motivo = QStringLiteral("Pedido já está vinculado a um romaneio");
            }
            // Handles the refusals of the checks and of the UPDATE together. The log row is a
            // failure although it carries the status of a successful answer, because the exchange
            // worked and the order was what failed.
            if (!motivo.isEmpty()) {
                resultado = false;
                recusaPedido(pedido, APlaca, motivo);
                m_.gravarLogFalha(ARecurso, 0, membro.pendente, resposta.texto, corpo, chave,
                                  int(resposta.status), AIdAPI);
                continue;
            }
            // Reached just by orders that were linked; it records the plate and loading order
            // under the caller's retorno_roteirizador row.
            db_.execute(QStringLiteral(R"(
INSERT INTO norax_ven.retorno_roteirizador_pedido
       (id_retorno_roteirizador_pedido, id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento,
        sequencial_pedido)
VALUES (:id, :id_retorno_roteirizador, :codigo_empresa, :placa, :ordem_carregamento, :sequencial_pedido))"),
                        {{QStringLiteral("id"),
                          m_.Sequence(QStringLiteral("NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO"))},
                         {QStringLiteral("id_retorno_roteirizador"), idRetornoRoterizador},
                         {QStringLiteral("codigo_empresa"), empresa},
                         {QStringLiteral("placa"), APlaca},
                         {QStringLiteral("ordem_carregamento"), ordem},
                         {QStringLiteral("sequencial_pedido"), pedido}});
            m_.gravarLogIntegracao(ARecurso, 0, membro.descricaoLog, resposta.texto, corpo, chave,
                                   int(resposta.status), AIdAPI);
        }
    } catch (const SilentAbort&) {
        // Rolls back before passing the abort on; the same call in obterRotasDoDia then has
        // nothing left to do.
        desfaz();
        throw;
    } catch (const std::exception& erro) {
        // Nothing of the route stays: the next retrieval imports it whole.
        desfaz();
        // The answer came but could not be read: a failed exchange, not a concluded one.
        m_.vStatusCode = 999;
        m_.vRecurso = QStringLiteral("obterRotas");
        m_.vJsonEnvio = corpo;
        m_.vJsonRetorno = QString::fromUtf8(erro.what());
        m_.vIdentificador = membro.pendente;
        m_.exibirLog(membro.prefixoFalha + resposta.texto +
                         QStringLiteral(", verifique no console de integração"),
                     CorLog::Vermelho);
        Abort();
    }
    return resultado;
}

// Runs one whole retrieval. The setup is validated first, and a failure there skips the
// authentication; if either fails it returns quietly, with no route requested.
void OperacaoRoteirizadorRetorno(MonitoramentoViagens& m, QChar AIntegracao, double AIdAPI) {
    if (!m.ValidaParametrizacao(AIntegracao, AIdAPI) ||
        !m.Autenticacao(QStringLiteral("Authenticate"), AIdAPI))
        return;
    RetornoRavex retorno(m);
    retorno.obterRotas(QStringLiteral("obterRotas"), AIdAPI);
}
