/*
 * Keeps a query result together with the column definitions and serves both as a flat Qt table of
 * formatted text, raw values, tick states, colours and alignments. fieldIndex_ ties each column to
 * a field of the result; bindFields() renews it whenever columns or rows are set, and cellValue()
 * reads through it. Views can edit check box columns only, and such edits go through setValue(),
 * which stores the value and announces it. Number masks are handled in three steps: maskSections()
 * splits them, parseMask() analyses one section and applyMask() prints a magnitude, while
 * formatWithMask() chooses the section and deals with the sign.
 */
#include "platform/grid/grid_model.h"

#include "platform/format_settings.h"

#include <QLocale>
#include <cmath>

namespace {

const QVariant& nullValue() {
    // Static because cellValue() returns a reference, which must outlive the call.
    static const QVariant null;
    return null;
}

// A tick value of the same kind as the field already holds (query columns come back as integers
// or as floating-point numbers); floating point when the field has no value yet.
QVariant tickValue(bool checked, const QVariant& like) {
    const int n = checked ? 1 : 0;
    switch (like.typeId()) {
    case QMetaType::Int:
        return QVariant(n);
    case QMetaType::LongLong:
        return QVariant(qlonglong(n));
    default:
        return QVariant(double(n));
    }
}

// One section of a number mask, split into what is printed before the digits, the digit
// pattern and what follows.
struct NumberMask {
    QString prefix;
    QString suffix;
    bool thousands = false;
    // minInteger counts the '0' places before the point, maxDecimals all places after it, and
    // minDecimals reaches to the last '0' there. "##,##0.0#" gives 1, 2 and 1, with thousands on.
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    // Stays false for a section of plain text, which applyMask() then prints without any number.
    bool hasDigits = false;
};

bool isPlaceholder(QChar ch) {
    return ch == u'0' || ch == u'#' || ch == u'.' || ch == u',';
}

// Moves through three states: before, inside and after the digit pattern. The first other
// character or quoted text after the pattern starts closes it, and any later '0', '#' or '.' is
// copied to the suffix as text.
NumberMask parseMask(const QString& section) {
    NumberMask mask;
    bool inDigits = false;
    bool afterDigits = false;
    bool afterPoint = false;
    int decimalsSeen = 0;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar ch = section.at(i);
        if (ch == u'"' || ch == u'\'') {
            const qsizetype end = section.indexOf(ch, i + 1);
            // Without a closing quote the literal runs to the end of the section, and the loop
            // ends there.
            const QString literal = section.mid(i + 1, end < 0 ? -1 : end - i - 1);
            (inDigits || afterDigits ? mask.suffix : mask.prefix) += literal;
            if (inDigits) {
                inDigits = false;
                afterDigits = true;
            }
            // Stops on the closing quote, which the loop's own increment then steps over.
            i = end < 0 ? section.size() : end;
            continue;
        }
        if (isPlaceholder(ch) && !afterDigits) {
            inDigits = true;
            mask.hasDigits = mask.hasDigits || ch == u'0' || ch == u'#';
            if (ch == u',') {
                mask.thousands = true;
            } else if (ch == u'.') {
                afterPoint = true;
            } else if (afterPoint) {
                ++decimalsSeen;
                mask.maxDecimals = decimalsSeen;
                // Taking the position instead of counting zeros makes a '#' before a '0'
                // compulsory as well: ".#0" needs two decimals.
                if (ch == u'0')
                    mask.minDecimals = decimalsSeen;
            } else if (ch == u'0') {
                ++mask.minInteger;
            }
            continue;
        }
        // Reached for commas after the digit pattern; they set the flag and are not printed.
        if (ch == u',') { // a comma anywhere turns on the separators
            mask.thousands = true;
            continue;
        }
        if (inDigits) {
            inDigits = false;
            afterDigits = true;
        }
        (afterDigits ? mask.suffix : mask.prefix) += ch;
    }
    return mask;
}

// Quote marks stay in the sections for parseMask() to remove, and a semicolon between them does
// not split: 0;"a;b" gives two sections. The result holds at least one section, even for an empty
// mask.
QStringList maskSections(const QString& mask) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar ch : mask) {
        if (!quote.isNull()) {
            // Only the character that opened the quote closes it, so an apostrophe inside double
            // quotes is plain text.
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'"' || ch == u'\'') {
            quote = ch;
        } else if (ch == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += ch;
    }
    sections << current;
    return sections;
}

// Expects a magnitude without a sign; formatWithMask() has dealt with the sign before calling.
QString applyMask(double magnitude, const NumberMask& mask) {
    if (!mask.hasDigits)
        return mask.prefix + mask.suffix;
    QLocale locale = formato::locale();
    locale.setNumberOptions(mask.thousands ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString digits = locale.toString(magnitude, 'f', mask.maxDecimals);
    const QString point = locale.decimalPoint();
    if (mask.maxDecimals > mask.minDecimals) {
        // Optional decimals ('#') are dropped when they are zeros.
        int drop = 0;
        // Starts from the full number of decimals and trims back to the compulsory ones. With a
        // dot as decimal sign, 2.5 under "0.0#" goes from "2.50" to "2.5".
        while (drop < mask.maxDecimals - mask.minDecimals && digits.endsWith(u'0')) {
            digits.chop(1);
            ++drop;
        }
        // A bare decimal sign can be left over only when no decimal is compulsory: 3 under "0.##"
        // goes from "3.00" to "3." and then to "3".
        if (mask.minDecimals == 0 && digits.endsWith(point))
            digits.chop(point.size());
    }
    qsizetype pointAt = digits.indexOf(point);
    if (pointAt < 0)
        pointAt = digits.size();
    // With no '0' before the point, a lone integer zero is dropped, so 0.5 under "#.00" gives
    // ".50". Otherwise, without thousands separators, zeros fill up to minInteger: 7 under "000"
    // gives "007".
    if (mask.minInteger == 0 && digits.left(pointAt) == QLatin1String("0"))
        digits.remove(0, 1);
    else if (!mask.thousands)
        digits = QString(std::max<qsizetype>(0, mask.minInteger - pointAt), u'0') + digits;
    return mask.prefix + digits + mask.suffix;
}

} // namespace

// A typed null is not a number here, and neither are booleans or numeric text.
bool isNumericValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return !value.isNull();
    default:
        return false;
    }
}

bool isDateValue(const QVariant& value) {
    const int type = value.typeId();
    return (type == QMetaType::QDate || type == QMetaType::QDateTime) && !value.isNull();
}

QString formatWithMask(double value, const QString& mask) {
    if (mask.isEmpty())
        return formato::texto(QVariant(value));
    const QStringList sections = maskSections(mask);
    const NumberMask first = parseMask(sections.value(0));
    // Rounded as shown, so that -0,001 with two decimals is "0,00" and takes the zero section.
    const double shown = std::round(std::abs(value) * std::pow(10.0, first.maxDecimals));
    // Decided by the value as the first section would round it. Without a zero section the code
    // goes on to the last return, which prints the magnitude, so -0.001 under "0.00" loses its
    // sign.
    if (shown == 0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        return applyMask(0, parseMask(sections.at(2)));
    if (value < 0 && shown != 0) {
        // The negative section provides its own sign marks: -5 under "0;(0)" gives "(5)".
        if (sections.size() >= 2 && !sections.at(1).isEmpty())
            return applyMask(-value, parseMask(sections.at(1)));
        const QString text = applyMask(-value, first);
        // The minus goes between prefix and digits: -5 under "Total: 0" gives "Total: -5".
        return first.prefix + u'-' + text.mid(first.prefix.size());
    }
    return applyMask(std::abs(value), first);
}

QString formatDateWithMask(const QDateTime& value, const QString& mask) {
    if (!value.isValid())
        return {};
    // Midnight counts as having no time, so a date-time at exactly 00:00 shows its date alone.
    if (mask.isEmpty())
        return value.time() == QTime(0, 0) ? formato::data(value.date()) : formato::dataHora(value);
    // Old style to Qt: "mm" is the month unless it follows an hour; "nn" is minutes; "yyyy" years.
    QString qt;
    bool afterHour = false;
    // The loop advances by whole runs of the same letter, ignoring case, so the increment is at
    // the bottom.
    for (qsizetype i = 0; i < mask.size();) {
        const QChar ch = mask.at(i).toLower();
        qsizetype run = 1;
        while (i + run < mask.size() && mask.at(i + run).toLower() == ch)
            ++run;
        const QString token(run, ch);
        if (ch == u'm') {
            // "dd/mm/yyyy hh:mm" becomes "dd/MM/yyyy HH:mm". The flag is cleared so that a further
            // "mm" is a month again.
            qt += afterHour ? QString(run, u'm') : QString(run, u'M');
            afterHour = false;
        } else if (ch == u'n') {
            qt += QString(run, u'm');
        } else if (ch == u'h') {
            qt += QString(run, u'H');
            afterHour = true;
        } else if (ch == u'd' || ch == u'y' || ch == u's' || ch == u'z') {
            qt += token;
            // A day or year also ends the time part, so in "hh:nn dd/mm" the "mm" is the month
            // even though "nn" left the flag set.
            if (ch == u'd' || ch == u'y')
                afterHour = false;
        } else if (ch.isLetter()) {
            // Quoted so that Qt copies these letters instead of reading some of them as format
            // codes.
            qt += u'\'' + token + u'\'';
        } else {
            qt += token;
        }
        i += run;
    }
    return formato::locale().toString(value, qt);
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    // Bound before the reset ends, because views may read cells as soon as they are told of it.
    bindFields();
    endResetModel();
    emit columnsChanged();
}

int GridModel::columnOf(const QString& field) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void GridModel::setRows(const db::Result& rows) {
    // The explicit copy is a temporary and so selects the overload that takes the rows over;
    // passing rows itself would call this function again without end.
    setRows(db::Result(rows));
}

void GridModel::setRows(db::Result&& rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // Adds missing tick fields and clears the others first, so that bindFields() looks up
    // positions in the finished result.
    resetTicks();
    bindFields();
    endResetModel();
}

void GridModel::clear() {
    beginResetModel();
    // Keeps the result's columns, so the bindings in fieldIndex_ still hold and need no renewal.
    rows_ = db::Result(rows_.columns(), {});
    endResetModel();
}

void GridModel::resetTicks() {
    for (const GridColumn& column : columns_) {
        if (!column.checkBox)
            continue;
        int field = rows_.columnIndex(column.field);
        if (field < 0) {
            rows_.addColumn(column.field, QVariant(0.0));
            continue;
        }
        // A tick field that came with the query is set to zero in every row, keeping its integer
        // type if it has one.
        for (int row = 0; row < rows_.rowCount(); ++row)
            rows_.setValue(row, field, tickValue(false, rows_.value(row, field)));
    }
}

// Columns may be set before there are rows. While the result has no columns no tick field is
// added; the call from setRows() does it later.
void GridModel::bindFields() {
    // A tick field the rows lack is the window's own: it is added, unticked.
    for (const GridColumn& column : columns_)
        if (column.checkBox && rows_.columnCount() > 0 && !rows_.hasColumn(column.field))
            rows_.addColumn(column.field, QVariant(0.0));
    // Runs parallel to columns_. A field missing from the result leaves a negative entry, for
    // which cellValue() returns null.
    fieldIndex_.clear();
    for (const GridColumn& column : columns_)
        fieldIndex_.append(rows_.columnIndex(column.field));
}

QVariant GridModel::value(int row, const QString& field) const {
    return rows_.value(row, field);
}

void GridModel::setValue(int row, const QString& field, const QVariant& value) {
    rows_.setValue(row, field, value);
    // Several columns may show the same field, so each of them is announced.
    for (int column = 0; column < columns_.size(); ++column)
        if (columns_[column].field.compare(field, Qt::CaseInsensitive) == 0)
            emit dataChanged(index(row, column), index(row, column));
}

void GridModel::setValues(const QList<int>& rows, const QString& field, const QVariantList& values) {
    if (rows.isEmpty())
        return;
    const int fieldColumn = rows_.columnIndex(field);
    if (fieldColumn < 0)
        rows_.value(0, field); // throws, naming the field
    int first = rows.first();
    int last = first;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // If values is shorter than rows, the remaining rows receive a null value.
        rows_.setValue(rows[i], fieldColumn, values.value(i));
        first = std::min(first, rows[i]);
        last = std::max(last, rows[i]);
    }
    // One notice per bound column spans the lowest to the highest row. Rows 4, 9 and 2 give 2 to
    // 9, which may include rows that were not written.
    for (int column = 0; column < columns_.size(); ++column)
        if (fieldIndex_.value(column) == fieldColumn)
            emit dataChanged(index(first, column), index(last, column));
}

const QVariant& GridModel::cellValue(int row, int column) const {
    // An unknown column, an unbound field and a row out of range all end in the shared null value,
    // so callers need no checks of their own.
    const int field = fieldIndex_.value(column, -1);
    if (field < 0 || row < 0 || row >= rows_.rowCount())
        return nullValue();
    return rows_.value(row, field);
}

bool GridModel::isChecked(int row, int column) const {
    const QVariant& value = cellValue(row, column);
    // Null counts as unticked, and any value other than zero as ticked, not just 1.
    return !value.isNull() && value.toDouble() != 0;
}

QString GridModel::displayText(int row, int column) const {
    if (column < 0 || column >= columns_.size() || columns_[column].checkBox)
        return {};
    const QVariant& value = cellValue(row, column);
    if (value.isNull() || !value.isValid())
        return {};
    const QString& mask = columns_[column].displayFormat;
    // The mask applies to numbers and dates; other values show their plain text whatever the mask.
    if (isNumericValue(value))
        return mask.isEmpty() ? formato::texto(value) : formatWithMask(value.toDouble(), mask);
    // A pure date is given midnight as its time, which an empty mask then leaves out.
    if (value.typeId() == QMetaType::QDate)
        return formatDateWithMask(QDateTime(value.toDate(), QTime(0, 0)), mask);
    if (value.typeId() == QMetaType::QDateTime)
        return formatDateWithMask(value.toDateTime(), mask);
    return formato::texto(value);
}

void GridModel::setColumnVisible(int column, bool visible) {
    if (column < 0 || column >= columns_.size() || columns_[column].visible == visible)
        return;
    // The flag alone changes; the column keeps its number and columnCount() stays the same, so
    // hiding is left to whoever handles the signal.
    columns_[column].visible = visible;
    emit columnVisibilityChanged(column, visible);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void GridModel::setRowTextColor(std::function<QColor(int row)> colour) {
    rowColour_ = std::move(colour);
    // With no rows or no columns there is no valid cell range to announce. An empty function
    // brings back the default colours, as rowTextColor() then returns an invalid one.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

QColor GridModel::rowTextColor(int row) const {
    return rowColour_ ? rowColour_(row) : QColor();
}

int GridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : rows_.rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.rowCount() || index.column() >= columns_.size())
        return {};
    const GridColumn& column = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        if (column.checkBox)
            return {};
        return displayText(index.row(), index.column());
    case Qt::EditRole:
    case ValueRole:
        return cellValue(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!column.checkBox)
            return {};
        return isChecked(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole: {
        const QColor colour = rowTextColor(index.row());
        // An invalid colour becomes an empty value, so the view falls back to its own text colour.
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        if (column.checkBox)
            return QVariant(Qt::AlignCenter);
        Qt::Alignment alignment = column.alignment;
        // Only the missing half of the alignment is filled in: a column set to top alone keeps top
        // and gets left or right from each cell's value.
        if (!(alignment & Qt::AlignHorizontal_Mask))
            alignment |=
                isNumericValue(cellValue(index.row(), index.column())) ? Qt::AlignRight : Qt::AlignLeft;
        if (!(alignment & Qt::AlignVertical_Mask))
            alignment |= Qt::AlignVCenter;
        return QVariant(alignment);
    }
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rows_.rowCount() || index.column() >= columns_.size())
        return false;
    const GridColumn& column = columns_[index.column()];
    // A check box column with no bound field is refused too, since there is nowhere to store the
    // tick.
    if (!column.checkBox || fieldIndex_.value(index.column(), -1) < 0)
        return false; // every other column is read-only
    const int field = fieldIndex_[index.column()];
    QVariant stored;
    // A partially checked state is stored as unticked. The present value is passed along so that
    // the field keeps its numeric type.
    if (role == Qt::CheckStateRole)
        stored = tickValue(value.toInt() == Qt::Checked, rows_.value(index.row(), field));
    else if (role == Qt::EditRole || role == ValueRole)
        stored = tickValue(!value.isNull() && value.toDouble() != 0, rows_.value(index.row(), field));
    else
        return false;
    // setValue() sends the change notice, so none is sent here.
    setValue(index.row(), column.field, stored);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() < columns_.size() && columns_[index.column()].checkBox)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headings and sections out of range are left to the base class, which numbers rows from
    // 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns_[section].caption;
    return {};
}
