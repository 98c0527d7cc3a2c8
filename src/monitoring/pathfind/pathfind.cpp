#include "monitoring/pathfind/pathfind.h"

#include "monitoring/estado_viagem.h"
#include "monitoring/parametros_integracao.h"
#include "platform/silent_abort.h"

#include <nlohmann/json.hpp>

namespace {

constexpr int semResposta = 999;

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
    token.pedido.body = QByteArray::fromStdString(corpo.dump());
    token.chaveToken = QStringLiteral("token");
    corpo["uuid"] = "*****";
    token.corpoLog = QString::fromStdString(corpo.dump());
    return token;
}

// ---------------------------------------------------------------------------------------------
// Members
// ---------------------------------------------------------------------------------------------

ViagemPathfind::ViagemPathfind(MonitoramentoViagens& monitoramento) : m_(monitoramento) {}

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
    return pois.isEmpty() ? QString() : pois.value(0, QStringLiteral("rota_monitoramento_id")).toString();
}

QString ViagemPathfind::enderecoRota(const RecursoIntegracao& recurso) const {
    return MonitoramentoViagens::completaEndereco(recurso.recurso,
                                                  {{QStringLiteral(":idRoute"), rotaDaCarga()}});
}

QString ViagemPathfind::statusPathfind(const RespostaRest& resposta) {
    if (!resposta.respondeu)
        return {};
    const QByteArray bytes = resposta.texto.toUtf8();
    const JsonOrdenado lido =
        JsonOrdenado::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!lido.is_object() || !lido.contains("status"))
        return {};
    const JsonOrdenado& status = lido["status"];
    return status.is_string() ? QString::fromStdString(status.get<std::string>()).trimmed()
                              : QString::fromStdString(status.dump());
}

void ViagemPathfind::falha(const QString& recurso, const QString& identificador, const QString& envio,
                           const QString& mensagem, const RespostaRest& resposta) {
    m_.vStatusCode = resposta.respondeu ? int(resposta.status) : semResposta;
    m_.vRecurso = recurso;
    m_.vJsonEnvio = envio;
    m_.vJsonRetorno = resposta.retornoLog();
    m_.vIdentificador = identificador;
    m_.exibirLog(mensagem + resposta.texto, CorLog::Vermelho);
    Abort();
}

bool ViagemPathfind::ConfirmarCarregamento(const QString& ARecurso, double AIdAPI) {
    const MembroRest membro{QStringLiteral("confirmarCarregamento"),
                            QStringLiteral("Enviando Carregamento dos Pedidos"),
                            QStringLiteral("Carregamento de Pedidos confirmado"),
                            QStringLiteral("Confirmação de Careregamento Concluído"),
                            QStringLiteral("Confirmação de Careregamento Pendente"),
                            QStringLiteral("Atenção! Falha na Confirmação do Carregamento de Pedidos - "),
                            true,
                            true,
                            true};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    const db::Result pois = Q_ValidaRotaMonitoramentoPOI();
    JsonOrdenado carga = JsonOrdenado::object();
    carga["idRoute"] = rotaDaCarga().toStdString();
    carga["pois"] = JsonOrdenado::array();
    for (int i = 0; i < pois.rowCount(); ++i)
        carga["pois"].push_back(
            pois.value(i, QStringLiteral("rota_monitoramento_poi")).toString().toStdString());
    QString corpo;
    const RespostaRest resposta = m_.envia("POST", recurso->recurso, JsonOrdenado::array({carga}), corpo);
    if (!resposta.respondeu || resposta.status != 200)
        return m_.registraFalha(membro, ARecurso, resposta, corpo, m_.numeroRomaneio(), AIdAPI);
    estado_viagem::grava(m_, 1);
    m_.registraSucesso(membro, ARecurso, resposta, corpo, m_.numeroRomaneio(), AIdAPI);
    return true;
}

bool ViagemPathfind::LiberarViagem(const QString& ARecurso, double AIdAPI) {
    const MembroRest membro{
        QStringLiteral("liberarViagem"),
        QStringLiteral("Enviando Liberação de Viagem"),
        QStringLiteral("Liberação de Viagem enviada, utilize o botão Resolve para "
                       "verificar se a Viagem foi Liberada pelo sistema de monitoramento"),
        QStringLiteral("Liberação de Viagem Concluído"),
        QStringLiteral("Liberação de Viagem Pendente"),
        QStringLiteral("Atenção! Falha na Liberação da Viagem - ")};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    const QString endereco = enderecoRota(*recurso);
    QString corpo;
    const RespostaRest resposta = m_.envia("POST", endereco, JsonOrdenado::object(), corpo);
    if (!resposta.respondeu || resposta.status != 202)
        falha(membro.nome, membro.pendente, QStringLiteral("Apenas url: ") + endereco, membro.prefixoFalha,
              resposta);
    estado_viagem::grava(m_, 2);
    m_.registraSucesso(membro, ARecurso, resposta, endereco, m_.numeroRomaneio(), AIdAPI);
    return true;
}

bool ViagemPathfind::ConsultarLiberacaoViagem(const QString& ARecurso, double AIdAPI) {
    const MembroRest membro{QStringLiteral("ConsultarLiberacaoViagem"),
                            QStringLiteral("Consultando Liberação de Viagem"),
                            QStringLiteral("Processo de Liberação de Viagem Concluído"),
                            QStringLiteral("Processo de Liberação de Viagem Concluído"),
                            QStringLiteral("Processo de Liberação de Viagem Pendente"),
                            QStringLiteral("Atenção! Falha na Liberação da Viagem - ")};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    const QString endereco = enderecoRota(*recurso);
    QString corpo;
    const RespostaRest resposta = m_.envia("GET", endereco, JsonOrdenado::object(), corpo);
    const QString status = statusPathfind(resposta);
    // A server error is no news about the release, whatever status it carries.
    if (status.isEmpty() || resposta.status < 200 || resposta.status > 299)
        falha(membro.nome, membro.pendente, QStringLiteral("Apenas url: ") + endereco, membro.prefixoFalha,
              resposta);
    if (status != QStringLiteral("DONE")) {
        m_.exibirLog(QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"), CorLog::Destaque);
        return true;
    }
    estado_viagem::grava(m_, 3);
    m_.registraSucesso(membro, ARecurso, resposta, endereco, m_.numeroRomaneio(), AIdAPI);
    return true;
}

bool ViagemPathfind::ReverterLiberacaoViagem(const QString& ARecurso, double AIdAPI) {
    const MembroRest membro{QStringLiteral("reverterliberacaoViagem"),
                            QStringLiteral("Cancelando Liberação de Viagem"),
                            QStringLiteral("Liberação de Viagem Cancelada"),
                            QStringLiteral("Processo de Cancelamento da Liberação de Viagem Concluído"),
                            QStringLiteral("Processo de Cancelamento da Liberação de Viagem Pendente"),
                            QStringLiteral("Atenção! Falha no Cancelamento da Liberação da Viagem - ")};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    const QString endereco = enderecoRota(*recurso);
    QString corpo;
    const RespostaRest resposta = m_.envia("POST", endereco, JsonOrdenado::object(), corpo);
    const QString status = statusPathfind(resposta);
    if (status.isEmpty()) {
        m_.vStatusCode = resposta.respondeu ? int(resposta.status) : semResposta;
        m_.vRecurso = membro.nome;
        m_.vJsonEnvio = QStringLiteral("Apenas url: ") + endereco;
        m_.vJsonRetorno = resposta.retornoLog();
        m_.vIdentificador = membro.pendente;
        m_.exibirLog(membro.prefixoFalha + resposta.texto, CorLog::Vermelho);
        m_.gravarLogIntegracao(ARecurso, 0, membro.pendente, resposta.retornoLog(), m_.vJsonEnvio,
                               m_.numeroRomaneio(), m_.vStatusCode, AIdAPI);
        return false;
    }
    // A server error is no news about the revert, whatever status it carries.
    if (status != QStringLiteral("REVERTED") || resposta.status < 200 || resposta.status > 299) {
        m_.exibirLog(QStringLiteral("statuscode: %1 error: ").arg(resposta.status) + resposta.texto,
                     CorLog::Vermelho);
        return true;
    }
    estado_viagem::grava(m_, 0);
    m_.registraSucesso(membro, ARecurso, resposta, endereco, m_.numeroRomaneio(), AIdAPI);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Load actions
// ---------------------------------------------------------------------------------------------

void Pathfind::OperacaoEnvia(MonitoramentoViagens& m, double AIdAPI) const {
    std::optional<TravaSessao> trava;
    if (!estado_viagem::trava(m, trava))
        return;
    ViagemPathfind v(m);
    m.exibirLog(QStringLiteral("Integração Monitoramento de Viagens.."), CorLog::Preto);
    if (v.ConfirmarCarregamento(QStringLiteral("confirmarCarregamento"), AIdAPI))
        v.LiberarViagem(QStringLiteral("consultarliberacaoViagem"), AIdAPI);
}

void Pathfind::OperacaoResolve(MonitoramentoViagens& m, double AIdAPI) const {
    std::optional<TravaSessao> trava;
    if (!estado_viagem::trava(m, trava))
        return;
    ViagemPathfind v(m);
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
    v.ReverterLiberacaoViagem(QStringLiteral("reverterliberacaoViagem"), AIdAPI);
}
