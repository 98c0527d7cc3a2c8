#pragma once

#include "platform/database.h"

#include <QDate>
#include <QString>

// The console's list queries: companies, sales parameters, the three order lists and the routed
// returns. The windows bind their grids to these columns by name.
namespace consultas {

// Companies the session's user may work with: CODIGO_EMPRESA and the combo text "01 - NAME".
extern const QString Q_Empresa;
// Every column of the company's sales parameters; bound :CODIGO_EMPRESA.
extern const QString Q_Parametros;
// Orders ready for routing and never sent ("Pendentes").
extern const QString Q_Pedidos;
// The same orders, held back because the client is blocked at the tax authority ("Inconsistentes").
extern const QString Q_PedidosInconsistente;
// Orders sent to the routing program, one row per file they went out in ("Enviados").
extern const QString Q_PedidosEnviados;
// Routing answers imported for the company in the period ("Roteirizados"); TEM_ARQUIVO says whether
// an answer file is stored, which is read only when the user opens it (a month of files is large).
extern const QString qryRetorno;
// " CROSS JOIN LATERAL (...) tot": TOT.TOTAL_QTDE, TOT.TOTAL_PESO and TOT.VALOR_TOTAL of the order
// SEL.SEQUENCIAL_PEDIDO, summed over its unlabelled items as the lists show them.
extern const QString totaisItensPedido;

// What a search binds: the company as a floating-point number and the period as whole days.
db::Params parametrosPesquisa(double empresa, const QDate& dataInicial, const QDate& dataFinal);

db::Result abreEmpresas(db::Database& database);
db::Result abreParametros(db::Database& database, double empresa);
db::Result abrePedidosPendentes(db::Database& database, double empresa, const QDate& dataInicial,
                                const QDate& dataFinal);
db::Result abrePedidosInconsistentes(db::Database& database, double empresa, const QDate& dataInicial,
                                     const QDate& dataFinal);
db::Result abrePedidosEnviados(db::Database& database, double empresa, const QDate& dataInicial,
                               const QDate& dataFinal);
db::Result abreRetornos(db::Database& database, double empresa, const QDate& dataInicial,
                        const QDate& dataFinal);
// The stored answer file of the company's return; null when there is none.
QVariant abreArquivoRetorno(db::Database& database, double empresa, double idRetorno);

} // namespace consultas
