#pragma once

#include "platform/database.h"

// The rows the Ravex members send, one query each, as the monitoring window opens them.
namespace ravex {

// The order with its client (the shipping client when the order has one), the client's type and
// the delivery place.
db::Result Q_Pedido(db::Database& database, double codigoEmpresa, double sequencialPedido);
// The client's and its type's Ravex ids.
db::Result Q_ValidaClienteRavex(db::Database& database, double codigoCliente);
// Boxes and weight of the order per product, by product code; texts with a point as separator.
db::Result Q_Peso(db::Database& database, double codigoEmpresa, double sequencialPedido);
// The order's items with their product, and how many there are on every row.
db::Result Q_ItemPedido(db::Database& database, double codigoEmpresa, double sequencialPedido);
// The vehicle with its fleet type and owner: what the vehicle type is sent with.
db::Result Q_TipoVeiculo(db::Database& database, double codigoEquipamento);
// The vehicle as it is sent.
db::Result Q_Veiculo(db::Database& database, double codigoEquipamento);

} // namespace ravex
