/*
 * Collects spreadsheet cells in memory and checks them on entry. The setters validate position and
 * value and register the number format before cellAt grows the grid, so a rejected call leaves the
 * cells as they were. Dates become Excel serial numbers through serialExcel. save picks the writer
 * from the file's suffix. Bad contents throw std::invalid_argument as they are entered, an unknown
 * suffix std::runtime_error on saving.
 */
#include "platform/workbook.h"

#include <QFileInfo>

#include <cmath>
#include <stdexcept>

namespace workbook {

namespace {

[[noreturn]] void invalid(const QString& message) {
    throw std::invalid_argument(message.toStdString());
}

void checkPosition(int row, int column) {
    // Positions count from zero, so the last valid row is maxLinhas - 1, and the message shows the
    // same zero-based numbers.
    if (row < 0 || row >= maxLinhas || column < 0 || column >= maxColunas)
        invalid(
            QStringLiteral("Célula fora dos limites da planilha: linha %1, coluna %2").arg(row).arg(column));
}

} // namespace

double serialExcel(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        invalid(QStringLiteral("Data inválida"));
    return serialExcel(dateTime.date(), dateTime.time());
}

double serialExcel(const QDate& date, const QTime& time) {
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        invalid(QStringLiteral("Data fora do intervalo aceito pela planilha: %1")
                    .arg(date.toString(Qt::ISODate)));
    // 1 January 1900 is 2 days after this base and ends up as serial 1; 28 February gets 59 and 1
    // March 61, which leaves 60 for the day Excel invents.
    qint64 days = QDate(1899, 12, 30).daysTo(date);
    // Excel counts a 29/02/1900 that never existed, so serials before March 1900 are one lower.
    if (date < QDate(1900, 3, 1))
        --days;
    // The time is a fraction of a day: noon is 43200000 / 86400000 = 0.5. An invalid time counts
    // as midnight.
    return double(days) + (time.isValid() ? time.msecsSinceStartOfDay() : 0) / 86400000.0;
}

Sheet::Sheet(const QString& name) : name_(name) {}

void Sheet::setColumnWidth(int column, double characters) {
    checkPosition(0, column);
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(characters >= 0 && characters <= maxLarguraColuna))
        invalid(QStringLiteral("Largura de coluna inválida: %1").arg(characters));
    widths_[column] = characters;
}

void Sheet::setText(int row, int column, const QString& text) {
    checkPosition(row, column);
    if (text.size() > maxTamanhoTexto)
        invalid(QStringLiteral("Texto com mais de %1 caracteres na linha %2, coluna %3")
                    .arg(maxTamanhoTexto)
                    .arg(row)
                    .arg(column));
    // Empty text removes the cell instead of storing a Text cell, so it does not count in rowCount
    // or columnCount.
    if (text.isEmpty()) {
        clear(row, column);
        return;
    }
    Cell& cell = cellAt(row, column);
    cell = Cell{CellKind::Text, 0, 0, text};
}

void Sheet::setNumber(int row, int column, double value, const QString& format) {
    checkPosition(row, column);
    if (!std::isfinite(value))
        invalid(QStringLiteral("Número inválido na linha %1, coluna %2").arg(row).arg(column));
    const unsigned short f = formatIndex(format);
    cellAt(row, column) = Cell{CellKind::Number, f, value, {}};
}

void Sheet::setDate(int row, int column, const QDate& date, const QString& format) {
    checkPosition(row, column);
    const double serial = serialExcel(date);
    const unsigned short f = formatIndex(format);
    cellAt(row, column) = Cell{CellKind::Date, f, serial, {}};
}

void Sheet::setDateTime(int row, int column, const QDateTime& dateTime, const QString& format) {
    checkPosition(row, column);
    const double serial = serialExcel(dateTime);
    const unsigned short f = formatIndex(format);
    cellAt(row, column) = Cell{CellKind::Date, f, serial, {}};
}

void Sheet::clear(int row, int column) {
    checkPosition(row, column);
    // A position outside the stored grid is already empty, so the grid is not grown for it.
    if (row < int(rows_.size()) && column < int(rows_[row].size()))
        rows_[row][column] = Cell{};
}

int Sheet::rowCount() const {
    // clear and the resizing in cellAt can leave rows with nothing but empty cells, so the stored
    // size is not the answer and the scan looks back for the last filled row.
    for (int r = int(rows_.size()) - 1; r >= 0; --r)
        for (const Cell& cell : rows_[r])
            if (cell.kind != CellKind::Empty)
                return r + 1;
    return 0;
}

int Sheet::columnCount() const {
    // Cells left of the best count so far cannot raise it, so the inner loop stops there: with
    // last filled cells at columns 2 and 5, count becomes 3 and then 6.
    int count = 0;
    for (const auto& row : rows_)
        for (int c = int(row.size()) - 1; c >= count; --c)
            if (row[c].kind != CellKind::Empty) {
                count = c + 1;
                break;
            }
    return count;
}

// Rows grow separately, each just far enough for its own cells. Use the returned reference at
// once, since a later call may resize the storage under it.
Cell& Sheet::cellAt(int row, int column) {
    if (row >= int(rows_.size()))
        rows_.resize(row + 1);
    auto& cells = rows_[row];
    if (column >= int(cells.size()))
        cells.resize(column + 1);
    return cells[column];
}

unsigned short Sheet::formatIndex(const QString& format) {
    if (format.size() > 255)
        invalid(QStringLiteral("Formato numérico com mais de 255 caracteres"));
    // Equal formats share one index. Cells store only that position in formats_, so entries must
    // not be moved or removed once a cell refers to them.
    const qsizetype found = formats_.indexOf(format);
    if (found >= 0)
        return (unsigned short)found;
    if (formats_.size() >= 4000) // both formats hold about 4000 number formats per workbook
        invalid(QStringLiteral("Formatos numéricos demais na planilha %1").arg(name_));
    formats_.append(format);
    return (unsigned short)(formats_.size() - 1);
}

Sheet& Workbook::addSheet(const QString& name) {
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    bool ok = !name.isEmpty() && name.size() <= 31 && !name.startsWith(u'\'') && !name.endsWith(u'\'');
    for (QChar ch : name)
        ok = ok && !forbidden.contains(ch) && ch.unicode() >= 0x20;
    if (!ok)
        invalid(QStringLiteral("Nome de planilha inválido: \"%1\"").arg(name));
    // Names that differ only in case clash: after Total, TOTAL is refused.
    for (const Sheet& sheet : sheets_)
        if (sheet.name().compare(name, Qt::CaseInsensitive) == 0)
            invalid(QStringLiteral("Já existe uma planilha com o nome \"%1\"").arg(sheet.name()));
    return sheets_.emplace_back(name);
}

void Workbook::save(const QString& path) const {
    // Case is ignored and only the last suffix counts, so a.b.XLSX goes to saveXlsx.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("xls"))
        saveXls(path);
    else if (extension == QLatin1String("xlsx"))
        saveXlsx(path);
    else
        throw std::runtime_error("Extensão de arquivo não suportada!");
}

} // namespace workbook
