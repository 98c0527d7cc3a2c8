#pragma once

#include "platform/database.h"

// The rows of a load's invoiced trip as the Ravex trip members send them. A company of 0 means any.
namespace ravex {

// The load as a trip: totals of its invoices, vehicle, carrier, the company's Ravex ids and the trip
// id already at Ravex (0 when none). Transhipments, cancelled loads and loads with a returned
// invoice give no row.
db::Result Q_ViagemFaturada(db::Database& database, double sequencialRomaneio, double codigoEmpresa);
// One delivery per order of the load, the last loaded first.
db::Result Q_Entregas(db::Database& database, double sequencialRomaneio, double codigoEmpresa);
// The authorised electronic invoices of the load, with their transport document when there is one.
db::Result Q_NotasFiscais(db::Database& database, double sequencialRomaneio, double codigoEmpresa);
// The items of one invoice of the load.
db::Result Q_ItensNotasFiscais(db::Database& database, double idNotaFiscal, double sequencialRomaneio,
                               double codigoEmpresa);

} // namespace ravex
