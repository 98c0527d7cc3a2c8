#pragma once

#include "monitoring/servico_monitoramento.h"

// Trafegus: trip risk management. No token: every request carries HTTP basic authentication.
class Trafegus : public ServicoMonitoramento {
public:
    QChar letra() const override { return u'T'; }
    QString nome() const override { return QStringLiteral("Trafegus"); }
    QString colunaIdApi() const override { return QStringLiteral("id_api_carga_trafegus"); }
    std::optional<PedidoToken> pedidoToken(const RecursoIntegracao&) const override { return std::nullopt; }
};
