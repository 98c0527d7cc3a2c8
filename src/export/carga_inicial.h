#pragma once

#include "export/remessa_consultas.h"
#include "platform/database.h"
#include "platform/grid/grid_model.h"
#include "platform/progress.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// The initial master-data loads the routing program needs before it can route: the products of the
// ticked families and groups, the ticked vehicles, and the clients with orders in a period. Nothing
// is booked: the master data can be loaded again at any time.
namespace carga_inicial {

// Active product groups with their families; SELECIONADO starts at 0.
extern const QString qryProdutos;
// Active vehicles with model, owner and denomination; SELECIONADO starts at 0.
extern const QString qryVeiculos;
// The clients of the company's orders in a period (:DATA_FATURAMENTO_INICIAL, :DATA_FATURAMENTO_FINAL,
// both days included), one row per delivery place of the client or its own address.
extern const QString Q_CargaIinicialCliente;

// Active products of the families staged under key 3 and of the groups staged under key 4.
ConsultaRemessa qryCargaInicialProduto();
// The client query bound to a company and period.
ConsultaRemessa consultaClientes(double codigoEmpresa, const QDate& inicial, const QDate& final);

db::Result abreProdutos(db::Database& database);
db::Result abreVeiculos(db::Database& database);
db::Result abreCargaClientes(db::Database& database, double codigoEmpresa, const QDate& inicial,
                             const QDate& final);

QList<GridColumn> colunasProdutos();
QList<GridColumn> colunasVeiculos(bool ravex);
QList<GridColumn> colunasClientes();

// The questions "Gerar Carga" asks before the products' and the vehicles' loads.
extern const QString perguntaCargaProdutos;
extern const QString perguntaCargaVeiculos;

// Stage the ticked rows of the whole list (hidden by a grid filter or not) and count them.
int selecionaGruposProdutos(db::Database& database, const db::Result& produtos);
int selecionaVeiculos(db::Database& database, const db::Result& veiculos);

// The three loads for one company's parameters row. Each tells the user what it did; a stop
// happens before anything is written.
class CargaInicial {
public:
    CargaInicial(db::Database& database, Progress& progresso, const db::Result& parametros);

    int layout() const;
    double codigoEmpresa() const;
    QString diretorioExportacao() const;

    // Ravex 2.0 takes its vehicles through the trip-monitoring window, which the console opens and
    // the command line runs headless: each sets how the ticked vehicles (codes, in list order) go.
    std::function<void(const QList<double>& veiculos)> enviaVeiculosRavex;

    // False when nothing was written (no directory, no row ticked, a layout without this load).
    bool geraCargaProdutos(const db::Result& produtos);
    bool geraCargaVeiculos(const db::Result& veiculos);
    // The clients of the query as last bound by whoever shows them.
    bool geraCargaClientes(const ConsultaRemessa& clientes);

private:
    bool verificaDiretorio() const;
    QVariant parametro(const QString& coluna) const;

    db::Database& database_;
    Progress& progresso_;
    const db::Result parametros_;
};

} // namespace carga_inicial
