#pragma once

#include "platform/database.h"
#include "platform/grid/grid_model.h"

#include <QList>
#include <QString>

// The loads an imported routing answer created, with their orders, and the switch of a load between
// the normal loading order and the cross-docking one (loaded in delivery order).
namespace detalhes {

// One row per load of the return (:id_retorno_roteirizador), by load number; CARREGAMENTO_INICIADO
// counts the lots picked for the load's items (above 0: loading has started).
extern const QString qryRomaneios;
// The orders of the return, by load, loading order and order number.
extern const QString qryPedidos;

db::Result abreRomaneios(db::Database& database, double idRetorno);
db::Result abrePedidos(db::Database& database, double idRetorno);

// Grid columns. The "ID Ravex" columns are shown for Ravex 2.0 only, "Cross Docking" only where the
// company works with cross-docking.
QList<GridColumn> colunasRomaneios(bool ravex, bool crossDocking);
QList<GridColumn> colunasPedidos(bool ravex);

enum class ResultadoCrossDocking {
    Alterado,
    CarregamentoIniciado, // nothing was written
    SemSequencia,         // no order of the load has a loading or a delivery order; nothing was written
};

// Marks the load as cross-docking and loads its orders in delivery order; unmarking reverses the
// loading order (the order loaded last becomes the first). Each call commits the session. The load
// is locked first, so two users switching the same load run one after the other and the last one
// to commit wins with a whole sequence. A load whose loading started meanwhile is left untouched.
// The importers leave different sequences, and each switch works from the one the load has: marking
// a load without delivery orders (Visilog writes only the loading order, last delivery first)
// reverses its loading order; unmarking a load without loading orders (PathFind writes only the
// delivery order) loads it in the reverse of its delivery order.
ResultadoCrossDocking marcaCrossDocking(db::Database& database, double sequencialRomaneio);
ResultadoCrossDocking desmarcaCrossDocking(db::Database& database, double sequencialRomaneio);

extern const QString mensagemCarregamentoIniciado;
// The refusal of a load with neither sequence.
QString mensagemSemSequencia(double sequencialRomaneio);

} // namespace detalhes
