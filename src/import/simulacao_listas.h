#pragma once

#include "import/simulacao_importacao.h"
#include "platform/grid/grid_model.h"
#include "platform/query_result.h"

#include <QList>

// A simulation's loads, orders and refusals as the lists that show them: the result window's grids
// and the command line's tab-separated lines use the same columns.
namespace simulacao {

QList<GridColumn> colunasRomaneios();
QList<GridColumn> colunasPedidos();
QList<GridColumn> colunasRecusados();

db::Result romaneios(const ResultadoSimulacao& resultado);
db::Result pedidos(const ResultadoSimulacao& resultado);
db::Result recusados(const ResultadoSimulacao& resultado);

} // namespace simulacao
