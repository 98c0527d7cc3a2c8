#pragma once

#include "monitoring/servico_monitoramento.h"

// Pathfind: loading confirmation and trip release. A JSON login gives the bearer token.
class Pathfind : public ServicoMonitoramento {
public:
    QChar letra() const override { return u'P'; }
    QString nome() const override { return QStringLiteral("Pathfind"); }
    QString colunaIdApi() const override { return QStringLiteral("id_api_carga_pathfind"); }
    std::optional<PedidoToken> pedidoToken(const RecursoIntegracao& login) const override;
};
