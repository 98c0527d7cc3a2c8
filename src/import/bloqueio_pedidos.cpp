/*
 * Locks order rows through a single SELECT whose result is discarded, so it is of use only inside
 * a transaction the caller has open.
 */
#include "import/bloqueio_pedidos.h"

void bloqueiaPedidos(db::Database& database, const QVariantList& pedidos, double codigoEmpresa) {
    if (pedidos.isEmpty())
        return;
    // NO KEY leaves other sessions free to insert rows that reference these orders.
    database.query(QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO\n"
                                  "  FROM NORAX_VEN.PEDIDO P\n"
                                  " WHERE P.SEQUENCIAL_PEDIDO = ANY(CAST(:PEDIDOS AS NUMERIC[]))\n"
                                  "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                                  " ORDER BY P.SEQUENCIAL_PEDIDO\n"
                                  "   FOR NO KEY UPDATE OF P"),
                   {{QStringLiteral("PEDIDOS"), pedidos}, {QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa}},
                   db::Database::Fetch::Whole);
}
