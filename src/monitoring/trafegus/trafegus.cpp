/*
 * Registers a load's trip at Trafegus, makes it effective and cancels it. Vehicle, driver,
 * assistant and carrier share one pattern, a search followed by a registration when nothing is
 * found, driven by an Entidade that holds texts, body and id storage. The trip is then inserted
 * and made effective in two separate calls. The load's status_monitoramento links the actions: 1
 * inserted, 2 effective, 3 cancelled, and insercaoSemResposta while an insertion's outcome is
 * unknown. Steps hand data on through the database and the fields of MonitoramentoViagens, and a
 * false result or vErro ends the chain.
 */
#include "monitoring/trafegus/trafegus.h"

#include "monitoring/campos_json.h"
#include "monitoring/dados_romaneio.h"
#include "monitoring/estado_viagem.h"
#include "monitoring/trafegus/respostas_trafegus.h"
#include "monitoring/trafegus/trafegus_consultas.h"
#include "monitoring/valores_corpo.h"
#include "platform/format_settings.h"
#include "platform/silent_abort.h"
#include "platform/user_interaction.h"
#include "platform/workstation_clock.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

using trafegus::codigoEntidade;
using trafegus::ehJson;
using trafegus::jsonTexto;
using trafegus::lido;
using trafegus::primeiroValor;

// Logged in place of an HTTP status when no usable answer came. Registrations and insertions
// answered without an id are logged with it too, so that their row does not read as a success.
constexpr int semResposta = 999;
const char* const semRespostaTexto = "Falha de Comunicação, o serviço não respondeu";

QString texto(const QVariant& valor) {
    return valores::texto(valor);
}

std::string s(const QVariant& valor) {
    return texto(valor).toStdString();
}

std::string ponto(const QVariant& valor) {
    return valores::ponto(valor).toStdString();
}

MembroRest membroDe(const QString& nome, const QString& progresso) {
    MembroRest membro;
    membro.nome = nome;
    membro.progresso = progresso;
    return membro;
}

// An empty result gives a null value instead of reading a row that is not there; callers then see
// empty text, or 0 from toInt().
QVariant campo(const db::Result& result, const char* nome) {
    return result.isEmpty() ? QVariant() : result.value(0, QString::fromLatin1(nome));
}

// Used before the chain starts and again in insere, because the invoices are read anew there and
// may be gone by then.
void recusaSemNotas(MonitoramentoViagens& m) {
    m.vErro = true;
    m.exibirLog(QStringLiteral("Atenção! Romaneio %1 sem notas fiscais (ou cancelado): viagem não enviada.")
                    .arg(m.numeroRomaneio()),
                CorLog::Vermelho);
}

// Only a 2xx answer in JSON says something about what was asked; anything else (a server error, a
// redirect not followed, a proxy's page) is a failure, never "not found".
void exigeRespostaValida(const RespostaRest& resposta) {
    if (!resposta.respondeu)
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(QString::fromUtf8(semRespostaTexto), resposta.erro).toStdString());
    // The range test below still applies to whatever status this call lets through, such as a 302.
    MonitoramentoViagens::verificarStatusResposta(int(resposta.status));
    if (resposta.status < 200 || resposta.status > 299)
        throw std::runtime_error(QStringLiteral("Falha de Comunicação, o serviço respondeu com o status %1")
                                     .arg(resposta.status)
                                     .toStdString());
    if (!ehJson(resposta.texto))
        throw std::runtime_error("Falha de Comunicação, a resposta do serviço não é JSON");
}

// The status a failed exchange is logged with: a 2xx that said nothing usable is no success.
int statusDaFalha(const RespostaRest& resposta) {
    // A 200 carrying an HTML page is logged as 999, while a 502 keeps its 502.
    if (!resposta.respondeu || (resposta.status >= 200 && resposta.status <= 299))
        return semResposta;
    return int(resposta.status);
}

// A local date-time with its offset from UTC, as Trafegus reads it ("2026-12-15T08:10:00.000-03:00").
std::string dataHoraComFuso(const QDateTime& momento) {
    // The sign is written apart, so the arithmetic works on the absolute offset: -10800 seconds
    // are 180 minutes, giving "-03:00", and +19800 are 330, giving "+05:30". Without abs() the
    // division and remainder would bring in minus signs of their own.
    const int offset = momento.offsetFromUtc();
    const int minutos = std::abs(offset) / 60;
    return (momento.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + (offset < 0 ? u'-' : u'+') +
            QStringLiteral("%1:%2")
                .arg(minutos / 60, 2, 10, QLatin1Char('0'))
                .arg(minutos % 60, 2, 10, QLatin1Char('0')))
        .toStdString();
}

} // namespace

// One search: the texts come from a constant, while address value, log key and callbacks are
// filled in for the load. The constants initialise it by position, so a member inserted among the
// first ones shifts every value after it.
struct ViagemTrafegus::Busca {
    QString nome; // the resource word of the failure
    QString progresso;
    QString encontrado;
    CorLog corEncontrado;
    QString naoEncontrado;
    CorLog corNaoEncontrado;
    QString descricao;
    QString prefixoFalha;
    // When set, the row is written whether or not the record was found; when not set, a search
    // that finds nothing writes no row of its own.
    bool logAntes = false;                      // the row is written before the answer is tested
    QString chaveId = QStringLiteral("codigo"); // the key of the id in a "found" answer
    QString valor = {};                         // appended to the address
    QString chave = {};
    std::function<void(const QString&)> grava = {};
    // Has to be set before the search runs: it is called without a test when nothing is found.
    std::function<bool()> cadastra = {};
};

// One registration, filled by position like Busca. The flags cover the assistant, whose failure is
// handled differently from the other records.
struct ViagemTrafegus::Cadastro {
    QString nome;
    QString progresso;
    QString sucesso;
    QString descricao;
    QString prefixoFalha;
    std::string entidade;
    QString chaveId; // the key of the new id in the answer
    // When false, a failed registration is shown and logged but does not stop the chain.
    bool marcaErro = true;
    // Writes the row with the HTTP status as soon as the answer is in, before the id is looked
    // for.
    bool logAposResposta = false;
    bool primeiroErro = false; // the failure line shows the first value under "error"
    JsonOrdenado objeto = {};
    QString chave = {};
    std::function<void(const QString&)> grava = {};
};

// A record the trip needs Trafegus to know: searched first, registered when unknown, its id kept.
struct ViagemTrafegus::Entidade {
    Busca busca;
    Cadastro cadastro;
};

namespace {

// The texts of the searches and registrations; the descriptions end with the record's number.
// clang-format off
const ViagemTrafegus::Busca buscaVeiculo{"BuscarVeiculo", "Buscando veículo", "Veículo encontrado, iniciando atualização do veículo", CorLog::Verde, "Veículo não encontrado, iniciando inclusão do veículo", CorLog::Preto, "BuscarVeiculo Placa: ", "Atenção! Falha na Busca de Veículo - "};
const ViagemTrafegus::Cadastro cadastroVeiculo{"EnviarVeiculo", "Enviando veículo", "Veículo enviado com sucesso!", "EnviarVeiculo Placa: ", "Atenção! Falha no Envio de Veículo - ", "veiculo", "codigo_veiculo"};
const ViagemTrafegus::Busca buscaMotorista{"BuscarMotorista", "Buscando motorista", "Motorista encontrado, iniciando atualização do motorista", CorLog::Verde, "Motorista não encontrado, iniciando inclusão do motorista", CorLog::Preto, "BuscarMotorista Romaneio: ", "Atenção! Falha na Busca de Motorista - "};
const ViagemTrafegus::Cadastro cadastroMotorista{"EnviarMotorista", "Enviando Motorista", "Motorista enviado com sucesso!", "EnviarMotorista Romaneio: ", "Atenção! Falha no Envio do Motorista - ", "motorista", "codigo_motorista"};
const ViagemTrafegus::Busca buscaAjudante{"BuscarAjudante", "Buscando Ajudante", "Ajudante encontrado, iniciando atualização do ajudante", CorLog::Preto, "Ajudante não encontrado, iniciando inclusão do ajudante", CorLog::Verde, "BuscarAjudante Romaneio:", "Atenção! Falha na Busca do Ajudante - ", true};
// The three flags at the end mean: no vErro on failure, the row logged before the id is read, and
// the first value under "error" shown instead of the whole JSON. The trip can therefore go on when
// the assistant could not be registered.
const ViagemTrafegus::Cadastro cadastroAjudante{"EnviarAjudante", "Enviando ajudante", "Ajudante enviado com sucesso!", "EnviarAjudante Romaneio: ", "Atenção! Falha no Envio do Ajudante - ", "ajudante", "codigo_embarcador", false, true, true};
const ViagemTrafegus::Busca buscaTransportador{"BuscarTransportador", "Buscando Transportador", "Transportador encontrado", CorLog::Verde, "Transportador não encontrado, iniciando inclusão do transportador", CorLog::Verde, "BuscarTransportador Romaneio: ", "Atenção! Falha na Busca do Transportador - "};
const ViagemTrafegus::Cadastro cadastroTransportador{"EnviarTransportador", "Enviando Transportador", "Transportador enviado com sucesso!", "EnviarTransportador Romaneio: ", "Atenção! Falha no Envio do Transportador - ", "transportador", "codigo_transportador"};
// The trip's answer keeps its id under "cod_viagem" instead of the default "codigo", so logAntes
// has to be spelled out to reach that position.
const ViagemTrafegus::Busca buscaViagem{"BuscarViagem", "Buscando viagem pelo código externo", "Viagem encontrada no Trafegus, inclusão anterior concluída", CorLog::Verde, "Viagem não encontrada no Trafegus, iniciando nova inclusão da viagem", CorLog::Preto, "BuscarViagem Romaneio: ", "Atenção! Falha na Busca da Viagem - ", false, "cod_viagem"};
// clang-format on

} // namespace

// Takes the assistant's row once for the life of the object. The trip query stays unread until
// BuscarTransportador or insere runs it.
ViagemTrafegus::ViagemTrafegus(MonitoramentoViagens& monitoramento) : m_(monitoramento) {
    Q_BuscaAjudanteRomaneio =
        trafegus::Q_BuscaAjudanteRomaneio(m_.database(), m_.vCodigoEmpresa, m_.vSequencialRomaneio);
}

QVariant ViagemTrafegus::romaneio(const char* nome) const {
    // Read afresh: the members write the ids it shows.
    return campo(Q_Romaneio(m_.database(), m_.vCodigoEmpresa, m_.vSequencialRomaneio), nome);
}

QVariant ViagemTrafegus::ajudante(const char* nome) const {
    return campo(Q_BuscaAjudanteRomaneio, nome);
}

// Reads the stored trip row, not the database: every value is null until BuscarTransportador or
// insere has loaded it, so one of them must run before transportador() is used.
QVariant ViagemTrafegus::viagem(const char* nome) const {
    return campo(Q_InserirViagemTrafegus, nome);
}

// A load without an assistant row gives a null value, which counts as 0, and OperacaoEnvia skips
// the assistant's step.
bool ViagemTrafegus::possuiEntregador() const {
    return ajudante("possui_entregador").toInt() == 1;
}

QList<QPair<QByteArray, QByteArray>> ViagemTrafegus::cabecalhos(const RecursoIntegracao& recurso) const {
    // The application code is the API account's setting (its domain field), like Pathfind's operator;
    // every action checks it is there before any call (trafegus::parametrizado).
    return {{QByteArrayLiteral("X-App-Trafegus"), recurso.operador.toUtf8()}};
}

// Driver and assistant are both employees and share this column, id_motorista_trafegus; the entity
// id picks the row.
void ViagemTrafegus::gravaIdFuncionario(const QVariant& idEntidade, const QString& codigo) {
    m_.database().execute(QStringLiteral("UPDATE norax_rh.funcionario SET id_motorista_trafegus = :codigo "
                                         "WHERE id_entidade = :id_entidade"),
                          {{QStringLiteral("codigo"), codigo}, {QStringLiteral("id_entidade"), idEntidade}});
}

// ---------------------------------------------------------------------------------------------
// Search, then register when unknown
// ---------------------------------------------------------------------------------------------

void ViagemTrafegus::anotaFalha(int status, const QString& recurso, const QString& envio,
                                const QString& identificador, const RespostaRest& resposta) {
    // Writes no log row itself: it leaves the failure in the shared fields, where whoever handles
    // the exception can take it for the row. Call it before throwing or aborting.
    m_.vStatusCode = status;
    m_.vRecurso = recurso;
    m_.vJsonEnvio = envio;
    m_.vJsonRetorno = resposta.retornoLog();
    m_.vIdentificador = identificador;
    m_.vMsgRetorno = QStringLiteral("Falha");
}

// Looks a record up by appending the encoded search value to the resource's address. True means
// found and stored, or whatever the registration returned; false without a request means the
// resource could not be started. An unusable answer is noted, shown and thrown on, which ends the
// whole chain.
bool ViagemTrafegus::busca(const Busca& b, const QString& ARecurso, double AIdAPI) {
    const MembroRest membro = membroDe(b.nome, b.progresso);
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    const QString endereco = recurso->recurso + QString::fromLatin1(http::urlEncode(b.valor));
    RespostaRest resposta;
    try {
        resposta = m_.enviaTexto("GET", endereco, QStringLiteral("{}"), cabecalhos(*recurso));
        // Has to come before the code is read: a server error page has no code either and would
        // pass for "not found", leading to a needless registration.
        exigeRespostaValida(resposta);
        const std::optional<QString> codigoLido = codigoEntidade(resposta.texto, b.chaveId);
        if (!codigoLido)
            throw std::runtime_error("Falha de Comunicação, o código na resposta do serviço não é um número");
        const QString codigo = *codigoLido;
        if (b.logAntes) {
            m_.vMsgRetorno = QStringLiteral("Sucesso");
            m_.gravarLogIntegracao(ARecurso, 2, b.descricao, resposta.texto, endereco, b.chave,
                                   int(resposta.status), AIdAPI);
        }
        // An empty code is the "not found" case and drops out of the try block to the registration
        // below.
        if (!codigo.isEmpty()) {
            m_.exibirLog(b.encontrado, b.corEncontrado);
            m_.vMsgRetorno = QStringLiteral("Sucesso");
            if (!b.logAntes)
                m_.gravarLogIntegracao(ARecurso, 2, b.descricao, resposta.texto, endereco, b.chave,
                                       int(resposta.status), AIdAPI);
            // The carrier has no storage callback, and calling an empty std::function would throw.
            if (b.grava)
                b.grava(codigo);
            return true;
        }
    } catch (const std::exception&) {
        // Storing the id and writing the row happen inside the guard too, so a database error
        // after a good answer also lands here and, the answer being a 2xx, is noted as 999.
        anotaFalha(statusDaFalha(resposta), b.nome, endereco, b.descricao, resposta);
        m_.exibirLog(b.prefixoFalha + resposta.texto, CorLog::Vermelho);
        throw;
    }
    // Outside the search's guard: a failed registration reports itself and keeps its own fields.
    m_.exibirLog(b.naoEncontrado, b.corNaoEncontrado);
    return b.cadastra();
}

// Registers one record and stores the id the answer gives. The return value says that the call
// took place, not that it succeeded: an answer without an id also returns true, and vErro carries
// the failure. The caller has to check both.
bool ViagemTrafegus::cadastra(const Cadastro& c, const QString& ARecurso, double AIdAPI) {
    const MembroRest membro = membroDe(c.nome, c.progresso);
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    // The service takes one record wrapped in an array under the entity's name.
    const QString corpo = QString::fromStdString("{\"" + c.entidade + "\":[" + c.objeto.dump() + "]}");
    const RespostaRest resposta = m_.enviaTexto("POST", recurso->recurso, corpo, cabecalhos(*recurso));
    m_.vMsgRetorno.clear();
    // An answer that is no JSON object becomes an empty one, so the error text ends up as "[]", or
    // empty when the first value is wanted.
    const JsonOrdenado answer = lido(resposta.texto);
    const QString erro = c.primeiroErro ? primeiroValor(answer, "error") : jsonTexto(answer, "error");
    // With no answer, no row is written here: the details stay in the shared fields and Abort()
    // ends the send.
    if (!resposta.respondeu) {
        anotaFalha(semResposta, c.nome, corpo, c.descricao, resposta);
        m_.exibirLog(c.prefixoFalha + resposta.texto, CorLog::Vermelho);
        Abort();
    }
    // For the assistant an answer without an id leads to two rows: this one with the HTTP status
    // and the one at the end with 999.
    if (c.logAposResposta)
        m_.gravarLogIntegracao(ARecurso, 0, c.descricao, resposta.texto, corpo, c.chave, int(resposta.status),
                               AIdAPI);
    // A code that is not a number is no id: the registration failed like one that gave none.
    const QString id = codigoEntidade(resposta.texto, c.chaveId).value_or(QString());
    if (!id.isEmpty()) {
        if (c.grava)
            c.grava(id);
        m_.exibirLog(c.sucesso, CorLog::Verde);
        m_.vMsgRetorno = QStringLiteral("Sucesso");
        if (!c.logAposResposta)
            m_.gravarLogIntegracao(ARecurso, 0, c.descricao, resposta.texto, corpo, c.chave,
                                   int(resposta.status), AIdAPI);
        return true;
    }
    m_.exibirLog(QStringLiteral("Falha! ") + erro, CorLog::Vermelho);
    // The true returned below lets the chain reach its next check, where vErro stops it; with
    // marcaErro off the next step runs.
    if (c.marcaErro)
        m_.vErro = true;
    m_.vMsgRetorno = QStringLiteral("Falha");
    m_.gravarLogIntegracao(ARecurso, 0, c.descricao, resposta.texto, corpo, c.chave, semResposta, AIdAPI);
    return true;
}

// Works on copies, because the constants are shared by all loads and appending the number to them
// would pile up. Search and registration get the same log key and the same storage callback, so an
// id ends up in the same place whether it was found or newly created.
ViagemTrafegus::Entidade ViagemTrafegus::entidade(const Busca& busca, const Cadastro& cadastro,
                                                  const QString& numero, const QString& chave,
                                                  const std::function<void(const QString&)>& grava) {
    Entidade e{busca, cadastro};
    e.busca.descricao += numero;
    e.cadastro.descricao += numero;
    e.busca.chave = e.cadastro.chave = chave;
    e.busca.grava = e.cadastro.grava = grava;
    return e;
}

// Joins the two halves: when nothing is found, the registration runs on the resource named in the
// Cadastro, for example EnviarVeiculo after BuscarVeiculo. The lambda holds the record by
// reference, which is valid because it runs before this call returns.
bool ViagemTrafegus::busca(const Entidade& e, const QString& ARecurso, double AIdAPI) {
    Busca b = e.busca;
    b.cadastra = [this, &e, AIdAPI] { return cadastra(e.cadastro, e.cadastro.nome, AIdAPI); };
    return busca(b, ARecurso, AIdAPI);
}

// Plate and equipment code are read here, and the callback keeps the code by value, since it runs
// after this function has returned. The plate serves as search value, number in the description
// and body field, while the log key is the equipment code.
ViagemTrafegus::Entidade ViagemTrafegus::veiculo() {
    const QString placa = texto(romaneio("placa_veiculo"));
    const QVariant equipamento = romaneio("codigo_veiculo");
    const auto grava = [this, equipamento](const QString& codigo) {
        m_.database().execute(
            QStringLiteral("UPDATE norax_fro.equipamento SET id_integracao_trafegus = :codigo "
                           "WHERE codigo_equipamento = :codigo_equipamento"),
            {{QStringLiteral("codigo"), codigo}, {QStringLiteral("codigo_equipamento"), equipamento}});
    };
    Entidade e = entidade(buscaVeiculo, cadastroVeiculo, placa, texto(equipamento), grava);
    e.busca.valor = placa;
    e.cadastro.objeto =
        JsonOrdenado{{"placa", placa.toStdString()}, {"tipo_veiculo", s(romaneio("tipo_rodado"))}};
    return e;
}

bool ViagemTrafegus::BuscarVeiculoTrafegus(const QString& ARecurso, double AIdAPI) {
    return busca(veiculo(), ARecurso, AIdAPI);
}

bool ViagemTrafegus::EnviarVeiculoTrafegus(const QString& ARecurso, double AIdAPI) {
    return cadastra(veiculo().cadastro, ARecurso, AIdAPI);
}

// Shared by driver and assistant, whose bodies differ in the key of the CPF. The CPF is searched
// for, the load's number ends the description, and the entity id is both the log key and the row
// the new id is stored in.
ViagemTrafegus::Entidade ViagemTrafegus::funcionario(const Busca& busca, const Cadastro& cadastro,
                                                     const QVariant& id, const QString& cpf,
                                                     const char* chaveCpf, const QVariant& nome) {
    Entidade e = entidade(busca, cadastro, m_.numeroRomaneio(), texto(id),
                          [this, id](const QString& codigo) { gravaIdFuncionario(id, codigo); });
    e.busca.valor = cpf;
    e.cadastro.objeto = JsonOrdenado{{chaveCpf, cpf.toStdString()}, {"nome", s(nome)}};
    return e;
}

ViagemTrafegus::Entidade ViagemTrafegus::motorista() {
    return funcionario(buscaMotorista, cadastroMotorista, romaneio("id_entidade_motorista"),
                       texto(romaneio("cpf_cnpj_motorista")), "cpf_motorista", romaneio("nome"));
}

bool ViagemTrafegus::BuscarMotorista(const QString& ARecurso, double AIdAPI) {
    return busca(motorista(), ARecurso, AIdAPI);
}

bool ViagemTrafegus::EnviarMotorista(const QString& ARecurso, double AIdAPI) {
    return cadastra(motorista().cadastro, ARecurso, AIdAPI);
}

ViagemTrafegus::Entidade ViagemTrafegus::entregador() {
    // The assistant's row was read when the trip began.
    return funcionario(buscaAjudante, cadastroAjudante, ajudante("id_entidade_entregador"),
                       texto(ajudante("cpf_cnpj_entregador")), "cpf_ajudante", ajudante("entregador_nome"));
}

bool ViagemTrafegus::BuscarAjudante(const QString& ARecurso, double AIdAPI) {
    return busca(entregador(), ARecurso, AIdAPI);
}

bool ViagemTrafegus::EnviarAjudante(const QString& ARecurso, double AIdAPI) {
    return cadastra(entregador().cadastro, ARecurso, AIdAPI);
}

// No storage callback is given: the trip's body names the carrier by document, so its id is not
// needed later. The search takes digits, so 12.345.678/0001-90 becomes 12345678000190, while the
// registration sends the document as the query returns it.
ViagemTrafegus::Entidade ViagemTrafegus::transportador() {
    const std::string razao = s(viagem("razao_social"));
    Entidade e =
        entidade(buscaTransportador, cadastroTransportador, m_.numeroRomaneio(), m_.numeroRomaneio(), {});
    // A CNPJ's slash cannot stand in a path, encoded or not: the service takes its digits.
    e.busca.valor =
        texto(viagem("documento_transportador")).remove(QRegularExpression(QStringLiteral("\\D")));
    e.cadastro.objeto = JsonOrdenado{{"documento_transportador", s(viagem("documento_transportador"))},
                                     {"tipo_pessoa", "pjur"},
                                     {"nome", razao},
                                     {"razao_social", razao}};
    return e;
}

bool ViagemTrafegus::BuscarTransportador(const QString& ARecurso, double AIdAPI) {
    // Must run before transportador(), which takes the document and company name from this row.
    Q_InserirViagemTrafegus =
        trafegus::Q_InserirViagemTrafegus(m_.database(), m_.vCodigoEmpresa, m_.vSequencialRomaneio);
    return busca(transportador(), ARecurso, AIdAPI);
}

bool ViagemTrafegus::EnviarTransportador(const QString& ARecurso, double AIdAPI) {
    return cadastra(transportador().cadastro, ARecurso, AIdAPI);
}

// ---------------------------------------------------------------------------------------------
// The trip
// ---------------------------------------------------------------------------------------------

namespace {

// Builds one place of the trip from row i. Origin and delivery queries name their columns
// differently, which origem selects: cidade, uf and refe_latitude for the company,
// codigo_municipio_ibge, estado and latitude for a customer. A change in either query has to be
// matched here.
JsonOrdenado local(const db::Result& r, int i, bool origem) {
    auto v = [&](const char* nome) { return r.value(i, QString::fromLatin1(nome)); };
    JsonOrdenado o;
    o["vloc_descricao"] = s(v("nome_fantasia"));
    o["logradouro"] = s(v("endereco"));
    o["complemento"] = "";
    o["cep"] = s(v("cep"));
    o["numero"] = s(v("numero"));
    o["bairro"] = s(v("bairro"));
    o["cida_descricao_ibge"] = origem ? s(v("cidade")) : s(v("codigo_municipio_ibge"));
    o["sigla_estado"] = origem ? s(v("uf")) : s(v("estado"));
    o["pais"] = "";
    // Coordinates always with a decimal point, as the delivery places carry them.
    o["refe_latitude"] = origem ? ponto(v("refe_latitude")) : s(v("latitude"));
    o["refe_longitude"] = origem ? ponto(v("refe_longitude")) : s(v("longitude"));
    return o;
}

} // namespace

// Inserts the trip, guarding against a second one. In the ordinary case it goes straight to
// insere. After an insertion with an unknown outcome it searches by the load's number, or asks the
// user when the API has no BuscarViagem resource, and inserts again only once the trip is known or
// declared to be absent.
bool ViagemTrafegus::InserirViagem(const QString& ARecurso, double AIdAPI) {
    if (estado_viagem::status(m_) != estado_viagem::insercaoSemResposta)
        return insere(ARecurso, AIdAPI);
    // The last insertion got no answer that said what became of it: the trip may exist already.
    m_.exibirLog(
        QStringLiteral("A inclusão anterior da viagem do romaneio %1 ficou sem resposta do Trafegus.")
            .arg(m_.numeroRomaneio()),
        CorLog::Destaque);
    const QString buscarViagem = QStringLiteral("BuscarViagem");
    if (Q_ParametrosIntegracao(m_.database(), buscarViagem, AIdAPI).encontrado) {
        const QString romaneio = m_.numeroRomaneio();
        Busca b = buscaViagem;
        b.descricao += romaneio;
        b.valor = b.chave = romaneio;
        // A trip found this way is stored just as a fresh insertion would be, so the next step can
        // make it effective without inserting anything.
        b.grava = [this](const QString& codViagem) { gravaViagemInserida(codViagem); };
        b.cadastra = [this, ARecurso, AIdAPI] { return insere(ARecurso, AIdAPI); };
        return busca(b, buscarViagem, AIdAPI);
    }
    if (confirma(
            QStringLiteral("A inclusão anterior da viagem do romaneio %1 ficou sem resposta do Trafegus e "
                           "a viagem pode já existir lá. Confira no Trafegus: a viagem não existe e "
                           "deve ser incluída novamente?")
                .arg(m_.numeroRomaneio())))
        return insere(ARecurso, AIdAPI);
    // The load keeps its mark when the user declines, so the next Envia asks again instead of
    // inserting.
    m_.vErro = true;
    m_.exibirLog(
        QStringLiteral("Inclusão da viagem não repetida. Se a viagem existe no Trafegus, cancele-a lá "
                       "antes de enviar de novo."),
        CorLog::Vermelho);
    return false;
}

// Status and trip id go in one statement, so this write cannot leave status 1 without the id that
// making effective and cancelling put in their address.
void ViagemTrafegus::gravaViagemInserida(const QString& codViagem) {
    m_.database().execute(
        QStringLiteral("UPDATE norax_ven.romaneio SET status_monitoramento = 1, "
                       "id_viagem_trafegus = :cod_viagem WHERE sequencial_romaneio = :romaneio"),
        {{QStringLiteral("cod_viagem"), codViagem}, {QStringLiteral("romaneio"), m_.vSequencialRomaneio}});
}

// Builds the whole trip from the database and posts it. The load is marked as insercaoSemResposta
// just before the request, and each outcome then settles the mark: status 1 with a trip code, 0
// when the service clearly created nothing, unchanged when that cannot be told.
bool ViagemTrafegus::insere(const QString& ARecurso, double AIdAPI) {
    const MembroRest membro = membroDe(QStringLiteral("enviarViagem"), QStringLiteral("Enviando Viagem"));
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    db::Database& db = m_.database();
    const double empresa = m_.vCodigoEmpresa, carga = m_.vSequencialRomaneio;
    // Read again even when the carrier step has loaded it: the body must follow the invoices as
    // they stand now, and on a direct call nothing has been loaded yet.
    Q_InserirViagemTrafegus = trafegus::Q_InserirViagemTrafegus(db, empresa, carga);
    if (Q_InserirViagemTrafegus.isEmpty()) {
        // Without invoices there is no trip for Trafegus to watch.
        recusaSemNotas(m_);
        return false;
    }
    const db::Result veiculos = trafegus::Q_VeiculoTrafegus(db, empresa, carga);
    const db::Result motoristas = trafegus::Q_MotoristaTrafegus(db, empresa, carga);
    const db::Result origem = trafegus::Q_OrigemEmpresaTrafegus(db, empresa);
    const db::Result locais = trafegus::Q_LocalEntregaTrafegus(db, empresa, carga);
    const db::Result destino = trafegus::Q_ClienteUltimaEntregaTrafegus(db, empresa, carga);
    const db::Result conhecimentoDestino = trafegus::Q_ConhecimentoUltimaEntregaTrafegus(db, empresa, carga);

    // Turns transport documents into the body's list, each with its own invoices from one further
    // query per document. It serves the delivery places and the destination alike.
    auto conhecimentos = [&](const db::Result& ctes) {
        JsonOrdenado lista = JsonOrdenado::array();
        for (int i = 0; i < ctes.rowCount(); ++i) {
            JsonOrdenado cte;
            cte["vlco_numero"] = s(ctes.value(i, QStringLiteral("numero_documento")));
            cte["vlco_valor"] = s(ctes.value(i, QStringLiteral("valor_prestacao_servico_total")));
            cte["notas_fiscais"] = JsonOrdenado::array();
            const db::Result notas = trafegus::Q_NFeConhecimentosTrafegus(
                db, empresa, carga, ctes.value(i, QStringLiteral("id_cte")).toDouble());
            for (int n = 0; n < notas.rowCount(); ++n)
                cte["notas_fiscais"].push_back(
                    {{"vnfi_numero", s(notas.value(n, QStringLiteral("vnfi_numero")))},
                     {"vnfi_pedido", s(notas.value(n, QStringLiteral("vnfi_pedido")))},
                     {"vnfi_valor", s(notas.value(n, QStringLiteral("vnfi_valor")))}});
            lista.push_back(cte);
        }
        return lista;
    };

    JsonOrdenado v;
    v["viag_codigo_externo"] = s(viagem("viag_codigo_externo"));
    v["viag_ttra_codigo"] = s(viagem("viag_ttra_codigo"));
    v["viag_pgpg_codigo"] = s(viagem("viag_pgpg_codigo"));
    v["documento_transportador"] = s(viagem("documento_transportador"));
    v["viag_valor_carga"] = ponto(viagem("viag_valor_carga"));
    v["veiculos"] = JsonOrdenado::array();
    for (int i = 0; i < veiculos.rowCount(); ++i)
        v["veiculos"].push_back({{"placa", s(veiculos.value(i, QStringLiteral("placa")))}});
    v["motoristas"] = JsonOrdenado::array();
    for (int i = 0; i < motoristas.rowCount(); ++i)
        v["motoristas"].push_back({{"cpf_moto", s(motoristas.value(i, QStringLiteral("cpf_moto")))}});
    // Read once so that both estimates start from the same instant: at 08:00 the start is 08:10,
    // 600 seconds later, and the end 08:00 on the next day.
    const QDateTime agora = relogio::agora();
    v["viag_previsao_inicio"] = dataHoraComFuso(agora.addSecs(600));
    v["viag_previsao_fim"] = dataHoraComFuso(agora.addSecs(24 * 3600));
    v["coordenadas"] = s(romaneio("polyline_roteirizador"));
    // With no row the key is still sent, as an empty object; local() would otherwise read a row
    // that does not exist.
    v["origem"] = origem.isEmpty() ? JsonOrdenado::object() : local(origem, 0, true);
    v["locais"] = JsonOrdenado::array();
    for (int i = 0; i < locais.rowCount(); ++i) {
        JsonOrdenado l = local(locais, i, false);
        const db::Result ctes = trafegus::Q_ConhecimentosTrafegus(
            db, empresa, carga, locais.value(i, QStringLiteral("codigo_cliente")).toDouble());
        // The key is left out for a place without transport documents, not sent as an empty list.
        if (!ctes.isEmpty())
            l["conhecimentos"] = conhecimentos(ctes);
        v["locais"].push_back(l);
    }
    JsonOrdenado d = destino.isEmpty() ? JsonOrdenado::object() : local(destino, 0, false);
    if (!conhecimentoDestino.isEmpty())
        d["conhecimentos"] = conhecimentos(conhecimentoDestino);
    v["destino"] = d;
    // The service takes a list of trips, so the one trip is wrapped in an explicit array under
    // "viagem".
    const QString corpo = QString::fromStdString(JsonOrdenado{{"viagem", JsonOrdenado::array({v})}}.dump(2));

    const QString descricao = QStringLiteral("InserirViagem Romaneio: ") + m_.numeroRomaneio();
    RespostaRest resposta;
    // Gives the failure line something to show when the exception comes before the answer has been
    // read.
    QString mensagem = QStringLiteral("[]");
    // Until an answer says otherwise the trip may come to exist: a time-out, a crash or a server error
    // leaves the load marked, and the next send looks for the trip before inserting it again.
    estado_viagem::grava(m_, estado_viagem::insercaoSemResposta);
    try {
        resposta = m_.enviaTexto("POST", recurso->recurso, corpo, cabecalhos(*recurso));
        const JsonOrdenado answer = lido(resposta.texto);
        mensagem = jsonTexto(answer, "mensagem");
        // Has to come before exigeRespostaValida, which throws on these statuses. A 422 puts the
        // load back to 0 and a later send inserts directly; a 500 or a time-out keeps the mark,
        // and the next send searches first.
        if (resposta.respondeu && resposta.status >= 400 && resposta.status <= 499)
            estado_viagem::grava(m_, 0); // refused: nothing was created
        exigeRespostaValida(resposta);
        if (const std::optional<QString> codViagem = trafegus::viagemInserida(resposta.texto)) {
            // Stored before anything is shown or logged, since AtualizarViagem reads the id back
            // from the database in the next step.
            gravaViagemInserida(*codViagem);
            m_.exibirLog(QStringLiteral("Viagem enviado com sucesso!"), CorLog::Verde);
            m_.vMsgRetorno = QStringLiteral("Sucesso");
            m_.vViagemFaturada = true;
            m_.gravarLogIntegracao(ARecurso, 0, descricao, resposta.texto, corpo, m_.numeroRomaneio(),
                                   int(resposta.status), AIdAPI);
            return true;
        }
        estado_viagem::grava(m_, 0); // answered without a trip: nothing was created
        m_.exibirLog(mensagem, CorLog::Vermelho);
        // The function returns true here, so this flag is what keeps OperacaoEnvia from trying to
        // make a missing trip effective.
        m_.vErro = true;
        m_.vMsgRetorno = QStringLiteral("Falha");
        m_.gravarLogIntegracao(ARecurso, 0, descricao, resposta.texto, corpo, m_.numeroRomaneio(),
                               semResposta, AIdAPI);
        return true;
    } catch (const std::exception&) {
        // The resource's own name, so that the action's log row finds it.
        anotaFalha(statusDaFalha(resposta), ARecurso, corpo, descricao, resposta);
        m_.exibirLog(QStringLiteral("Atenção! Falha no Envio de Viagem - ") + mensagem, CorLog::Vermelho);
        // The status is read back to tell the cases apart: after a 4xx it is already 0 and the
        // warning is left out; while the mark stands, the user learns that the outcome is open.
        if (estado_viagem::status(m_) == estado_viagem::insercaoSemResposta)
            m_.exibirLog(QStringLiteral("Atenção! Não se sabe se o Trafegus incluiu a viagem do romaneio %1. "
                                        "Utilize o botão Envia: a viagem será procurada antes de nova "
                                        "inclusão.")
                             .arg(m_.numeroRomaneio()),
                         CorLog::Vermelho);
        throw;
    }
}

// Changes the trip's state at Trafegus, to effective or to cancelled, with the same PUT and a
// different body. The load's own status follows only after a confirmed answer. True means an
// answer came, even a refusal, which is shown in red and logged; false means no resource or, when
// cancelling, no answer.
bool ViagemTrafegus::mudaStatusViagem(bool efetiva, const QString& ARecurso, double AIdAPI) {
    const MembroRest membro =
        membroDe(efetiva ? QStringLiteral("efetivarviagem") : QStringLiteral("CancelarViagem"),
                 efetiva ? QStringLiteral("Efetivando Viagem") : QStringLiteral("CancelarViagem"));
    const QString descricao =
        efetiva ? QStringLiteral("Efetivando viagem") : QStringLiteral("Cancelamento viagem");
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    // romaneio() queries the database each time, so an id stored by the insertion a moment ago is
    // already in the address.
    const QString endereco = MonitoramentoViagens::completaEndereco(
        recurso->recurso, {{QStringLiteral(":id_viagem"), texto(romaneio("id_viagem_trafegus"))}});
    // These are the service's codes, 1 for effective and 2 for cancelled; the load's own status
    // for the same states is 2 and 3.
    const QString corpo = efetiva ? QStringLiteral(R"( {"status_viagem": {"id_novo_status": 1}})")
                                  : QStringLiteral(R"( {"status_viagem": {"id_novo_status": 2}})");
    const RespostaRest resposta = m_.enviaTexto("PUT", endereco, corpo, cabecalhos(*recurso));
    if (!resposta.respondeu) {
        // The resource's own name, so that the failure's log row finds it.
        anotaFalha(semResposta, ARecurso, corpo, descricao + QStringLiteral(" Pendente"), resposta);
        // Without an answer the two uses part. Making effective leaves the details in the shared
        // fields and aborts; cancelling writes its pending row here and returns false. In both
        // cases the load's status stays as it was, so the action can be repeated.
        if (efetiva) {
            m_.exibirLog(QStringLiteral("Atenção! Falha na efetivação da viagem - ") + resposta.texto,
                         CorLog::Vermelho);
            Abort();
        }
        m_.exibirLog(QStringLiteral("Atenção! Falha no cancelamento da viagem - ") + resposta.texto +
                         QStringLiteral(", verique no console de integração"),
                     CorLog::Vermelho);
        m_.gravarLogIntegracao(ARecurso, 1, m_.vIdentificador, resposta.retornoLog(), corpo,
                               m_.numeroRomaneio(), semResposta, AIdAPI);
        return false;
    }
    // Just 201 confirms the change. A 200 is treated as a refusal: its text is shown in red and
    // the load's status does not move.
    if (resposta.status == 201) {
        estado_viagem::grava(m_, efetiva ? 2 : 3);
        m_.exibirLog(efetiva ? QStringLiteral("Viagem Efetivada com sucesso!")
                             : QStringLiteral("Viagem Cancelada com sucesso!"),
                     CorLog::Verde);
        m_.vMsgRetorno = QStringLiteral("Sucesso");
    } else {
        m_.exibirLog(resposta.texto, CorLog::Vermelho);
        m_.vMsgRetorno = QStringLiteral("Falha");
    }
    m_.gravarLogIntegracao(ARecurso, 1, descricao, resposta.texto, corpo, m_.numeroRomaneio(),
                           int(resposta.status), AIdAPI);
    return true;
}

bool ViagemTrafegus::AtualizarViagem(const QString& ARecurso, double AIdAPI) {
    return mudaStatusViagem(true, ARecurso, AIdAPI);
}

bool ViagemTrafegus::CancelarViagem(const QString& ARecurso, double AIdAPI) {
    return mudaStatusViagem(false, ARecurso, AIdAPI);
}

// ---------------------------------------------------------------------------------------------
// Load actions
// ---------------------------------------------------------------------------------------------

namespace {

const QString semResultadoConhecido = QStringLiteral(
    "Atenção, não se sabe se o Trafegus incluiu a viagem: utilize o botão Envia, que a procura "
    "antes de incluí-la de novo.");

// What every Trafegus action needs before its first call: the application code of the
// X-App-Trafegus header, which the API row keeps as its domain.
bool parametrizado(MonitoramentoViagens& m, double AIdAPI) {
    // TRIM and NULLIF turn a field of blanks into null, so it is refused like an empty one or a
    // missing API row.
    const db::Result api = m.database().query(
        QStringLiteral("SELECT NULLIF(TRIM(dominio), '') AS dominio FROM norax_mat.integracao_api "
                       "WHERE id_integracao_api = :id_integracao_api"),
        {{QStringLiteral("id_integracao_api"), AIdAPI}});
    if (!api.isEmpty() && !api.value(0, QStringLiteral("dominio")).isNull())
        return true;
    m.recusaAcao(QStringLiteral("Parametrização"), QStringLiteral("Código X-App-Trafegus não encontrado"),
                 QStringLiteral("Atenção, código da aplicação Trafegus (X-App-Trafegus) não parametrizado: "
                                "informe-o no campo Domínio da API %1 no Console de Integração.")
                     .arg(formato::texto(QVariant(AIdAPI))));
    return false;
}

// The load's trip status for "Resolve" and "Cancela", the load held meanwhile; nothing when the
// action must stop (no application code, or another session holds the load).
std::optional<int> statusDaCarga(MonitoramentoViagens& m, double AIdAPI, std::optional<TravaSessao>& trava) {
    // The settings are checked first, so an action that cannot run does not take the lock. The
    // lock sits in the caller's optional and lasts as long as that variable, which must therefore
    // outlive the calls to the service.
    if (!parametrizado(m, AIdAPI) || !estado_viagem::trava(m, trava))
        return std::nullopt;
    // Read after the load is held, so the decision rests on the status as another session's
    // finished action left it.
    return estado_viagem::status(m);
}

} // namespace

// Runs every check instead of stopping at the first, so the user may get several refusals at once.
// Envia is refused for status 1, 2 and 3, Resolve for 0 and 3, Cancela for 3. Changing what a
// status means requires going through these conditions and the branches of the actions below
// together.
bool Trafegus::ValidaRomaneio(MonitoramentoViagens& m, int status, bool apiParametrizada) const {
    bool resultado = true;
    auto recusa = [&](const QString& titulo, const QString& identificador, const QString& mensagem) {
        m.recusaAcao(titulo, identificador, mensagem);
        resultado = false;
    };
    const QString titulo = QStringLiteral("Validação Romaneio Trafegus");
    const QString romaneio = m.numeroRomaneio();
    const QString acao = m.actionButton;
    // Skipped when no API row was found: the frame has already refused the action for that.
    if (apiParametrizada && m.parametro(QStringLiteral("codigo_pgr_padrao")).isNull())
        recusa(
            QStringLiteral("Parametrização"), QStringLiteral("Código PGR Padrão não encontrada"),
            QStringLiteral("Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não "
                           "parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento"));
    if (status == 1 && acao == QStringLiteral("Envia"))
        recusa(titulo, romaneio, QStringLiteral("Atenção Viagem Agendada, utilize a opção resolve!"));
    if (status == 3 && acao == QStringLiteral("Cancela"))
        recusa(titulo, romaneio, QStringLiteral("Atenção, Viagem Cancelada"));
    if (status == 0 && acao == QStringLiteral("Resolve"))
        recusa(titulo, romaneio, QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia"));
    if (status == 3 && (acao == QStringLiteral("Envia") || acao == QStringLiteral("Resolve")))
        recusa(titulo, romaneio, QStringLiteral("Atenção Viagem Cancelada"));
    if (status == 2 && acao == QStringLiteral("Envia"))
        recusa(titulo, romaneio, QStringLiteral("Atenção Viagem Enviada!"));
    return resultado;
}

// Sends a load from start to finish. The checks that need no call to the service come first, then
// the lock, then the steps. The records precede the trip because its body names them by plate, CPF
// and document, and making it effective comes last because it needs the trip's id.
void Trafegus::OperacaoEnvia(MonitoramentoViagens& m, double AIdAPI) const {
    if (!parametrizado(m, AIdAPI))
        return;
    // A load with no invoice (or cancelled) has no trip to watch: say so before anything is sent.
    if (trafegus::Q_InserirViagemTrafegus(m.database(), m.vCodigoEmpresa, m.vSequencialRomaneio).isEmpty()) {
        recusaSemNotas(m);
        return;
    }
    // Declared in this scope so that the load stays held through all the steps, until the function
    // returns or an exception leaves it.
    std::optional<TravaSessao> trava;
    if (!estado_viagem::trava(m, trava))
        return;
    // Created after the lock is taken, so the assistant's row it reads belongs to the held load.
    ViagemTrafegus v(m);
    // Each step only while the previous one went on and nothing failed on the way.
    const std::vector<std::function<bool()>> passos = {
        [&] { return v.BuscarVeiculoTrafegus(QStringLiteral("BuscarVeiculo"), AIdAPI); },
        [&] { return v.BuscarMotorista(QStringLiteral("BuscarMotorista"), AIdAPI); },
        [&] { return !v.possuiEntregador() || v.BuscarAjudante(QStringLiteral("BuscarAjudante"), AIdAPI); },
        [&] { return v.BuscarTransportador(QStringLiteral("BuscarTransportador"), AIdAPI); },
        [&] { return v.InserirViagem(QStringLiteral("InserirViagem"), AIdAPI); },
        [&] { return v.AtualizarViagem(QStringLiteral("AtualizarViagem"), AIdAPI); },
    };
    // vErro has to be tested besides the result, since a failed registration or insertion returns
    // true. If the driver's registration gives no id, the loop ends before the next search.
    for (const auto& passo : passos)
        if (m.vErro || !passo())
            return;
}

// Finishes a trip that was inserted but not made effective, for instance when the last step of
// Envia got no answer.
void Trafegus::OperacaoResolve(MonitoramentoViagens& m, double AIdAPI) const {
    std::optional<TravaSessao> trava;
    const std::optional<int> status = statusDaCarga(m, AIdAPI, trava);
    if (!status)
        return;
    // Status 1 alone has something to repeat. ValidaRomaneio refuses Resolve for 0 and 3, so past
    // that check the last branch stands for status 2.
    if (*status == 1)
        ViagemTrafegus(m).AtualizarViagem(QStringLiteral("AtualizarViagem"), AIdAPI);
    else if (*status == estado_viagem::insercaoSemResposta)
        m.exibirLog(semResultadoConhecido, CorLog::Vermelho);
    else
        // Nothing is pending: say so rather than end without a word.
        m.exibirLog(QStringLiteral("Viagem já efetivada no Trafegus, nada pendente."), CorLog::Destaque);
}

void Trafegus::OperacaoCancela(MonitoramentoViagens& m, double AIdAPI) const {
    std::optional<TravaSessao> trava;
    const std::optional<int> status = statusDaCarga(m, AIdAPI, trava);
    if (!status)
        return;
    // An inserted trip and an effective one both have an id at Trafegus and can be cancelled.
    // After an insertion of unknown outcome the user is sent to Envia, which finds the trip and
    // stores its id, or inserts it anew.
    if (*status == 1 || *status == 2)
        ViagemTrafegus(m).CancelarViagem(QStringLiteral("cancelarViagem"), AIdAPI);
    else if (*status == estado_viagem::insercaoSemResposta)
        m.exibirLog(semResultadoConhecido, CorLog::Vermelho); // no trip id to cancel
}
