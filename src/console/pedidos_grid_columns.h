#pragma once

#include "platform/grid/grid_model.h"

#include <QList>

// The visible columns of the console's lists, in order. The window's grids and the command-line
// tool show the same columns the same way.
QList<GridColumn> colunasPendentes();
QList<GridColumn> colunasInconsistentes();
QList<GridColumn> colunasEnviados();
QList<GridColumn> colunasRetorno();
