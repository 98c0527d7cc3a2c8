/*
 * Lists accounting inconsistencies in a grid and prints them as a paged report. The constructor
 * builds the window and fetches the company name and period for the report heading, but loads no
 * rows. abreInconsistencias must run for that: it fills Q_Inconsistencia, which feeds both the
 * grid and the report. The print button opens a preview, and the preview calls imprimeRelatorio to
 * draw the pages from the rows already loaded, without querying them again.
 */
#include "host/processar_contabilizacao_inconsistencia_window.h"

#include "host/database_helpers.h"
#include "host/event_guard.h"
#include "platform/database.h"
#include "platform/format_settings.h"
#include "platform/grid/data_grid_widget.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

GridColumn coluna(const char* caption, const char* field) {
    GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromUtf8(field);
    return c;
}

// Report columns: heading, field, share of the page width.
struct ColunaRelatorio {
    const char* titulo;
    const char* campo;
    double largura;
};
// The shares add up to 1.00, so a wider column must take its space from another. The description
// uses the full DESCRICAO_ERRO, whereas the grid shows the shortened DESCRICAO.
constexpr ColunaRelatorio colunasRelatorio[] = {
    {"Empresa", "CODIGO_EMPRESA", 0.08},
    {"Espécie", "ESPECIE", 0.08},
    {"Data", "DATA", 0.10},
    {"Chave", "CHAVE", 0.14},
    {"Documento", "DOCUMENTO", 0.12},
    {"Descrição", "DESCRICAO_ERRO", 0.48},
};

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(db::Database& database,
                                                                                   QWidget* parent)
    : TF_Single_Form5(parent), database_(database) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(900, 500);
    FormCreate();

    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    connect(B_Imprime, &QToolButton::clicked, this, [this] { runGuarded([this] { B_ImprimeClick(); }); });

    auto* layout = new QVBoxLayout(clientArea());
    cxGridInconsistencia = new DataGrid(clientArea());
    cxGridInconsistencia->setObjectName(QStringLiteral("cxGridInconsistencia"));
    cxGridInconsistencia->setColumns({coluna("Empresa", "CODIGO_EMPRESA"), coluna("Data", "DATA"),
                                      coluna("Chave", "CHAVE"), coluna("Espécie", "ESPECIE"),
                                      coluna("Documento", "DOCUMENTO"), coluna("Descrição", "DESCRICAO")});
    cxGridInconsistencia->setFooterSummary(QStringLiteral("CODIGO_EMPRESA"), DataGrid::Summary::Count,
                                           QStringLiteral("Total:,0"));
    layout->addWidget(cxGridInconsistencia);

    // A null current company converts to 0, for which NomeEmpresa gives "<Todas>".
    sEmpresaContabil = NomeEmpresa(database_, EmpresaCorrente(database_).toDouble());
    // The date comes from the server, so a wrong clock on the workstation does not reach the
    // report.
    const QString hoje = formato::data(DataHoraServidor(database_).date());
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::abreInconsistencias() {
    // Keeps all columns for the report and adds `descricao`, the first 250 characters of the
    // error, for the grid. Calling it again replaces the rows with the current ones.
    Q_Inconsistencia =
        database_.query(QStringLiteral("select i.*, substr(i.descricao_erro, 1, 250) descricao from "
                                       "norax_fis.inconsistencia_contabilizacao i "
                                       "order by i.data, i.especie"));
    cxGridInconsistencia->setRows(Q_Inconsistencia);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    // Shown without blocking, so the dialog lives on after this method returns and is freed when
    // it closes.
    auto* preview = new QPrintPreviewDialog(this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->printer()->setPageSize(QPageSize(QPageSize::A4));
    // The preview emits this whenever it needs the pages, for instance after a change of page
    // setup and again for the actual print, so the drawing has to be repeatable and leave the
    // window's data unchanged.
    connect(preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { imprimeRelatorio(*printer); });
    preview->showMaximized();
}

// Draws the report from top to bottom, tracking the position in `y`, and returns the number of
// pages. With no rows it still gives one page with heading and footer.
int TF_ProcessarContabilizacaoInconsistencia::imprimeRelatorio(QPrinter& printer) const {
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Não foi possível iniciar a impressão.");
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Pixels per millimetre, so that the layout is the same at any resolution: at 300 dpi one
    // millimetre is about 11.8 pixels.
    const double mm = printer.resolution() / 25.4;
    QFont fonte(QStringLiteral("DejaVu Sans"), 8);
    QFont titulo = fonte;
    titulo.setPointSize(12);
    titulo.setBold(true);
    QFont negrito = fonte;
    negrito.setBold(true);
    const QString emissao = formato::dataHora(DataHoraServidor(database_));
    int pagina = 0;
    double y = 0;
    // Rows end 10 mm above the bottom edge; the footer takes the last 6 mm, which leaves a gap of
    // 4 mm.
    const double fim = page.height() - 10 * mm;

    auto rodape = [&] {
        painter.setFont(fonte);
        const QRectF linha(0, page.height() - 6 * mm, page.width(), 6 * mm);
        painter.drawLine(QPointF(0, linha.top()), QPointF(page.width(), linha.top()));
        painter.drawText(linha, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Emissão: ") + emissao);
        painter.drawText(linha, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Pag.: %1").arg(pagina));
    };
    auto cabecalho = [&] {
        // The footer of the page being left is drawn before newPage and before the counter goes
        // up, so it carries its own number. On the first call there is no page to close.
        if (pagina > 0) {
            rodape();
            printer.newPage();
        }
        ++pagina;
        painter.setFont(titulo);
        const QRectF areaTitulo(0, 0, page.width(), 9 * mm);
        painter.drawText(areaTitulo, Qt::AlignHCenter | Qt::AlignVCenter,
                         QStringLiteral("Relação Inconsistências Contabilização"));
        painter.setFont(fonte);
        painter.drawText(QRectF(0, 10 * mm, page.width(), 5 * mm), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Empresa: ") + sEmpresaContabil);
        painter.drawText(QRectF(0, 15 * mm, page.width(), 5 * mm), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Período: ") + sPeriodoContabil);
        painter.setFont(negrito);
        double x = 0;
        for (const ColunaRelatorio& c : colunasRelatorio) {
            painter.drawText(QRectF(x, 21 * mm, c.largura * page.width(), 5 * mm),
                             Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(c.titulo));
            x += c.largura * page.width();
        }
        painter.drawLine(QPointF(0, 26.5 * mm), QPointF(page.width(), 26.5 * mm));
        // Goes back to the normal font because the rows that follow are both measured and drawn
        // with the painter's current font.
        painter.setFont(fonte);
        y = 28 * mm;
    };

    cabecalho();
    for (int row = 0; row < Q_Inconsistencia.rowCount(); ++row) {
        // The description keeps all its text: the line grows to hold it.
        double altura = 5 * mm;
        QList<QString> textos;
        for (const ColunaRelatorio& c : colunasRelatorio) {
            const QString texto = formato::texto(Q_Inconsistencia.value(row, QString::fromUtf8(c.campo)));
            textos << texto;
            // Measured with the same width and wrap flags as the drawing below; if the two differ,
            // text is cut off or rows overlap. The 1 mm taken off the width keeps neighbouring
            // columns apart, and the huge height lets the text grow freely.
            const QRectF medida = painter.boundingRect(QRectF(0, 0, c.largura * page.width() - mm, 1e6),
                                                       Qt::TextWordWrap | Qt::TextWrapAnywhere, texto);
            altura = std::max(altura, medida.height() + mm);
        }
        // The second test stops a break on a page that has no rows yet: a row taller than the page
        // is drawn there instead of leaving an empty page behind. With `fim` at 267 mm, a 5 mm row
        // at 264 mm would reach 269 mm and moves to a new page.
        if (y + altura > fim && y > 28 * mm)
            cabecalho();
        double x = 0;
        for (int i = 0; i < textos.size(); ++i) {
            const double largura = colunasRelatorio[i].largura * page.width();
            painter.drawText(QRectF(x, y, largura - mm, altura), Qt::TextWordWrap | Qt::TextWrapAnywhere,
                             textos[i]);
            x += largura;
        }
        y += altura;
    }
    // cabecalho closes just the pages before the current one, so the last page gets its footer
    // here.
    rodape();
    painter.end();
    return pagina;
}
