/*
 * Writes what a grid displays to an Excel file. ExportaGridExcel drives the whole run: it asks for
 * a file name, has the grid turned into a workbook in memory, saves that in the format given by
 * the extension and reports success. The workbook is built apart from the dialogs and the saving,
 * so it can also be produced on its own.
 */
#include "host/grid_export.h"

#include "platform/grid/data_grid_widget.h"
#include "platform/user_interaction.h"
#include "platform/workbook.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

namespace {

const QString tituloDialogo = QStringLiteral("Exportar dados do grid");
const QString filtroExportacao = QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS");
const QString arquivoExiste = QStringLiteral("Arquivo já existe. Deseja substituí-lo?");
const QString extensaoNaoSuportada = QStringLiteral("Extensão de arquivo não suportada!");
const QString exportacaoConcluida = QStringLiteral("Exportação do grid concluída.");

// Excel counts widths in characters of a 7-pixel digit.
constexpr double pixelsPorCaractere = 7.0;

QString nomeDePlanilha(const QString& arquivo) {
    QString nome = QFileInfo(arquivo).completeBaseName();
    nome.replace(QRegularExpression(QStringLiteral("[:\\\\/?*\\[\\]]")), QStringLiteral("_"));
    nome = nome.left(31);
    // Trimmed after the cut to 31 characters, because the cut itself can leave an apostrophe at
    // the end.
    while (nome.startsWith(u'\''))
        nome.remove(0, 1);
    while (nome.endsWith(u'\''))
        nome.chop(1);
    for (QChar& ch : nome)
        if (ch.unicode() < 0x20)
            ch = u'_';
    return nome.isEmpty() ? QStringLiteral("Planilha1") : nome;
}

// The grid's number masks are Excel number formats already when they hold only digits and
// separators ("##,##0.00"); anything else is left to "General".
QString formatoNumerico(const QString& mascara) {
    // "0.00" passes, whereas a mask with other characters, such as "0.00%", yields a null string.
    static const QRegularExpression simples(QStringLiteral("^[#0,.]+$"));
    return simples.match(mascara).hasMatch() ? mascara : QString();
}

void escreveCelula(workbook::Sheet& folha, int linha, int coluna, const GridModel& modelo, int linhaModelo,
                   int colunaModelo) {
    const GridColumn& definicao = modelo.columns()[colunaModelo];
    // Tick columns come first so that they are written as 1 or 0 whatever type the value has, null
    // included.
    if (definicao.checkBox) {
        folha.setNumber(linha, coluna, modelo.isChecked(linhaModelo, colunaModelo) ? 1 : 0);
        return;
    }
    const QVariant& valor = modelo.cellValue(linhaModelo, colunaModelo);
    if (valor.isNull() || !valor.isValid())
        return;
    if (isNumericValue(valor)) {
        folha.setNumber(linha, coluna, valor.toDouble(), formatoNumerico(definicao.displayFormat));
        return;
    }
    if (isDateValue(valor)) {
        const QDateTime quando =
            valor.typeId() == QMetaType::QDate ? QDateTime(valor.toDate(), QTime(0, 0)) : valor.toDateTime();
        // Excel's calendar starts in 1900, so an earlier date falls through and is written as the
        // text the grid displays.
        if (quando.date().year() >= 1900) {
            // A time of exactly midnight counts as no time, so such a value is written as a date
            // alone.
            if (quando.time() == QTime(0, 0))
                folha.setDate(linha, coluna, quando.date());
            else
                folha.setDateTime(linha, coluna, quando);
            return;
        }
    }
    folha.setText(linha, coluna,
                  modelo.displayText(linhaModelo, colunaModelo).left(workbook::maxTamanhoTexto));
}

} // namespace

// Reads the filter as pairs of description and patterns; a last piece without a partner is
// ignored. "Textos|*.TXT;*.csv" becomes "Textos (*.TXT *.csv)".
QString filtroQt(const QString& filtroVcl) {
    const QStringList partes = filtroVcl.split(u'|');
    QStringList filtros;
    static const QRegularExpression entreParenteses(QStringLiteral("\\(([^)]*)\\)\\s*$"));
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
        QString descricao = partes[i].trimmed();
        QStringList padroes;
        const auto juntaPadroes = [&padroes](const QString& lista, QChar separador) {
            for (const QString& padrao : lista.split(separador, Qt::SkipEmptyParts)) {
                const QString p = padrao.trimmed();
                // Patterns are compared without case and those in the description are gathered
                // first, so "Excel XLS (*.xls)|*.XLS" keeps just "*.xls".
                if (!p.isEmpty() && !padroes.contains(p, Qt::CaseInsensitive))
                    padroes << p;
            }
        };
        const QRegularExpressionMatch match = entreParenteses.match(descricao);
        if (match.hasMatch()) {
            juntaPadroes(match.captured(1), u' ');
            descricao = descricao.left(match.capturedStart()).trimmed();
        }
        juntaPadroes(partes[i + 1], u';');
        filtros << QStringLiteral("%1 (%2)").arg(descricao, padroes.join(u' '));
    }
    return filtros.join(QStringLiteral(";;"));
}

QString EscolheArquivoExportacao() {
    QString arquivo = userInteraction().saveFileName(tituloDialogo, filtroQt(filtroExportacao), QString());
    if (arquivo.isEmpty())
        return {};
    // Our choice for a name typed without an extension: Open XML.
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QStringLiteral(".xlsx");
    // Tested after the extension is added, so the question concerns the file that will really be
    // written: "vendas" is checked as "vendas.xlsx".
    if (QFileInfo::exists(arquivo) && !confirma(arquivoExiste))
        return {};
    return arquivo;
}

workbook::Workbook pastaDoGrid(const DataGrid& grid, const QString& nomePlanilha) {
    const GridModel& modelo = *grid.model();
    workbook::Workbook pasta;
    workbook::Sheet& folha = pasta.addSheet(nomePlanilha);
    const QList<GridColumn> colunas = grid.visibleColumns();
    // Maps each visible column to its place in the model, since the user's column order can differ
    // from the model's.
    QList<int> colunasModelo;
    for (int c = 0; c < colunas.size(); ++c) {
        colunasModelo << modelo.columnOf(colunas[c].field);
        folha.setText(0, c, colunas[c].caption);
        // A width of 100 pixels becomes 100 / 7 = 14.29, rounded to 14.3 characters. A width of 0
        // or less leaves the sheet's default.
        const int largura = grid.columnWidth(colunas[c].field);
        if (largura > 0)
            folha.setColumnWidth(
                c, std::min(workbook::maxLarguraColuna, std::round(largura / pixelsPorCaractere * 10) / 10));
    }
    int linha = 1;
    for (const DataGrid::Line& linhaGrid : grid.displayedLines()) {
        // A negative row marks a group line, which has no model row to read; its text goes into
        // the first column.
        if (linhaGrid.row < 0) {
            if (!colunas.isEmpty())
                folha.setText(linha, 0, linhaGrid.groupText);
        } else {
            for (int c = 0; c < colunasModelo.size(); ++c)
                escreveCelula(folha, linha, c, modelo, linhaGrid.row, colunasModelo[c]);
        }
        ++linha;
    }
    return pasta;
}

void exportaGridArquivo(const DataGrid& grid, const QString& arquivo) {
    // Checked before the workbook is built, so an unsupported extension fails without touching the
    // disk. Upper-casing makes "xls" and "XLS" equal.
    const QString extensao = QFileInfo(arquivo).suffix().toUpper();
    if (extensao != QLatin1String("XLS") && extensao != QLatin1String("XLSX"))
        throw std::runtime_error(extensaoNaoSuportada.toStdString());
    const workbook::Workbook pasta = pastaDoGrid(grid, nomeDePlanilha(arquivo));
    if (extensao == QLatin1String("XLS"))
        pasta.saveXls(arquivo);
    else
        pasta.saveXlsx(arquivo);
}

void ExportaGridExcel(DataGrid& grid) {
    const QString arquivo = EscolheArquivoExportacao();
    if (arquivo.isEmpty())
        return;
    exportaGridArquivo(grid, arquivo);
    // Reached after the save has returned; an exception from the export skips the message.
    mostraInformacao(exportacaoConcluida);
}
