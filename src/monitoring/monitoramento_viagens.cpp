/*
 * Runs the trip-monitoring actions and keeps the state they share. FormShow must come first,
 * because the button handlers take the service letter and the API id from what it loaded. Each
 * handler passes through executaAcao, which resets the shared fields, calls the company's service
 * and turns an exception into a log line and, unless the login failed, a log row. Autenticacao
 * leaves a bearer token or basic credentials behind, and enviaTexto puts them on the requests.
 * Members report their outcome through registraSucesso or registraFalha, which fill the v-fields
 * that executaAcao reads after an abort. Passwords and tokens met on the way are collected so that
 * the logs can mask them.
 */
#include "monitoring/monitoramento_viagens.h"

#include "host/database_helpers.h"
#include "monitoring/campos_json.h"
#include "monitoring/servico_monitoramento.h"
#include "monitoring/token_resposta.h"
#include "platform/format_settings.h"
#include "platform/http_client.h"
#include "platform/silent_abort.h"
#include "platform/user_interaction.h"
#include "platform/workstation_clock.h"

#include <stdexcept>

namespace {

const QString tituloParametrizacao = QStringLiteral("Parametrização");
const QString apiNaoParametrizada = QStringLiteral(
    "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos "
    "Parâmetros Comerciais, aba Sistema Monitoramento");
const QString loginNaoParametrizado =
    QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração");
// Stands in for an HTTP status when no call was made or no answer came; gravarLogIntegracao gives
// it a situation of its own. RespostaRest starts with the same number, so the two must change
// together.
constexpr int semResposta = 999;
const QString recursoLogin = QStringLiteral("Authenticate");

QString recursoNaoParametrizado(const QString& recurso, double idApi) {
    return QStringLiteral(
               "Atenção, recurso %1 não parametrizado na API %2, verifique no console de Integração.")
        .arg(recurso, formato::texto(QVariant(idApi)));
}

// An unlisted type gives an empty word, and the log row's identifier then carries the description
// alone.
QString palavraDoTipo(int tipo) {
    switch (tipo) {
    case 0:
        return QStringLiteral("INCLUSÃO");
    case 1:
        return QStringLiteral("ALTERAÇÃO");
    case 2:
        return QStringLiteral("CONSULTA");
    case 3:
        return QStringLiteral("EXCLUSÃO");
    case 4:
        return QStringLiteral("PATCH");
    default:
        return {};
    }
}

} // namespace

// The database and the log are held by reference, so both must outlive this object.
MonitoramentoViagens::MonitoramentoViagens(db::Database& database, LogMonitoramento& log,
                                           EscolhaServico servicos)
    : database_(database), log_(log), servicos_(std::move(servicos)) {}

MonitoramentoViagens::~MonitoramentoViagens() = default;

void MonitoramentoViagens::FormShow() {
    parametros_ = Q_ParametrosMonitoramento(database_, vCodigoEmpresa);
    const QChar letra = layoutIntegracao();
    // The chooser returns a service for any letter, so a returned service is the company's own
    // only when its letter matches. Otherwise vIdApi becomes 0, as it does when the API column is
    // null.
    const ServicoMonitoramento& servico = servicos_(letra);
    vIdApi = servico.letra() == letra ? parametro(servico.colunaIdApi()).toInt() : 0;
}

// Before FormShow, or for a company without a parameter row or a query without that column, this
// gives an invalid QVariant. Callers then read it as 0, empty text or null without a check of
// their own.
QVariant MonitoramentoViagens::parametro(const QString& coluna) const {
    if (parametros_.isEmpty() || !parametros_.hasColumn(coluna))
        return {};
    return parametros_.value(0, coluna);
}

QChar MonitoramentoViagens::layoutIntegracao() const {
    // Only the first character counts, after trimming and upper-casing: " rx" gives 'R'. A null or
    // blank column gives a space.
    const QString letra = parametro(QStringLiteral("layout_integracao")).toString().trimmed().toUpper();
    return letra.isEmpty() ? QChar(u' ') : letra.front();
}

QString MonitoramentoViagens::numeroRomaneio() const {
    return formato::texto(QVariant(vSequencialRomaneio));
}

double MonitoramentoViagens::Sequence(const QString& ANome_Sequence) {
    return ProximoSequencial(database_, ANome_Sequence);
}

// ---------------------------------------------------------------------------------------------
// Progress log and integration log
// ---------------------------------------------------------------------------------------------

QString MonitoramentoViagens::semSegredos(const QString& texto) const {
    return mascaraSegredos(texto, segredos_);
}

void MonitoramentoViagens::lembraSegredos(const RecursoIntegracao& recurso) {
    // The list only grows, so a password stays masked for the life of this object even after
    // another resource has been looked up.
    for (const QString& segredo : {recurso.senha, recurso.token})
        if (!segredo.isEmpty() && !segredos_.contains(segredo))
            segredos_.append(segredo);
}

void MonitoramentoViagens::exibirLog(const QString& texto, CorLog cor) {
    // A red line is what marks a failure for houveFalha. No later action clears the flag, so one
    // refusal stays visible to whoever asks at the end.
    if (cor == CorLog::Vermelho)
        houveFalha_ = true;
    log_.exibirLog(semSegredos(texto), cor);
}

void MonitoramentoViagens::gravarLogIntegracao(const QString& recurso, int tipo, const QString& descricao,
                                               const QString& retorno, const QString& envio,
                                               const QString& chave, int status, double AIdAPI) {
    // Type 0 with "Atualização Token" gives "Atualização Token INCLUSÃO"; without a description
    // the word stands alone.
    const QString identificador =
        descricao.isEmpty() ? palavraDoTipo(tipo) : descricao + u' ' + palavraDoTipo(tipo);
    QString situacao;
    int resolve = 1;
    // Only a 2xx sets resolve to 0; the other branches leave the row marked for attention. For
    // example, 404 reads as a client problem, 503 as a server one and 999 as a failure. The 0 left
    // when an action breaks before any status was recorded ends as "ERRO DESCONHECIDO".
    if (status >= 200 && status <= 299) {
        situacao = QStringLiteral("Integração Concluida");
        resolve = 0;
    } else if (status >= 300 && status <= 414) {
        situacao = QStringLiteral("Integração Pendente (Cliente)");
    } else if (status >= 500 && status <= 511) {
        situacao = QStringLiteral("Integração Pendente (Servidor)");
    } else if (status == semResposta) {
        situacao = QStringLiteral("Integração Pendente (Falha)");
    } else {
        situacao = QStringLiteral("ERRO DESCONHECIDO");
    }
    const RecursoIntegracao linha = Q_ParametrosIntegracao(database_, recurso, AIdAPI);
    // The row needs the id of the resource, so an exchange whose resource is not registered leaves
    // neither a log row nor a moved pointer.
    if (!linha.encontrado)
        return;
    // This must come before the masking below, which covers just the secrets already collected.
    lembraSegredos(linha);
    // Masking runs on the whole answer before the cut to 2000 characters. Cutting first could
    // split a secret in two and leave a piece that no longer matches the list.
    const QString resposta = semSegredos(retorno);
    const ServicoMonitoramento& servico = servicos_(layoutIntegracao());
    // The letter is compared again because the chooser may hand back a service that is not the
    // company's; in that case the answer itself becomes the message instead of vMsgRetorno.
    const bool mensagemDosMembros =
        servico.letra() == layoutIntegracao() && servico.mensagemRetornoDosMembros();
    const QString mensagem = mensagemDosMembros ? vMsgRetorno : resposta.left(2000);
    const QDateTime agora = relogio::agora();
    // Milliseconds are dropped, and the same moment goes to the log row and to the resource's
    // pointer, so the two can be matched exactly.
    const QDateTime momento(agora.date(),
                            QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    database_.execute(
        QStringLiteral(R"(
INSERT INTO norax_mat.integracao_log
       (id_integracao_log, id_integracao_recurso, timestamp_log, identificador, chave, situacao,
        json_envio, json_retorno, mensagem_retorno, resolve_integracao)
VALUES (:id_integracao_log, :id_integracao_recurso, :timestamp_log, :identificador, :chave, :situacao,
        :json_envio, :json_retorno, :mensagem_retorno, :resolve_integracao))"),
        {{QStringLiteral("id_integracao_log"), Sequence(QStringLiteral("norax_mat.sq_integracao_log"))},
         {QStringLiteral("id_integracao_recurso"), linha.idIntegracaoRecurso},
         {QStringLiteral("timestamp_log"), momento},
         {QStringLiteral("identificador"), identificador.left(500)},
         {QStringLiteral("chave"), chave.left(100)},
         {QStringLiteral("situacao"), situacao},
         {QStringLiteral("json_envio"), semSegredos(envio)},
         {QStringLiteral("json_retorno"), resposta},
         {QStringLiteral("mensagem_retorno"), mensagem},
         {QStringLiteral("resolve_integracao"), resolve}});
    // Route retrieval moves its own pointer; the login's dates the token it got, so a failed login
    // does not keep an old token fresh.
    const bool ponteiroProprio = recurso.compare(QStringLiteral("obterRotas"), Qt::CaseInsensitive) == 0;
    // Autenticacao logs a failed login with 999, which leaves resolve at 1, so the condition holds
    // and the login's pointer stays where it was.
    const bool loginSemToken = recurso.compare(recursoLogin, Qt::CaseInsensitive) == 0 && resolve != 0;
    if (!ponteiroProprio && !loginSemToken)
        database_.execute(
            QStringLiteral("UPDATE norax_mat.integracao_recurso SET ponteiro_integracao = :agora "
                           "WHERE id_integracao_recurso = :id_integracao_recurso"),
            {{QStringLiteral("agora"), momento},
             {QStringLiteral("id_integracao_recurso"), linha.idIntegracaoRecurso}});
}

// ---------------------------------------------------------------------------------------------
// Parameter check
// ---------------------------------------------------------------------------------------------

void MonitoramentoViagens::recusaAcao(const QString& titulo, const QString& identificador,
                                      const QString& mensagem) {
    // No log row is written here. The fields are left ready for executaAcao, whose handler reads
    // them if the action is then aborted; a caller that just returns false leaves the red line and
    // vErro as the trace.
    vStatusCode = semResposta;
    vRecurso = titulo;
    vJsonEnvio.clear();
    vIdentificador = identificador;
    exibirLog(mensagem, CorLog::Vermelho);
    vErro = true;
}

bool MonitoramentoViagens::ValidaParametrizacao(QChar AIntegracao, double) {
    const db::Result statusRomaneio = database_.query(
        QStringLiteral(
            "SELECT COALESCE(status_monitoramento, 0) AS status_monitoramento FROM norax_ven.romaneio "
            "WHERE codigo_empresa = :codigo_empresa AND sequencial_romaneio = :sequencial_romaneio"),
        {{QStringLiteral("codigo_empresa"), vCodigoEmpresa},
         {QStringLiteral("sequencial_romaneio"), vSequencialRomaneio}});
    // A load that is not found counts as status 0, the same as a load whose status is null.
    const int status = statusRomaneio.isEmpty()
                           ? 0
                           : statusRomaneio.value(0, QStringLiteral("status_monitoramento")).toInt();
    const ServicoMonitoramento& servico = servicos_(AIntegracao);
    // A letter no service answers to has nothing to check.
    if (servico.letra() != AIntegracao)
        return true;
    // The check is for null: an API id of 0 counts as configured here.
    const bool apiParametrizada = !parametro(servico.colunaIdApi()).isNull();
    if (!apiParametrizada)
        recusaAcao(tituloParametrizacao, QStringLiteral("API não encontrada"), apiNaoParametrizada);
    // ValidaRomaneio stands first so that it runs even when the API is missing, and the user sees
    // the load's own problems together with that refusal. Swapping the operands would skip it.
    return servico.ValidaRomaneio(*this, status, apiParametrizada) && apiParametrizada;
}

// ---------------------------------------------------------------------------------------------
// Authentication
// ---------------------------------------------------------------------------------------------

bool MonitoramentoViagens::Autenticacao(const QString& ARecurso, double AIdAPI) {
    const ServicoMonitoramento& servico = servicos_(layoutIntegracao());
    const RecursoIntegracao login = Q_ParametrosIntegracao(database_, ARecurso, AIdAPI);
    // Recorded before the checks, so that a failure's log row can name the resource that was being
    // looked up.
    ultimoRecurso_ = login.encontrado ? login.nomeRecurso : ARecurso;
    lembraSegredos(login);
    // Credentials are checked before the name, so a login lacking both is reported as missing
    // credentials. The name is compared with the upper-cased request: "Authenticate" matches only
    // a nomeRecurso of "AUTHENTICATE".
    if (login.usuario.isEmpty() || login.senha.isEmpty())
        recusaAcao(recursoLogin, QStringLiteral("Autenticação Pendente"), loginNaoParametrizado);
    else if (login.nomeRecurso != ARecurso.toUpper())
        recusaAcao(recursoLogin, QStringLiteral("Recurso Pendente"),
                   recursoNaoParametrizado(ARecurso, AIdAPI));
    // recusaAcao sets vErro, so both refusals above end here, and so does an error already raised
    // earlier in the same action. The abort unwinds to executaAcao.
    if (vErro)
        Abort();

    // A service without a token request uses basic authentication. The credentials are kept for
    // enviaTexto and the token is cleared, so that a token left from an earlier login does not
    // travel with them.
    const std::optional<PedidoToken> pedidoToken = servico.pedidoToken(login);
    if (!pedidoToken) {
        usuarioBasico_ = login.usuario;
        senhaBasica_ = login.senha;
        accessToken.clear();
        return true;
    }
    // The reverse case: credentials left from a basic login must not go out together with the
    // token.
    usuarioBasico_.clear();
    senhaBasica_.clear();

    const TokenIntegracao guardado = Q_ValidaToken(database_, ARecurso, AIdAPI);
    // The limit is inclusive: a token that expires at 14:30:00 is still used at 14:30:00. A
    // missing token or an invalid expiry leads to a new login request.
    if (!guardado.token.isEmpty() && guardado.expira.isValid() && relogio::agora() <= guardado.expira) {
        accessToken = guardado.token;
        return true;
    }

    http::Request pedido = pedidoToken->pedido;
    pedido.timeoutSeconds = tempoLimiteSegundos;
    RespostaRest resposta;
    QString token;
    QString respostaLog; // the answer with its token blanked, whatever the status or the token's kind
    try {
        const http::Response r = http::send(pedido);
        resposta.respondeu = true;
        resposta.status = r.status;
        resposta.texto = QString::fromUtf8(r.body);
        if (const std::optional<ValorToken> lido = valorToken(r.body, pedidoToken->chaveToken)) {
            // Whatever its kind or the status it came with, the value is a secret from now on.
            if (!lido->valor.isEmpty() && !segredos_.contains(lido->valor))
                segredos_.append(lido->valor);
            // The token is accepted only from a 2xx answer and only when it is JSON text. Anything
            // else leaves `token` empty, which is what sends the code to the failure path below.
            if (r.status >= 200 && r.status < 300 && lido->texto)
                token = lido->valor;
        }
        // The other token fields are blanked by name because their values are not added to
        // segredos_, so the masking by value would miss them.
        respostaLog = mascaraCamposSecretos(resposta.texto,
                                            {pedidoToken->chaveToken, QStringLiteral("access_token"),
                                             QStringLiteral("refresh_token"), QStringLiteral("id_token")});
    } catch (const http::TransportError& erro) {
        // Without an answer the transport error takes the place of the text, so the red line and
        // the log row still say why the login failed.
        resposta.texto = erro.text();
        respostaLog = resposta.texto;
    }
    // A token here implies a 2xx status. It is stored first, and the log call then moves the
    // login's pointer, because that status counts as success. Passing 999 instead would leave the
    // new token with the old date.
    if (!token.isEmpty()) {
        database_.execute(
            QStringLiteral("UPDATE norax_mat.integracao_api SET token = :token "
                           "WHERE id_integracao_api = :id_integracao_api"),
            {{QStringLiteral("token"), token}, {QStringLiteral("id_integracao_api"), login.idIntegracaoApi}});
        gravarLogIntegracao(QStringLiteral("Authenticate"), 0, QStringLiteral("Atualização Token"),
                            respostaLog, pedidoToken->corpoLog, numeroRomaneio(), int(resposta.status),
                            AIdAPI);
        accessToken = token;
        return true;
    }
    // The field keeps the real status, from which executaAcao picks its message, while the log row
    // below is given 999.
    vStatusCode = resposta.respondeu ? int(resposta.status) : semResposta;
    vRecurso = QStringLiteral("Authenticate");
    vJsonEnvio = pedidoToken->corpoLog;
    vJsonRetorno = respostaLog;
    vIdentificador = QStringLiteral("Validação Token Pendente");
    exibirLog(QStringLiteral("Erro ao executar ") + respostaLog, CorLog::Vermelho);
    vErro = true;
    // A login answered with 200 but without a usable token is still a failure. Passing 999 rather
    // than the status marks the row as pending and keeps the login's pointer still.
    gravarLogIntegracao(QStringLiteral("Authenticate"), 0, QStringLiteral("Atualização Token Falha"),
                        respostaLog, pedidoToken->corpoLog, numeroRomaneio(), semResposta, AIdAPI);
    return false;
}

void MonitoramentoViagens::verificarStatusResposta(int status) {
    // The specific codes must be tested before the general 4xx range, which would otherwise
    // swallow them. Statuses outside 400 to 499, such as 500 or 999, pass without an exception, so
    // the caller still has to judge those.
    if (status == 400 || status == 404)
        throw std::runtime_error("Falha de Comunicação, verifique a URL no Cadastro de API");
    if (status == 401)
        throw std::runtime_error("Acesso não Autorizado, verifique as Credenciais no Cadastro de API");
    if (status == 403)
        throw std::runtime_error("Falha de Comunicação, verifique as regras de Acesso a Internet");
    if (status >= 400 && status <= 499)
        throw std::runtime_error("Falha de Comunicação");
}

// ---------------------------------------------------------------------------------------------
// Request frame
// ---------------------------------------------------------------------------------------------

std::optional<RecursoIntegracao> MonitoramentoViagens::abreRecurso(const MembroRest& membro,
                                                                   const QString& ARecurso, double AIdAPI) {
    const RecursoIntegracao recurso = Q_ParametrosIntegracao(database_, ARecurso, AIdAPI);
    // Set before the checks, because executaAcao uses it to choose the resource of the log row for
    // every action except "Envia".
    ultimoRecurso_ = recurso.encontrado ? recurso.nomeRecurso : ARecurso;
    lembraSegredos(recurso);
    QString identificador, mensagem;
    if (recurso.usuario.isEmpty() || recurso.senha.isEmpty()) {
        identificador = QStringLiteral("Autenticação Pendente");
        mensagem = loginNaoParametrizado;
    } else if (recurso.nomeRecurso != ARecurso.toUpper()) {
        identificador = QStringLiteral("Recurso Pendente");
        mensagem = recursoNaoParametrizado(ARecurso, AIdAPI);
    } else {
        return recurso;
    }
    vStatusCode = semResposta;
    vRecurso = membro.nome;
    vJsonEnvio.clear();
    vIdentificador = identificador;
    exibirLog(mensagem, CorLog::Vermelho);
    // The fields above must be filled by now: after the abort, executaAcao builds its log row from
    // them. Without the abort no row is written, and the member learns of the refusal from the
    // empty optional and vErro.
    if (membro.preCheckAborta)
        Abort();
    vErro = true;
    return std::nullopt;
}

std::optional<RecursoIntegracao> MonitoramentoViagens::iniciaMembro(const MembroRest& membro,
                                                                    const QString& ARecurso, double AIdAPI) {
    if (!membro.progresso.isEmpty())
        exibirLog(membro.progresso, CorLog::Preto);
    return abreRecurso(membro, ARecurso, AIdAPI);
}

QString MonitoramentoViagens::completaEndereco(QString recurso,
                                               const QList<QPair<QString, QString>>& valores) {
    // Longer placeholders first, so ":id_pedido" never eats into ":id_pedido_item".
    QList<QPair<QString, QString>> ordenados = valores;
    std::sort(ordenados.begin(), ordenados.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    // With ":id_pedido" as 7 and ":id_pedido_item" as 3, "/:id_pedido/:id_pedido_item" becomes
    // "/:id_pedido/3" and then "/7/3". In the opposite order the second part would turn into
    // "7_item".
    for (const auto& [marcador, valor] : ordenados)
        recurso.replace(marcador, QString::fromLatin1(http::urlEncode(valor)));
    return recurso;
}

RespostaRest MonitoramentoViagens::envia(const QByteArray& metodo, const QString& endereco,
                                         const JsonOrdenado& corpo, QString& corpoTexto) {
    // The caller gets back the exact text that was sent, so the log row shows the same body as the
    // request. dump throws on a string that is not valid UTF-8; this happens outside enviaTexto's
    // try, so the exception goes on to the caller.
    corpoTexto = QString::fromStdString(corpo.dump());
    return enviaTexto(metodo, endereco, corpoTexto);
}

RespostaRest MonitoramentoViagens::enviaTexto(const QByteArray& metodo, const QString& endereco,
                                              const QString& corpoTexto,
                                              const QList<QPair<QByteArray, QByteArray>>& cabecalhos) {
    http::Request pedido;
    pedido.method = metodo;
    pedido.url = endereco;
    pedido.headers = cabecalhos;
    pedido.contentType = "application/json";
    pedido.body = corpoTexto.toUtf8();
    // Both kinds of authentication are copied without a choice, since Autenticacao leaves at least
    // one of them empty. A caller that skips it sends whatever the previous login left.
    pedido.bearer = accessToken;
    pedido.usuario = usuarioBasico_;
    pedido.senha = senhaBasica_;
    pedido.timeoutSeconds = tempoLimiteSegundos;
    RespostaRest resposta;
    try {
        const http::Response r = http::send(pedido);
        // No status is judged here: whatever http::send returns counts as an answer, and the
        // member decides whether it is a success.
        resposta.respondeu = true;
        resposta.status = r.status;
        resposta.texto = QString::fromUtf8(r.body);
    } catch (const http::TransportError& erro) {
        // The member's failure path runs with an empty answer; the log keeps why.
        resposta.erro = erro.text();
    }
    return resposta;
}

bool MonitoramentoViagens::sucessoRavex(const RespostaRest& resposta) {
    return resposta.respondeu && resposta.status == 200 &&
           getCamposJsonString(resposta.texto, QStringLiteral("success")) == QStringLiteral("true");
}

void MonitoramentoViagens::registraSucesso(const MembroRest& membro, const QString& ARecurso,
                                           const RespostaRest& resposta, const QString& corpo,
                                           const QString& chave, double AIdAPI, int tipo) {
    // The log row's situation still comes from the status, so calling this with a status outside
    // 2xx shows the green line but leaves a row marked as pending.
    vStatusCode = int(resposta.status);
    if (!membro.sucesso.isEmpty())
        exibirLog(membro.sucesso, CorLog::Verde);
    gravarLogIntegracao(ARecurso, tipo, membro.descricaoLog, resposta.texto, corpo, chave, vStatusCode,
                        AIdAPI);
}

// For example, a 200 is stored as 999 and reads "Integração Pendente (Falha)", while a 404 or 503
// keeps its own situation.
void MonitoramentoViagens::gravarLogFalha(const QString& recurso, int tipo, const QString& descricao,
                                          const QString& retorno, const QString& envio, const QString& chave,
                                          int status, double AIdAPI) {
    // An answer the service gave with a 2xx status but that failed all the same (no success, no id,
    // not readable) is a failure too: its situation comes from the failure, not from the status.
    gravarLogIntegracao(recurso, tipo, descricao, retorno, envio, chave,
                        status >= 200 && status <= 299 ? semResposta : status, AIdAPI);
}

bool MonitoramentoViagens::falhaSemResposta(const MembroRest& membro, const QString& ARecurso,
                                            const RespostaRest& resposta, const QString& corpo,
                                            const QString& chave, double AIdAPI) {
    if (resposta.respondeu)
        return false;
    // Must be set before registraFalha, which may abort and not return here.
    vErro = true;
    registraFalha(membro, ARecurso, resposta, corpo, chave, AIdAPI);
    return true;
}

bool MonitoramentoViagens::registraFalha(const MembroRest& membro, const QString& ARecurso,
                                         const RespostaRest& resposta, const QString& corpo,
                                         const QString& chave, double AIdAPI) {
    // These fields come before the red line and the abort, because executaAcao takes the status,
    // the bodies and the identifier of its log row from them.
    vStatusCode = resposta.respondeu ? int(resposta.status) : semResposta;
    vRecurso = membro.nome;
    vJsonEnvio = corpo;
    vJsonRetorno = resposta.retornoLog();
    vIdentificador = membro.pendente;
    // Without an answer the text is empty, so this line shows just the prefix and the tail; the
    // cause goes to vJsonRetorno and to the log row.
    exibirLog(membro.prefixoFalha + resposta.texto +
                  (membro.verique ? QStringLiteral(", verique no console de integração")
                                  : QStringLiteral(", verifique no console de integração")),
              CorLog::Vermelho);
    // Leaving here also avoids a second row for the same exchange, since the handler writes one
    // itself.
    if (membro.falhaAborta)
        Abort(); // the action's handler writes the log row
    // Every exchange leaves its row, the failed ones marked for attention.
    gravarLogFalha(ARecurso, 0, membro.pendente, resposta.retornoLog(), corpo, chave, vStatusCode, AIdAPI);
    // The result is false on every normal return, so a member can end with `return
    // registraFalha(...)`. vErro is not set here; a member that needs it sets it itself.
    return false;
}

// ---------------------------------------------------------------------------------------------
// Button handlers
// ---------------------------------------------------------------------------------------------

void MonitoramentoViagens::executaAcao(const QString& acao,
                                       const std::function<void(QChar, double)>& dispatcher) {
    actionButton = acao;
    // Cleared so that the log row of an action that breaks early cannot carry the bodies or the
    // identifier of the one before.
    vRecurso.clear();
    vJsonEnvio.clear();
    vJsonRetorno.clear();
    vIdentificador.clear();
    // Every action starts clean: an error of the previous one must not silently skip this one.
    vErro = false;
    vStatusCode = 0;
    acaoInterrompida_ = false;
    // The other actions keep the value that the last "Envia" left.
    if (acao == QStringLiteral("Envia"))
        vViagemFaturada = false;
    const QChar letra = layoutIntegracao();
    try {
        dispatcher(letra, vIdApi);
    } catch (const std::exception& erro) {
        acaoInterrompida_ = true;
        // A silent abort brings no text of its own, because whoever raised it has already written
        // the red line.
        const bool silencioso = dynamic_cast<const SilentAbort*>(&erro) != nullptr;
        QString texto = silencioso ? QString() : QString::fromUtf8(erro.what());
        const bool porStatus = acao == QStringLiteral("Envia") || acao == QStringLiteral("Envia Carga");
        if (porStatus) {
            // For the two sending actions the recorded status outweighs the exception, even a
            // silent one: a member that records 401 and aborts gets a second red line with the
            // credentials text. A 404 is translated for "Envia" only; "Envia Carga" keeps the
            // exception's own text.
            if (vStatusCode == 400 || (vStatusCode == 404 && acao == QStringLiteral("Envia")))
                texto = QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API");
            else if (vStatusCode == 403)
                texto = QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet");
            else if (vStatusCode == 401)
                texto = QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API");
        }
        // A silent abort keeps the answer the member recorded; it has told the user already.
        if (!texto.isEmpty()) {
            // Replaces any answer a member recorded, so the log row stores the text the user saw.
            vJsonRetorno = texto;
            exibirLog(texto, porStatus ? CorLog::Vermelho : CorLog::Preto);
            // Needed because the line above may be black, and exibirLog raises the flag for red
            // lines only.
            houveFalha_ = true;
        }
        // "Envia" logs under the name the failing member put in vRecurso, the other actions under
        // the last resource looked up. If that name finds no registered resource,
        // gravarLogIntegracao writes no row.
        const QString recurso = acao == QStringLiteral("Envia") ? vRecurso : ultimoRecurso_;
        QString chave = numeroRomaneio();
        if (acao == QStringLiteral("Envia Pedido"))
            chave = formato::texto(QVariant(vSequencialPedido));
        else if (acao == QStringLiteral("Envia Carga"))
            chave = formato::texto(QVariant(vCodigoEquipamento));
        // Only a real login writes the login row: its pointer dates the token.
        if (recurso.compare(recursoLogin, Qt::CaseInsensitive) != 0)
            gravarLogFalha(recurso, 0, vIdentificador, vJsonRetorno, vJsonEnvio, chave, vStatusCode, vIdApi);
    }
}

// There is no parameter check or login at this level, so the service's operation starts with the
// authentication that an earlier action left.
void MonitoramentoViagens::btnEnviaPedidosClick() {
    executaAcao(QStringLiteral("Envia Pedido"),
                [this](QChar letra, double idApi) { servicos_(letra).OperacaoEnviaPedido(*this, idApi); });
}

void MonitoramentoViagens::btnEnviaCargaClick(double codigoEquipamento) {
    // Set before the action starts, because it is also the key of the log row if the action
    // breaks.
    vCodigoEquipamento = codigoEquipamento;
    executaAcao(QStringLiteral("Envia Carga"),
                [this](QChar letra, double idApi) { servicos_(letra).OperacaoEnviaCarga(*this, idApi); });
}

void MonitoramentoViagens::btn_EnviaClick() {
    executaAcao(QStringLiteral("Envia"), [this](QChar letra, double idApi) {
        // The login is not tried after a refused check. A plain false ends the action without an
        // exception, so acaoInterrompida stays false and the refusal shows through houveFalha.
        if (ValidaParametrizacao(letra, idApi) && Autenticacao(QStringLiteral("Authenticate"), idApi))
            servicos_(letra).OperacaoEnvia(*this, idApi);
    });
}

void MonitoramentoViagens::btnCorrigeClick() {
    // "Resolve" has no case of its own in executaAcao: an error keeps the exception's text, is
    // shown in black and is logged under the load number.
    executaAcao(QStringLiteral("Resolve"), [this](QChar letra, double idApi) {
        if (ValidaParametrizacao(letra, idApi) && Autenticacao(QStringLiteral("Authenticate"), idApi))
            servicos_(letra).OperacaoResolve(*this, idApi);
    });
}

void MonitoramentoViagens::btnCancelaClick() {
    // Asked before executaAcao, so a declined cancel leaves the fields and flags of the previous
    // action untouched.
    if (!confirma(QStringLiteral("Atenção! Confirma o cancelamento?!")))
        return;
    executaAcao(QStringLiteral("Cancela"), [this](QChar letra, double idApi) {
        if (ValidaParametrizacao(letra, idApi) && Autenticacao(QStringLiteral("Authenticate"), idApi))
            servicos_(letra).OperacaoCancela(*this, idApi);
    });
}

void MonitoramentoViagens::btnProcessaRetornoClick() {
    executaAcao(QStringLiteral("Processa Retorno"), [this](QChar letra, double idApi) {
        // Cleared inside this action alone, so the lists outlast other actions, and what the
        // operation adds before an error can still be read afterwards.
        vPedidosRecusados.clear();
        vRomaneiosCriados.clear();
        servicos_(letra).OperacaoRoteirizadorRetorno(*this, idApi);
    });
}

void MonitoramentoViagens::btnCancelaRotaClick() {
    executaAcao(QStringLiteral("Cancela Rota"), [this](QChar letra, double idApi) {
        // The log row of a cancel that breaks is keyed by the load number, as for the other
        // actions without a key of their own, and not by the route.
        if (ValidaParametrizacao(letra, idApi) && Autenticacao(QStringLiteral("Authenticate"), idApi))
            servicos_(letra).OperacaoRoteirizadorCancelaRotas(*this, idApi);
    });
}
