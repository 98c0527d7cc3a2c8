/*
 * Builds the window that lists refused orders: a three-column grid above a footer with an export
 * button. Subclasses give mostraInconsistencias the list their importer gathered; it turns each
 * entry into a row and hands the rows to the grid, which is also what the export reads. The text
 * limit takes effect while rows are built, so it has to be set before a list is shown.
 */
#include "import/importacao_rotas_window.h"

#include "host/event_guard.h"
#include "host/grid_export.h"
#include "platform/grid/data_grid_widget.h"
#include "platform/query_result.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TF_ImportacaoRotas::TF_ImportacaoRotas(QWidget* parent) : TF_Single_Form5(parent) {
    FormCreate();
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);

    cxGridInconsistencias = new DataGrid(clientArea());
    cxGridInconsistencias->setObjectName(QStringLiteral("cxGridInconsistencias"));
    // The field name must be spelled as in the result built by mostraInconsistencias, which
    // supplies the values.
    auto coluna = [](const QString& campo, const QString& titulo, int largura) {
        GridColumn definicao;
        definicao.field = campo;
        definicao.caption = titulo;
        definicao.width = largura;
        return definicao;
    };
    cxGridInconsistencias->setColumns(
        {coluna(QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido"), 108),
         coluna(QStringLiteral("PLACA"), QStringLiteral("Placa"), 80),
         coluna(QStringLiteral("DESCRICAO_INCONSISTENCIA"), QStringLiteral("Mensagem"), 573)});
    cxGridInconsistencias->setColumnAutoWidth(true);
    cxGridInconsistencias->setHeaderAlignment(Qt::AlignCenter);
    cxGridInconsistencias->setGroupPanelVisible(false);
    cxGridInconsistencias->setFilterRowVisible(false);
    layout->addWidget(cxGridInconsistencias, 1);

    auto* rodape = new QHBoxLayout();
    btnExportarExcel = new QToolButton(clientArea());
    btnExportarExcel->setObjectName(QStringLiteral("btnExportarExcel"));
    btnExportarExcel->setToolTip(QStringLiteral("Exportar"));
    btnExportarExcel->setAccessibleName(QStringLiteral("Exportar"));
    btnExportarExcel->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(btnExportarExcel, &QToolButton::clicked, this,
            [this] { runGuarded([this] { btnExportarExcelClick(btnExportarExcel); }); });
    rodape->addWidget(btnExportarExcel);
    rodape->addStretch();
    layout->addLayout(rodape);
}

void TF_ImportacaoRotas::mostraInconsistencias(const QList<Inconsistencia>& lista) {
    QList<QVariantList> linhas;
    for (const Inconsistencia& linha : lista) {
        QString mensagem = linha.descricaoInconsistencia;
        // Cuts a copy, so the importer's list keeps the whole reason. With a limit of 250 a reason
        // of 300 characters loses its last 50, and a shorter one stays as it is.
        if (limiteMensagem_ > 0)
            mensagem.truncate(limiteMensagem_);
        // Values go by position and must follow the order of the column names below. Four of the
        // seven have no grid column.
        linhas.append({linha.idInconsistencia, linha.sequencialRomaneio, linha.sequencialPedido, mensagem,
                       linha.codigoEmpresa, linha.dataImportacao, linha.placa});
    }
    cxGridInconsistencias->setRows(db::Result(
        {QStringLiteral("ID_INCONSISTENCIA"), QStringLiteral("SEQUENCIAL_ROMANEIO"),
         QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("DESCRICAO_INCONSISTENCIA"),
         QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA_IMPORTACAO"), QStringLiteral("PLACA")},
        linhas));
}

// Works from the grid, not from the importer's list, so a reason arrives here already cut.
void TF_ImportacaoRotas::btnExportarExcelClick(QObject* /*sender*/) {
    ExportaGridExcel(*cxGridInconsistencias);
}
