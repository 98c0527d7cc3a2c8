/*
 * Takes a load through its Pathfind trip: confirm the loading, ask for the release, query it, or
 * revert it. The send, resolve and cancel actions first take a lock, then run the ViagemPathfind
 * steps that fit the action or the load's stored status. Each step finds its resource, calls the
 * service through the window object and, on the answer it expects, stores the new status and a
 * success row. Failures leave their details in fields of that same window object, where the log
 * code picks them up. ValidaRomaneio holds the rules on which button suits which status.
 */
#include "monitoring/pathfind/pathfind.h"

#include "monitoring/estado_viagem.h"
#include "monitoring/parametros_integracao.h"
#include "monitoring/pathfind/respostas_pathfind.h"
#include "platform/format_settings.h"
#include "platform/silent_abort.h"

#include <nlohmann/json.hpp>

namespace {

// Goes into vStatusCode when no answer came; it lies outside the HTTP status range, so it can't be
// mistaken for a code sent by the service.
constexpr int semResposta = 999;

// The texts of each member: name, progress line, success line, log description, pending
// identifier, failure prefix, then how its failure reads and ends.
namespace membros {

// clang-format off
const MembroRest ConfirmarCarregamento{"confirmarCarregamento", "Enviando Carregamento dos Pedidos", "Carregamento de Pedidos confirmado", "Confirmação de Careregamento Concluído", "Confirmação de Careregamento Pendente", "Atenção! Falha na Confirmação do Carregamento de Pedidos - ", true, true, true};
// The first text is what registraFalha below puts in vRecurso. The resource looked up in the
// database is the separate ARecurso argument, and the two need not be spelled alike.
const MembroRest LiberarViagem{"liberarViagem", "Enviando Liberação de Viagem", "Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi Liberada pelo sistema de monitoramento", "Liberação de Viagem Concluído", "Liberação de Viagem Pendente", "Atenção! Falha na Liberação da Viagem - "};
const MembroRest ConsultarLiberacaoViagem{"ConsultarLiberacaoViagem", "Consultando Liberação de Viagem", "Processo de Liberação de Viagem Concluído", "Processo de Liberação de Viagem Concluído", "Processo de Liberação de Viagem Pendente", "Atenção! Falha na Liberação da Viagem - "};
const MembroRest ReverterLiberacaoViagem{"reverterliberacaoViagem", "Cancelando Liberação de Viagem", "Liberação de Viagem Cancelada", "Processo de Cancelamento da Liberação de Viagem Concluído", "Processo de Cancelamento da Liberação de Viagem Pendente", "Atenção! Falha no Cancelamento da Liberação da Viagem - "};
// clang-format on

} // namespace membros

} // namespace

std::optional<PedidoToken> Pathfind::pedidoToken(const RecursoIntegracao& login) const {
    nlohmann::ordered_json corpo;
    corpo["operationCode"] = login.operador.toStdString();
    corpo["userCode"] = login.usuario.toStdString();
    corpo["uuid"] = login.senha.toStdString();
    PedidoToken token;
    token.pedido.method = "POST";
    token.pedido.url = login.recurso;
    token.pedido.contentType = "application/json";
    // Serialized here, while corpo still holds the real uuid; the masked dump further down is for
    // the log alone.
    token.pedido.body = QByteArray::fromStdString(corpo.dump());
    token.chaveToken = QStringLiteral("token");
    corpo["uuid"] = "*****";
    token.corpoLog = QString::fromStdString(corpo.dump());
    return token;
}

// A refusal clears resultado but does not return, so a load can be refused both for its status and
// for an order without a route. For example, status 3 with Envia reports the released trip and the
// route query still runs.
bool Pathfind::ValidaRomaneio(MonitoramentoViagens& m, int status, bool apiParametrizada) const {
    bool resultado = true;
    auto recusa = [&](const QString& titulo, const QString& identificador, const QString& mensagem) {
        m.recusaAcao(titulo, identificador, mensagem);
        resultado = false;
    };
    const QString titulo = QStringLiteral("Validação Romaneio Pathfind");
    const QString romaneio = m.numeroRomaneio();
    const QString acao = m.actionButton;
    // With the API configured, only a trip at status 3 may be cancelled; without it this test does
    // not apply.
    if (apiParametrizada && status != 3 && acao == QStringLiteral("Cancela"))
        recusa(QStringLiteral("Validação Romaneio "), QStringLiteral("Viagem não liberada"),
               QStringLiteral("Atenção viagem não liberada!"));
    // Resolve needs something already sent. Status 1 passes with Envia, which confirms the loading
    // again, and with Resolve, which goes straight to the release.
    if (status == 0 && acao == QStringLiteral("Resolve"))
        recusa(titulo, romaneio, QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia"));
    if (status == 3 && (acao == QStringLiteral("Envia") || acao == QStringLiteral("Resolve")))
        recusa(titulo, romaneio, QStringLiteral("Viagem Liberada"));
    if (status == 2 && acao == QStringLiteral("Envia"))
        recusa(titulo, romaneio, QStringLiteral("Viagem em Liberação, utilize a opção Resolve"));

    const db::Params carga{{QStringLiteral("codigo_empresa"), m.vCodigoEmpresa},
                           {QStringLiteral("sequencial_romaneio"), m.vSequencialRomaneio}};
    // Runs whatever the status tests decided and whether or not the API is configured. A single
    // order without a route refuses the whole load, and NULLIF makes an empty text count as
    // missing.
    const db::Result semRota = m.database().query(QStringLiteral(R"(
SELECT p.sequencial_pedido
  FROM norax_ven.pedido p
 WHERE p.codigo_empresa = :codigo_empresa
   AND p.sequencial_romaneio = :sequencial_romaneio
   AND NULLIF(p.rota_monitoramento_id, '') IS NULL
 ORDER BY p.sequencial_pedido)"),
                                                  carga);
    if (!semRota.isEmpty()) {
        recusa(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem id de monitoramento"),
               QStringLiteral("Atenção, pedido %1 não possui id de monitoramento informado ")
                   .arg(formato::texto(semRota.value(0, QStringLiteral("sequencial_pedido")))));
        // Leaves before the point-of-interest check, and names only the first order by number even
        // when several lack a route.
        return false;
    }
    // Looser than the route check: one order with a point of interest is enough for the load, so
    // three orders of which one has it pass.
    if (resultado && apiParametrizada) {
        const db::Result pois = m.database().query(QStringLiteral(R"(
SELECT DISTINCT p.rota_monitoramento_id, p.rota_monitoramento_poi
  FROM norax_ven.pedido p
 WHERE p.codigo_empresa = :codigo_empresa
   AND p.sequencial_romaneio = :sequencial_romaneio
   AND NULLIF(p.rota_monitoramento_poi, '') IS NOT NULL)"),
                                                   carga);
        if (pois.isEmpty())
            recusa(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem poi de monitoramento"),
                   QStringLiteral("Atenção, pedido  não possui poi de monitoramento informado "));
    }
    return resultado;
}

// ---------------------------------------------------------------------------------------------
// Members
// ---------------------------------------------------------------------------------------------

ViagemPathfind::ViagemPathfind(MonitoramentoViagens& monitoramento) : m_(monitoramento) {}

// Grouping sends each pair once, placed by its earliest order. Orders loaded 1, 2 and 3 with
// points X, Y and X on one route give X, then Y; equal loading positions fall back to the lowest
// order number.
db::Result ViagemPathfind::Q_ValidaRotaMonitoramentoPOI() const {
    return m_.database().query(QStringLiteral(R"(
SELECT p.rota_monitoramento_id, p.rota_monitoramento_poi
  FROM norax_ven.pedido p
 WHERE p.codigo_empresa = :codigo_empresa
   AND p.sequencial_romaneio = :sequencial_romaneio
   AND NULLIF(p.rota_monitoramento_poi, '') IS NOT NULL
 GROUP BY p.rota_monitoramento_id, p.rota_monitoramento_poi
 ORDER BY MIN(p.ordem_carregamento), MIN(p.sequencial_pedido))"),
                               {{QStringLiteral("codigo_empresa"), m_.vCodigoEmpresa},
                                {QStringLiteral("sequencial_romaneio"), m_.vSequencialRomaneio}});
}

QString ViagemPathfind::rotaDaCarga() const {
    // The route whose loading was confirmed is the one released, queried and reverted.
    const db::Result pois = Q_ValidaRotaMonitoramentoPOI();
    // Without a pair the route is empty, and enderecoRota then puts an empty text in place of
    // ":idRoute".
    return pois.isEmpty() ? QString() : pois.value(0, QStringLiteral("rota_monitoramento_id")).toString();
}

QString ViagemPathfind::enderecoRota(const RecursoIntegracao& recurso) const {
    return MonitoramentoViagens::completaEndereco(recurso.recurso,
                                                  {{QStringLiteral(":idRoute"), rotaDaCarga()}});
}

QString ViagemPathfind::statusPathfind(const RespostaRest& resposta) {
    // An unanswered call reads as an empty status, so callers cover it with the same test as an
    // answer without one.
    if (!resposta.respondeu)
        return {};
    return pathfind::statusDaResposta(resposta.texto);
}

// Fills the window's failure fields and shows the line but writes no log row: the caller either
// aborts through falha or writes the row itself.
void ViagemPathfind::registraFalha(const MembroRest& membro, const QString& endereco,
                                   const RespostaRest& resposta) {
    m_.vStatusCode = resposta.respondeu ? int(resposta.status) : semResposta;
    m_.vRecurso = membro.nome;
    // Calls on the route carry only an empty JSON object, so the address is what identifies them
    // in the log.
    m_.vJsonEnvio = QStringLiteral("Apenas url: ") + endereco;
    m_.vJsonRetorno = resposta.retornoLog();
    m_.vIdentificador = membro.pendente;
    m_.exibirLog(membro.prefixoFalha + resposta.texto, CorLog::Vermelho);
}

void ViagemPathfind::falha(const MembroRest& membro, const QString& endereco, const RespostaRest& resposta) {
    // The fields must be filled before Abort(), because control does not come back here and the
    // action's handler logs from them.
    registraFalha(membro, endereco, resposta);
    Abort();
}

std::optional<RespostaRest> ViagemPathfind::chamaRota(const MembroRest& membro, const QByteArray& metodo,
                                                      const QString& ARecurso, double AIdAPI,
                                                      QString& endereco) {
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    // An empty optional means that no call was made; a call that got no answer comes back as a
    // value with respondeu false.
    if (!recurso)
        return std::nullopt;
    // Handed to the caller before the call is made, so that a failure can be logged with the
    // address that was used.
    endereco = enderecoRota(*recurso);
    QString corpo;
    return m_.envia(metodo, endereco, JsonOrdenado::object(), corpo);
}

bool ViagemPathfind::conclui(const MembroRest& membro, const QString& ARecurso, double AIdAPI,
                             const RespostaRest& resposta, const QString& envio, int status) {
    // The status given here is what the next action goes by: ValidaRomaneio judges the buttons on
    // it and OperacaoResolve picks its step from it.
    estado_viagem::grava(m_, status);
    m_.registraSucesso(membro, ARecurso, resposta, envio, m_.numeroRomaneio(), AIdAPI);
    return true;
}

// Unlike the other steps, this one names the route in the body and uses the resource address as it
// stands. Its failure returns to the caller instead of aborting.
bool ViagemPathfind::ConfirmarCarregamento(const QString& ARecurso, double AIdAPI) {
    const MembroRest& membro = membros::ConfirmarCarregamento;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    const db::Result pois = Q_ValidaRotaMonitoramentoPOI();
    JsonOrdenado carga = JsonOrdenado::object();
    carga["idRoute"] = rotaDaCarga().toStdString();
    carga["pois"] = JsonOrdenado::array();
    // Keeps the loading order of the query in the array that is sent.
    for (int i = 0; i < pois.rowCount(); ++i)
        carga["pois"].push_back(
            pois.value(i, QStringLiteral("rota_monitoramento_poi")).toString().toStdString());
    QString corpo;
    // The service gets an array holding one object, such as [{"idRoute":"R1","pois":["P1","P2"]}].
    const RespostaRest resposta = m_.envia("POST", recurso->recurso, JsonOrdenado::array({carga}), corpo);
    // Only 200 confirms the loading; another success code such as 202 is recorded as a failure and
    // the status stays as it was.
    if (!resposta.respondeu || resposta.status != 200)
        return m_.registraFalha(membro, ARecurso, resposta, corpo, m_.numeroRomaneio(), AIdAPI);
    return conclui(membro, ARecurso, AIdAPI, resposta, corpo, 1);
}

bool ViagemPathfind::LiberarViagem(const QString& ARecurso, double AIdAPI) {
    const MembroRest& membro = membros::LiberarViagem;
    QString endereco;
    const std::optional<RespostaRest> resposta = chamaRota(membro, "POST", ARecurso, AIdAPI, endereco);
    if (!resposta)
        return false;
    // 202 says the request was accepted, not that the trip is released, hence status 2 and a later
    // query. Any other answer aborts the action.
    if (!resposta->respondeu || resposta->status != 202)
        falha(membro, endereco, *resposta);
    return conclui(membro, ARecurso, AIdAPI, *resposta, endereco, 2);
}

bool ViagemPathfind::ConsultarLiberacaoViagem(const QString& ARecurso, double AIdAPI) {
    const MembroRest& membro = membros::ConsultarLiberacaoViagem;
    QString endereco;
    const std::optional<RespostaRest> resposta = chamaRota(membro, "GET", ARecurso, AIdAPI, endereco);
    if (!resposta)
        return false;
    // Empty also when no answer came, so the test below needs no look at respondeu.
    const QString status = statusPathfind(*resposta);
    // A server error is no news about the release, whatever status it carries.
    if (status.isEmpty() || resposta->status < 200 || resposta->status > 299)
        falha(membro, endereco, *resposta);
    // The release is still being worked on: the load keeps its status and the same query can be
    // repeated later. Only DONE moves it to 3.
    if (status != QStringLiteral("DONE")) {
        m_.exibirLog(QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"), CorLog::Destaque);
        return true;
    }
    return conclui(membro, ARecurso, AIdAPI, *resposta, endereco, 3);
}

bool ViagemPathfind::ReverterLiberacaoViagem(const QString& ARecurso, double AIdAPI) {
    const MembroRest& membro = membros::ReverterLiberacaoViagem;
    QString endereco;
    const std::optional<RespostaRest> resposta = chamaRota(membro, "POST", ARecurso, AIdAPI, endereco);
    if (!resposta)
        return false;
    const QString status = statusPathfind(*resposta);
    // Covers both no answer and an answer without a status. This step writes its own log row and
    // returns, where the release steps abort.
    if (status.isEmpty()) {
        registraFalha(membro, endereco, *resposta);
        // Takes vJsonEnvio and vStatusCode as registraFalha has just set them, so that call has to
        // come first.
        m_.gravarLogIntegracao(ARecurso, 0, membro.pendente, resposta->retornoLog(), m_.vJsonEnvio,
                               m_.numeroRomaneio(), m_.vStatusCode, AIdAPI);
        return false;
    }
    // A server error is no news about the revert, whatever status it carries.
    if (status != QStringLiteral("REVERTED") || resposta->status < 200 || resposta->status > 299) {
        // Any other answer is only shown: the stored status does not change, and true says that
        // the answer was handled, not that the trip was reverted.
        m_.exibirLog(QStringLiteral("statuscode: %1 error: ").arg(resposta->status) + resposta->texto,
                     CorLog::Vermelho);
        return true;
    }
    // Back at 0 the load can be sent again with Envia.
    return conclui(membro, ARecurso, AIdAPI, *resposta, endereco, 0);
}

// ---------------------------------------------------------------------------------------------
// Load actions
// ---------------------------------------------------------------------------------------------

void Pathfind::OperacaoEnvia(MonitoramentoViagens& m, double AIdAPI) const {
    // Declared outside the call so that the lock object lives until the action ends, through each
    // step below.
    std::optional<TravaSessao> trava;
    if (!estado_viagem::trava(m, trava))
        return;
    ViagemPathfind v(m);
    m.exibirLog(QStringLiteral("Integração Monitoramento de Viagens.."), CorLog::Preto);
    // The release is asked only after a confirmed loading. If it then fails, status 1 is already
    // stored and OperacaoResolve can ask again without repeating the confirmation.
    if (v.ConfirmarCarregamento(QStringLiteral("confirmarCarregamento"), AIdAPI))
        v.LiberarViagem(QStringLiteral("consultarliberacaoViagem"), AIdAPI);
}

void Pathfind::OperacaoResolve(MonitoramentoViagens& m, double AIdAPI) const {
    std::optional<TravaSessao> trava;
    if (!estado_viagem::trava(m, trava))
        return;
    ViagemPathfind v(m);
    // Read once the lock is held, so the choice follows what an earlier holder left. Status 1
    // still needs the release asked, 2 needs its outcome, and other values do nothing.
    const int status = estado_viagem::status(m);
    if (status == 1)
        v.LiberarViagem(QStringLiteral("liberarViagem"), AIdAPI);
    else if (status == 2)
        v.ConsultarLiberacaoViagem(QStringLiteral("consultaliberacaoViagem"), AIdAPI);
}

void Pathfind::OperacaoCancela(MonitoramentoViagens& m, double AIdAPI) const {
    std::optional<TravaSessao> trava;
    if (!estado_viagem::trava(m, trava))
        return;
    ViagemPathfind v(m);
    // Does not look at the status itself; the rule that a trip must be released before Cancela is
    // in ValidaRomaneio.
    v.ReverterLiberacaoViagem(QStringLiteral("reverterliberacaoViagem"), AIdAPI);
}
