#pragma once

#include "platform/database.h"

// The source rows of the Trafegus registrations and of the trip document, all for one load of one
// company (a company of 0 means any, as the trip header allows).
namespace trafegus {

db::Result Q_BuscaAjudanteRomaneio(db::Database& database, double codigoEmpresa, double romaneio);
db::Result Q_InserirViagemTrafegus(db::Database& database, double codigoEmpresa, double romaneio);
db::Result Q_VeiculoTrafegus(db::Database& database, double codigoEmpresa, double romaneio);
db::Result Q_MotoristaTrafegus(db::Database& database, double codigoEmpresa, double romaneio);
db::Result Q_OrigemEmpresaTrafegus(db::Database& database, double codigoEmpresa);
db::Result Q_LocalEntregaTrafegus(db::Database& database, double codigoEmpresa, double romaneio);
db::Result Q_ConhecimentosTrafegus(db::Database& database, double codigoEmpresa, double romaneio,
                                   double codigoCliente);
db::Result Q_NFeConhecimentosTrafegus(db::Database& database, double codigoEmpresa, double romaneio,
                                      double idCte);
db::Result Q_ClienteUltimaEntregaTrafegus(db::Database& database, double codigoEmpresa, double romaneio);
db::Result Q_ConhecimentoUltimaEntregaTrafegus(db::Database& database, double codigoEmpresa, double romaneio);

} // namespace trafegus
