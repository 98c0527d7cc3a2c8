#include "host/processar_contabilizacao_inconsistencia_window.h"

#include "host/database_helpers.h"
#include "platform/database.h"
#include "platform/format_settings.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QList<QPair<QString, QString>> columns = {
    {QStringLiteral("Empresa"), QStringLiteral("CODIGO_EMPRESA")},
    {QStringLiteral("Data"), QStringLiteral("DATA")},
    {QStringLiteral("Chave"), QStringLiteral("CHAVE")},
    {QStringLiteral("Espécie"), QStringLiteral("ESPECIE")},
    {QStringLiteral("Documento"), QStringLiteral("DOCUMENTO")},
    {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO")},
};
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(db::Database& database,
                                                                                   QWidget* parent)
    : QWidget(parent, Qt::Window), database_(database) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("cxGridInconsistencia"));
    model_ = new QStandardItemModel(this);
    grid_->setModel(model_);
    layout->addWidget(grid_);

    sEmpresaContabil = NomeEmpresa(database_, EmpresaCorrente(database_).toDouble());
    const QString hoje = formato::data(DataHoraServidor(database_).date());
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::abreInconsistencias() {
    Q_Inconsistencia =
        database_.query(QStringLiteral("select i.*, substr(i.descricao_erro, 1, 250) descricao from "
                                       "norax_fis.inconsistencia_contabilizacao i "
                                       "order by i.data, i.especie"));
    model_->clear();
    QStringList headers;
    for (const auto& column : columns)
        headers << column.first;
    model_->setHorizontalHeaderLabels(headers);
    for (int row = 0; row < Q_Inconsistencia.rowCount(); ++row) {
        QList<QStandardItem*> items;
        for (const auto& column : columns)
            items << new QStandardItem(formato::texto(Q_Inconsistencia.value(row, column.second)));
        model_->appendRow(items);
    }
}
