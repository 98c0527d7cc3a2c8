#pragma once

#include "platform/query_params.h"

#include <QString>

// A query a remittance writer runs: its SQL and the values of its parameters. The writers bind
// CODIGO_EMPRESA themselves (and the order writer SEQUENCIAL_PEDIDO of the item query).
struct ConsultaRemessa {
    QString sql;
    db::Params parametros;
};

// Over the orders of the company staged under key 1 of NORAX.CLAUSULA_IN. Texts said to carry
// decimals always use a point, whatever the server's numeric locale.

// One row per distinct client address of the staged orders, by RAZAO_SOCIAL; clients abroad ("EX")
// and without a state are left out.
ConsultaRemessa qryRemessaCliente();
// One row per item line of an active product, by SEQUENCIAL_PEDIDO and DESCRICAO.
ConsultaRemessa qryRemessaProduto();
// One row per staged order with items, by client code and NUMERO_PEDIDO, with its totals.
ConsultaRemessa qryRemessaPedido();
// The items of one order (:SEQUENCIAL_PEDIDO), by CODIGO_PRODUTO.
ConsultaRemessa qryRemessaItensPedido();
// The items of every staged order in one query: by SEQUENCIAL_PEDIDO, then as the query of one
// order gives them, with the same columns and values (SEQ counted within each order).
ConsultaRemessa qryRemessaItensPedidos();
// The active vehicles staged under key 2, by plate; no parameter.
ConsultaRemessa qryRemessaVeiculo();
