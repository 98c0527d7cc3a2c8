#pragma once

#include "monitoring/monitoramento_viagens.h"
#include "monitoring/servico_monitoramento.h"

#include <functional>

// Trafegus: trip risk management. No token: every request carries HTTP basic authentication.
class Trafegus : public ServicoMonitoramento {
public:
    QChar letra() const override { return u'T'; }
    QString nome() const override { return QStringLiteral("Trafegus"); }
    QString colunaIdApi() const override { return QStringLiteral("id_api_carga_trafegus"); }
    std::optional<PedidoToken> pedidoToken(const RecursoIntegracao&) const override { return std::nullopt; }

    bool ValidaRomaneio(MonitoramentoViagens& monitoramento, int status,
                        bool apiParametrizada) const override;
    bool mensagemRetornoDosMembros() const override { return true; }
    void OperacaoEnvia(MonitoramentoViagens& monitoramento, double AIdAPI) const override;
    void OperacaoResolve(MonitoramentoViagens& monitoramento, double AIdAPI) const override;
    void OperacaoCancela(MonitoramentoViagens& monitoramento, double AIdAPI) const override;
};

// The Trafegus members of the window's load: the vehicle, driver, assistant and carrier searched and
// registered when unknown, the trip inserted, made effective and cancelled. True means go on; a
// registration without an id sets vErro instead.
class ViagemTrafegus {
public:
    explicit ViagemTrafegus(MonitoramentoViagens& monitoramento);

    bool BuscarVeiculoTrafegus(const QString& ARecurso, double AIdAPI);
    bool EnviarVeiculoTrafegus(const QString& ARecurso, double AIdAPI);
    bool BuscarMotorista(const QString& ARecurso, double AIdAPI);
    bool EnviarMotorista(const QString& ARecurso, double AIdAPI);
    bool BuscarAjudante(const QString& ARecurso, double AIdAPI);
    bool EnviarAjudante(const QString& ARecurso, double AIdAPI);
    bool BuscarTransportador(const QString& ARecurso, double AIdAPI);
    bool EnviarTransportador(const QString& ARecurso, double AIdAPI);
    bool InserirViagem(const QString& ARecurso, double AIdAPI);
    bool AtualizarViagem(const QString& ARecurso, double AIdAPI);
    bool CancelarViagem(const QString& ARecurso, double AIdAPI);

    // 1 when the load has a driver's assistant or a second one.
    bool possuiEntregador() const;

    struct Busca;
    struct Cadastro;
    struct Entidade;

private:
    // The fields a failed exchange leaves for the action's log row.
    void anotaFalha(int status, const QString& recurso, const QString& envio, const QString& identificador,
                    const RespostaRest& resposta);
    bool busca(const Busca& busca, const QString& ARecurso, double AIdAPI);
    bool cadastra(const Cadastro& cadastro, const QString& ARecurso, double AIdAPI);
    // The search and the registration of one record, with the record's number, key and where its id goes.
    Entidade entidade(const Busca& busca, const Cadastro& cadastro, const QString& numero,
                      const QString& chave, const std::function<void(const QString&)>& grava);
    // The search; an unknown record is registered.
    bool busca(const Entidade& entidade, const QString& ARecurso, double AIdAPI);
    // A driver or assistant: searched by CPF, registered with CPF and name, its id kept on the employee.
    Entidade funcionario(const Busca& busca, const Cadastro& cadastro, const QVariant& id, const QString& cpf,
                         const char* chaveCpf, const QVariant& nome);
    Entidade veiculo();
    Entidade motorista();
    Entidade entregador(); // the load's driver's assistant
    Entidade transportador();
    bool mudaStatusViagem(bool efetiva, const QString& ARecurso, double AIdAPI);
    // The trip document posted; the load is marked until the answer says what became of it.
    bool insere(const QString& ARecurso, double AIdAPI);
    void gravaViagemInserida(const QString& codViagem);
    QVariant romaneio(const char* campo) const;
    QVariant ajudante(const char* campo) const;
    QVariant viagem(const char* campo) const;
    QList<QPair<QByteArray, QByteArray>> cabecalhos(const RecursoIntegracao& recurso) const;
    void gravaIdFuncionario(const QVariant& idEntidade, const QString& codigo);

    MonitoramentoViagens& m_;
    db::Result Q_BuscaAjudanteRomaneio, Q_InserirViagemTrafegus;
};
