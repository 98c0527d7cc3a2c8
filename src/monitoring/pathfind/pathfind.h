#pragma once

#include "monitoring/monitoramento_viagens.h"
#include "monitoring/servico_monitoramento.h"

// Pathfind: loading confirmation and trip release. A JSON login gives the bearer token.
class Pathfind : public ServicoMonitoramento {
public:
    QChar letra() const override { return u'P'; }
    QString nome() const override { return QStringLiteral("Pathfind"); }
    QString colunaIdApi() const override { return QStringLiteral("id_api_carga_pathfind"); }
    std::optional<PedidoToken> pedidoToken(const RecursoIntegracao& login) const override;

    bool ValidaRomaneio(MonitoramentoViagens& monitoramento, int status,
                        bool apiParametrizada) const override;
    void OperacaoEnvia(MonitoramentoViagens& monitoramento, double AIdAPI) const override;
    void OperacaoResolve(MonitoramentoViagens& monitoramento, double AIdAPI) const override;
    void OperacaoCancela(MonitoramentoViagens& monitoramento, double AIdAPI) const override;
};

// The Pathfind members of the window's load. The route and its points of interest already exist at
// Pathfind; each member moves the load's status_monitoramento: 1 loaded, 2 release asked, 3 released,
// 0 reverted. True means go on.
class ViagemPathfind {
public:
    explicit ViagemPathfind(MonitoramentoViagens& monitoramento);

    bool ConfirmarCarregamento(const QString& ARecurso, double AIdAPI);
    bool LiberarViagem(const QString& ARecurso, double AIdAPI);
    bool ConsultarLiberacaoViagem(const QString& ARecurso, double AIdAPI);
    bool ReverterLiberacaoViagem(const QString& ARecurso, double AIdAPI);

    // The distinct route and point-of-interest pairs of the load's orders, by loading order.
    db::Result Q_ValidaRotaMonitoramentoPOI() const;

private:
    // The route of the load: that of the first point-of-interest pair by loading order.
    QString rotaDaCarga() const;
    // The resource address with ":idRoute" replaced by the load's route.
    QString enderecoRota(const RecursoIntegracao& recurso) const;
    // The answer's "status", empty when the answer did not come, is no JSON object or lacks it.
    static QString statusPathfind(const RespostaRest& resposta);
    // A failed call on the route: its fields (the address stands for the body) and the red line.
    void registraFalha(const MembroRest& membro, const QString& endereco, const RespostaRest& resposta);
    // The same for the action's handler to log, then a silent abort.
    [[noreturn]] void falha(const MembroRest& membro, const QString& endereco, const RespostaRest& resposta);
    // Progress line, resource, then the call on the load's route (its address left in `endereco`);
    // nothing when the resource is missing.
    std::optional<RespostaRest> chamaRota(const MembroRest& membro, const QByteArray& metodo,
                                          const QString& ARecurso, double AIdAPI, QString& endereco);
    // The step done: the load's new status_monitoramento and the success row; true.
    bool conclui(const MembroRest& membro, const QString& ARecurso, double AIdAPI,
                 const RespostaRest& resposta, const QString& envio, int status);

    MonitoramentoViagens& m_;
};
