#pragma once

#include "monitoring/log_monitoramento.h"
#include "monitoring/parametros_integracao.h"
#include "platform/database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

using JsonOrdenado = nlohmann::ordered_json;

// What differs between the REST members on the shared request frame: their texts and how they fail.
struct MembroRest {
    QString nome;               // written to vRecurso on failure
    QString progresso;          // black line before the call (none when empty)
    QString sucesso;            // green line on success (none when empty)
    QString descricaoLog;       // description of the success log row
    QString pendente;           // vIdentificador on failure
    QString prefixoFalha;       // the red failure line: prefix + answer + tail
    bool verique = false;       // the tail reads ", verique no console de integração"
    bool preCheckAborta = true; // login or resource missing: silent abort; false: vErro and false
    bool falhaAborta = false;   // failed call: silent abort (the handler logs it); false: false
};

// One answer of a service, or the lack of it.
struct RespostaRest {
    bool respondeu = false; // false: refused, timed out, not sent
    long status = 999;
    QString texto; // the answer, or empty without one
    QString erro;  // without an answer: why (time-out, refused), with no credentials or query string

    // What the integration log keeps of the exchange: the answer, or why none came.
    QString retornoLog() const { return respondeu ? texto : erro; }
};

// An order the route retrieval did not attach, and why.
struct PedidoRecusado {
    double pedido = 0;
    QString placa;
    QString motivo;
};

class ServicoMonitoramento;

// The service that answers for a letter of LAYOUT_INTEGRACAO; whoever opens the monitoring picks it.
using EscolhaServico = std::function<const ServicoMonitoramento&(QChar letra)>;

// The headless logic of the trip-monitoring window: its state fields, the parameter check,
// authentication, the request frame, the integration log and the button handlers, which reach the
// company's service through its interface. The window (TF_IntegracaoMonitoramentoViagens) shows its
// log; the command line and the tests drive it alone.
class MonitoramentoViagens {
public:
    MonitoramentoViagens(db::Database& database, LogMonitoramento& log, EscolhaServico servicos);
    ~MonitoramentoViagens();

    db::Database& database() { return database_; }

    // State an opener sets and the actions keep.
    int vCodigoEmpresa = 0;
    int vIdApi = 0;
    int vStatusCode = 0;
    double vSequencialRomaneio = 0;
    double vCodigoCliente = 0;
    double vSequencialTipoCliente = 0;
    double vSequencialPedido = 0;
    double vSequencialProduto = 0;
    double vSequencialItemPedido = 0;
    double vSequencialNota = 0;
    double vSequencialItemNota = 0;
    double vidRetornoRoteirizador = 0;
    double vCodigoEquipamento = 0; // the vehicle of "Envia Carga"
    QString accessToken;
    QString actionButton;
    QString vRecurso;
    QString vJsonEnvio;
    QString vJsonRetorno;
    QString vIdentificador;
    QString vIdRota;
    QString vForm;
    QString vMsgRetorno;
    bool vExisteTransportadora = false;
    bool vErro = false;
    bool vViagemFaturada = false;
    // What the last route retrieval did: the loads it created and the orders it refused.
    QList<double> vRomaneiosCriados;
    QList<PedidoRecusado> vPedidosRecusados;

    // The show handler: reads the company's parameters and the API id of its service.
    void FormShow();
    const db::Result& Q_Parametros() const { return parametros_; }
    QVariant parametro(const QString& coluna) const;
    // The company's monitoring service letter (LAYOUT_INTEGRACAO), blank when none.
    QChar layoutIntegracao() const;

    // Button handlers. Each runs its dispatcher guarded: an error ends the action with a log line
    // and an integration log row, and goes no further.
    void btnEnviaPedidosClick();
    void btnEnviaCargaClick(double codigoEquipamento);
    void btn_EnviaClick();
    void btnCorrigeClick();
    void btnCancelaClick();
    // Route retrieval ("Processa Retorno") and the routing cancel of vidRetornoRoteirizador.
    void btnProcessaRetornoClick();
    void btnCancelaRotaClick();

    // True once an action wrote a failure or a refusal since the window opened.
    bool houveFalha() const { return houveFalha_; }
    // True when the last action ended on an error (its handler wrote the last line and log row).
    bool acaoInterrompida() const { return acaoInterrompida_; }

    // --- the shared pieces every service's members use ---
    double Sequence(const QString& ANome_Sequence);
    // The company's API for the service of AIntegracao, then the service's own checks of the load.
    bool ValidaParametrizacao(QChar AIntegracao, double AIdAPI);
    // An action refused before any call (parameters, login, the load's state): the fields its log row
    // takes, the red line and vErro.
    void recusaAcao(const QString& titulo, const QString& identificador, const QString& mensagem);
    bool Autenticacao(const QString& ARecurso, double AIdAPI);
    static void verificarStatusResposta(int status);
    void exibirLog(const QString& texto, CorLog cor);
    void gravarLogIntegracao(const QString& recurso, int tipo, const QString& descricao,
                             const QString& retorno, const QString& envio, const QString& chave, int status,
                             double AIdAPI);
    // The log row of a failed exchange: marked for attention even when the service answered 2xx.
    void gravarLogFalha(const QString& recurso, int tipo, const QString& descricao, const QString& retorno,
                        const QString& envio, const QString& chave, int status, double AIdAPI);
    // The load number as the texts show it.
    QString numeroRomaneio() const;

    // Request frame, step 2: the member's resource with its login checked. Without one the member
    // fails as it says (silent abort, or vErro and nothing).
    std::optional<RecursoIntegracao> abreRecurso(const MembroRest& membro, const QString& ARecurso,
                                                 double AIdAPI);
    // Steps 1 and 2: the member's progress line (when it has one), then its resource as abreRecurso.
    std::optional<RecursoIntegracao> iniciaMembro(const MembroRest& membro, const QString& ARecurso,
                                                  double AIdAPI);
    // Seconds a request may wait for its answer.
    int tempoLimiteSegundos = 10;
    // Steps 3 to 7: sends `corpo` to `endereco` with the authentication in force. Never throws for
    // the service's sake: an unreachable service gives an answer that did not come.
    RespostaRest envia(const QByteArray& metodo, const QString& endereco, const JsonOrdenado& corpo,
                       QString& corpoTexto);
    // The same with a body already written as text and headers of the service's own.
    RespostaRest enviaTexto(const QByteArray& metodo, const QString& endereco, const QString& corpoTexto,
                            const QList<QPair<QByteArray, QByteArray>>& cabecalhos = {});
    // Status exactly 200 and "success" equal to "true".
    static bool sucessoRavex(const RespostaRest& resposta);
    // Step 9 without the store: status, green line and the success log row.
    void registraSucesso(const MembroRest& membro, const QString& ARecurso, const RespostaRest& resposta,
                         const QString& corpo, const QString& chave, double AIdAPI, int tipo = 0);
    // An answer that did not come: vErro set and the member's failure written (registraFalha). True
    // when so, and the member stops.
    bool falhaSemResposta(const MembroRest& membro, const QString& ARecurso, const RespostaRest& resposta,
                          const QString& corpo, const QString& chave, double AIdAPI);
    // Step 10: fields, red line, then false or a silent abort as the member says.
    bool registraFalha(const MembroRest& membro, const QString& ARecurso, const RespostaRest& resposta,
                       const QString& corpo, const QString& chave, double AIdAPI);
    // The resource address with each placeholder replaced (values percent-encoded, so a value can
    // never change the path).
    static QString completaEndereco(QString recurso, const QList<QPair<QString, QString>>& valores);

private:
    void executaAcao(const QString& acao, const std::function<void(QChar, double)>& dispatcher);
    void lembraSegredos(const RecursoIntegracao& recurso);
    QString semSegredos(const QString& texto) const;

    db::Database& database_;
    LogMonitoramento& log_;
    EscolhaServico servicos_;
    db::Result parametros_;
    QString ultimoRecurso_; // the nome_recurso of the last resource looked up
    QStringList segredos_;  // passwords and tokens seen: masked in every log
    QString usuarioBasico_, senhaBasica_;
    bool houveFalha_ = false;
    bool acaoInterrompida_ = false;
};
