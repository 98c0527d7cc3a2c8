// Every workbook written here is read back by readers that share no code with the writers:
// libfreexl (plus a small record walk for widths and formats) for .xls, unzip and the XML parts
// for .xlsx.
#include "platform/workbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cmath>
#include <freexl.h>
#include <functional>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

namespace {

// ---- what a reader found --------------------------------------------------------------------

struct Found {
    // Tells which field below holds the value. A date from an .xlsx also leaves its serial in
    // number, which is not compared.
    enum Kind { Text, Number, Date } kind = Text;
    QString text;
    double number = 0;
    QDateTime date;
    QString format; // number format code; empty for General
};

// Keys are {row, column}, both counted from zero whatever the file uses. readXls leaves blank
// cells out, while readXlsx adds an entry for each cell element it meets, so an empty one written
// by mistake shows up in the cell count.
struct FoundSheet {
    QString name;
    std::map<std::pair<int, int>, Found> cells;
    // Holds only the columns whose width the file states, so a missing key means the default
    // width.
    std::map<int, double> widths; // in characters, as the user sets them
};

// Excel stores a width as characters plus 5 pixels of padding, for a 7-pixel digit.
double charactersOfStoredWidth(double stored) {
    // One character is 7 + 5 = 12 pixels, stored as 12/7; below that the scale is linear. 13
    // characters are 96 pixels, stored as 13.714, and give (96 - 5) / 7 = 13 again; half a
    // character is 6 pixels, stored as 0.857, and takes the second branch back to 0.5.
    return stored >= 12.0 / 7 ? (stored * 7 - 5) / 7 : stored * 7 / 12;
}

// The whole part counts days and the fraction is the time of day, rounded to the millisecond
// because a double seldom holds a time exactly: .4274305... becomes 10:15:30. Serial 41 gives
// 10/02/1900 and serial 61 gives 01/03/1900, one from each side of the change of base date.
QDateTime dateOfSerial(double serial) {
    const qint64 days = qint64(std::floor(serial));
    const qint64 ms = std::llround((serial - double(days)) * 86400000.0);
    // Serial 60 is Excel's 29/02/1900, a day that never existed: earlier serials count from 31/12/1899.
    const QDate date = days < 61 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

// ---- .xls: libfreexl for values, a record walk for widths and number formats ----------------

quint16 le16(const QByteArray& b, qsizetype at) {
    // The bytes go through quint8 first because char may be signed, and a byte above 0x7F would
    // otherwise spread its sign over the high half. The caller must make sure that at + 1 is
    // inside b.
    return quint8(b[at]) | quint16(quint8(b[at + 1])) << 8;
}

// The flag byte at the given offset decides the size of the characters after it: two bytes, low
// one first, when bit 0 is set, otherwise one byte that is the code point itself. The count is in
// characters, not bytes, and the string must lie within one record.
QString biffString(const QByteArray& b, qsizetype at, int count) {
    const bool wide = quint8(b[at]) & 1;
    QString s;
    for (int i = 0; i < count; ++i)
        s.append(QChar(wide ? le16(b, at + 1 + 2 * i) : quint8(b[at + 1 + i])));
    return s;
}

// The three vectors grow together, one entry for each worksheet in stream order, which is what
// lets readXls match them with libfreexl's sheets by index.
struct XlsLayout {
    std::vector<std::map<int, double>> widths;                      // per sheet
    std::vector<std::map<std::pair<int, int>, QString>> cellFormat; // per sheet, NUMBER cells
    std::vector<std::map<std::pair<int, int>, QString>> texts;      // per sheet, LABELSST cells
    // Proves to the tests that their long texts really were cut; without it they could pass on a
    // file that never splits a string.
    int sstContinues = 0;
};

// The shared strings: a string cut by a CONTINUE record goes on after a fresh width flag.
QStringList decodeSst(const std::vector<QByteArray>& parts) {
    // Walks the parts as one stream, with part and at as the shared read position. The position of
    // a string in the result is the number by which cells refer to it, so even an empty string
    // must be appended.
    QStringList strings;
    std::size_t part = 0;
    // The table opens with two 32-bit counts; the second one, at offset 4, is the number of
    // distinct strings and drives the loop. The strings start right after both.
    qsizetype at = 8;
    // Steps over a cut without expecting a width flag, which is right when a part ends between two
    // strings: the next one then starts with its ordinary header.
    auto byte = [&]() -> quint8 {
        if (at == parts[part].size()) {
            ++part;
            at = 0;
        }
        if (part == parts.size())
            throw std::runtime_error("the shared strings end too soon");
        return quint8(parts[part][at++]);
    };
    const quint32 unique = quint32(le16(parts[0], 4)) | quint32(le16(parts[0], 6)) << 16;
    for (quint32 i = 0; i < unique; ++i) {
        const int length = byte() | byte() << 8;
        bool wide = byte() & 1;
        QString text;
        while (text.size() < length) {
            // Tested before each character, apart from the test inside byte(), because only a cut
            // among the characters brings an extra flag byte. Taken for text, that byte would
            // shift all that follows. The width may change here, so one string can begin with
            // one-byte characters and go on with two-byte ones.
            if (at == parts[part].size()) {
                ++part;
                at = 0;
                wide = byte() & 1;
            }
            text.append(QChar(wide ? char16_t(byte() | byte() << 8) : char16_t(byte())));
        }
        strings.append(text);
    }
    return strings;
}

// Takes the Workbook stream out of the OLE2 container and goes through its records once, front to
// back. The single pass works because formats, cell styles and shared strings come before the
// sheets whose cells refer to them.
XlsLayout walkXlsRecords(const QString& path) {
    GError* error = nullptr;
    GsfInput* file = gsf_input_stdio_new(QFile::encodeName(path).constData(), &error);
    EXPECT_NE(file, nullptr);
    GsfInfile* ole = gsf_infile_msole_new(file, &error);
    EXPECT_NE(ole, nullptr);
    GsfInput* stream = gsf_infile_child_by_name(ole, "Workbook");
    EXPECT_NE(stream, nullptr);
    // The whole stream is copied into b, so the three objects can be released before the walk
    // starts.
    QByteArray b(gsf_input_size(stream), '\0');
    gsf_input_read(stream, b.size(), reinterpret_cast<guint8*>(b.data()));
    g_object_unref(stream);
    g_object_unref(ole);
    g_object_unref(file);

    XlsLayout layout;
    std::map<int, QString> formats;
    std::vector<int> xfFormat;
    std::vector<QByteArray> sst;
    QStringList strings;
    bool inSst = false;
    // Each record is a 2-byte id, a 2-byte length and the data. The position moves on before the
    // record is looked at, so the continue below and ids that match no branch still advance.
    for (qsizetype at = 0; at + 4 <= b.size();) {
        const quint16 id = le16(b, at);
        const quint16 length = le16(b, at + 2);
        const qsizetype data = at + 4;
        at = data + length;
        // A CONTINUE record belongs to whatever precedes it, so it counts only while the chain
        // back to the shared strings is unbroken. One that follows another kind of record is
        // passed over.
        inSst = id == 0x00FC || (id == 0x003C && inSst);
        if (inSst) {
            sst.push_back(b.mid(data, length));
            layout.sstContinues += id == 0x003C;
            continue;
        }
        // The first record after the table shows that its last part has arrived, so the strings
        // are decoded here, in time for the cells.
        if (!sst.empty() && strings.isEmpty())
            strings = decodeSst(sst);
        // Only the start of a worksheet opens new entries; the start of the workbook-wide part has
        // another type and must not, or each sheet would be off by one. The branches that use
        // back() depend on this record having come first.
        if (id == 0x0809 && le16(b, data + 2) == 0x0010) {
            layout.widths.emplace_back();
            layout.cellFormat.emplace_back();
            layout.texts.emplace_back();
        } else if (id == 0x041E) {
            formats[le16(b, data)] = biffString(b, data + 4, le16(b, data + 2));
        } else if (id == 0x00E0) {
            // Kept in file order, because a cell names its style by position in this list.
            xfFormat.push_back(le16(b, data + 2));
        } else if (id == 0x007D) {
            // One record covers a range of columns with both ends included. The width is in 1/256
            // of a character: 3511 is 13.71 stored, which is 13 as the user sets it.
            for (int c = le16(b, data); c <= le16(b, data + 2); ++c)
                layout.widths.back()[c] = charactersOfStoredWidth(le16(b, data + 4) / 256.0);
        } else if (id == 0x00FD) {
            // An index past the end of the table gives the placeholder text instead of a crash,
            // and the text comparison then fails visibly.
            const quint32 index = quint32(le16(b, data + 6)) | quint32(le16(b, data + 8)) << 16;
            layout.texts.back()[{le16(b, data), le16(b, data + 2)}] =
                strings.value(index, QStringLiteral("(sem texto)"));
        } else if (id == 0x0203) {
            // Goes from the cell to its style and from there to the format number. Number 0 is
            // General and gives a null string; a number with no code in the file is reported as
            // "built-in n", so that a failed comparison shows which one it was.
            const int ifmt = xfFormat.at(le16(b, data + 4));
            layout.cellFormat.back()[{le16(b, data), le16(b, data + 2)}] =
                ifmt == 0             ? QString()
                : formats.count(ifmt) ? formats[ifmt]
                                      : QStringLiteral("built-in %1").arg(ifmt);
        }
    }
    return layout;
}

// Joins two independent readings of the same file by sheet index: values and names come from
// libfreexl, widths and number formats from walkXlsRecords.
std::vector<FoundSheet> readXls(const QString& path) {
    std::vector<FoundSheet> sheets;
    const void* handle = nullptr;
    EXPECT_EQ(freexl_open(QFile::encodeName(path).constData(), &handle), FREEXL_OK);
    if (!handle)
        return sheets;
    unsigned int count = 0;
    EXPECT_EQ(freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count), FREEXL_OK);
    unsigned int biff = 0;
    EXPECT_EQ(freexl_get_info(handle, FREEXL_BIFF_VERSION, &biff), FREEXL_OK);
    EXPECT_EQ(biff, unsigned(FREEXL_BIFF_VER_8));
    const XlsLayout layout = walkXlsRecords(path);
    EXPECT_EQ(layout.widths.size(), count);
    // Bounded by both counts, because EXPECT_EQ lets the function go on after a mismatch and
    // layout is indexed below.
    for (unsigned short i = 0; i < count && i < layout.widths.size(); ++i) {
        FoundSheet sheet;
        const char* name = nullptr;
        EXPECT_EQ(freexl_get_worksheet_name(handle, i, &name), FREEXL_OK);
        sheet.name = QString::fromUtf8(name);
        EXPECT_EQ(freexl_select_active_worksheet(handle, i), FREEXL_OK);
        unsigned int rows = 0;
        unsigned short columns = 0;
        EXPECT_EQ(freexl_worksheet_dimensions(handle, &rows, &columns), FREEXL_OK);
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                EXPECT_EQ(freexl_get_cell_value(handle, r, c, &v), FREEXL_OK);
                Found f;
                switch (v.type) {
                case FREEXL_CELL_NULL:
                    // Goes on to the next column of the loop around the switch, so a blank cell
                    // gets no entry and cannot upset the count in expectCells.
                    continue;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    f.kind = Found::Text;
                    f.text = QString::fromUtf8(v.value.text_value);
                    break;
                // Integers and doubles both end up as Number, so the comparison does not depend on
                // how compactly the value was stored.
                case FREEXL_CELL_INT:
                    f.kind = Found::Number;
                    f.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    f.kind = Found::Number;
                    f.number = v.value.double_value;
                    break;
                case FREEXL_CELL_DATE:
                    f.kind = Found::Date;
                    // A plain date is given midnight, the same time expectCells adds to the date
                    // it wants.
                    f.date = QDateTime(QDate::fromString(QString::fromUtf8(v.value.text_value), Qt::ISODate),
                                       QTime(0, 0));
                    break;
                case FREEXL_CELL_DATETIME:
                    f.kind = Found::Date;
                    f.date =
                        QDateTime::fromString(QString::fromUtf8(v.value.text_value), "yyyy-MM-dd HH:mm:ss");
                    break;
                default:
                    ADD_FAILURE() << "unexpected cell type " << int(v.type);
                    continue;
                }
                // Only cells stored as NUMBER records have a format here; the others keep an empty
                // one.
                const auto& formats = layout.cellFormat[i];
                if (const auto it = formats.find({int(r), int(c)}); it != formats.end())
                    f.format = it->second;
                sheet.cells[{int(r), int(c)}] = f;
            }
        sheet.widths = layout.widths[i];
        sheets.push_back(std::move(sheet));
    }
    // Names and texts were copied into QStrings in the loop, so nothing in sheets points into the
    // handle being closed.
    freexl_close(handle);
    return sheets;
}

// ---- .xlsx: unzip and the XML parts ---------------------------------------------------------

std::optional<QByteArray> zipPart(const QString& path, const QString& part) {
    // Each call runs unzip once, with -p sending the bytes of the part to standard output. A
    // failure to run is reported as a test failure, while a non-zero exit code just gives nullopt,
    // leaving the caller to decide whether the part is required.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
    if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "unzip did not run";
        return std::nullopt;
    }
    if (unzip.exitCode() != 0)
        return std::nullopt;
    return unzip.readAllStandardOutput();
}

// Looks for a day, month, year, hour or second letter outside double quotes. "dd/mm/yyyy" is a
// date at its first letter, "#,##0.00" has none, and in 0 "dias" the letters are quoted text, so
// it stays a number format.
bool isDateFormat(const QString& code) {
    bool quoted = false;
    for (QChar ch : code) {
        if (ch == u'"')
            quoted = !quoted;
        else if (!quoted && QStringLiteral("dmyhsDMYHS").contains(ch))
            return true;
    }
    return false;
}

// Reads the letters as base 26 with A as 1 and no zero, then shifts both results to count from
// zero. AJ6 gives 1 * 26 + 10 = 36, so column 35, and row 5. The letters must be capitals.
std::pair<int, int> cellOfReference(QStringView ref) {
    int column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        column = column * 26 + (ref[i].unicode() - 'A' + 1);
    return {ref.mid(i).toInt() - 1, column - 1};
}

// Follows the links between the parts: the workbook part names the sheets and gives each a
// relationship id, the relationships turn that id into a file, and the cells there point into the
// shared strings and the styles. Those tables are therefore loaded before any sheet is read.
std::vector<FoundSheet> readXlsx(const QString& path) {
    std::vector<FoundSheet> sheets;
    const auto book = zipPart(path, QStringLiteral("xl/workbook.xml"));
    const auto rels = zipPart(path, QStringLiteral("xl/_rels/workbook.xml.rels"));
    const auto styles = zipPart(path, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(book && rels && styles);
    if (!book || !rels || !styles)
        return sheets;

    // From relationship id to the path of the part, taken as relative to the xl folder when the
    // sheet is opened.
    std::map<QString, QString> targets;
    for (QXmlStreamReader x(*rels); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship")
            targets[x.attributes().value("Id").toString()] = x.attributes().value("Target").toString();

    // This part may be missing, as in a workbook without shared texts. One string can be split
    // over several t elements, so each si opens an entry and the pieces are joined to it.
    QStringList shared;
    if (const auto sst = zipPart(path, QStringLiteral("xl/sharedStrings.xml")))
        for (QXmlStreamReader x(*sst); !x.atEnd();) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si")
                shared.append(QString());
            else if (x.isStartElement() && x.name() == u"t")
                shared.last() += x.readElementText();
        }

    // The formats the standard defines without writing them down.
    std::map<int, QString> numFmts{{0, {}},      {1, "0"},        {2, "0.00"},
                                   {3, "#,##0"}, {4, "#,##0.00"}, {14, "mm-dd-yy"}};
    std::vector<int> xfFormat;
    // The styles part holds xf elements in other lists too, and a cell's style number counts only
    // those inside cellXfs. Taking them all would shift each index. The flag goes up at the
    // opening tag and down at the closing one.
    bool inCellXfs = false;
    for (QXmlStreamReader x(*styles); !x.atEnd();) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"numFmt")
            numFmts[x.attributes().value("numFmtId").toInt()] = x.attributes().value("formatCode").toString();
        else if (x.name() == u"cellXfs")
            inCellXfs = x.isStartElement();
        else if (inCellXfs && x.isStartElement() && x.name() == u"xf")
            xfFormat.push_back(x.attributes().value("numFmtId").toInt());
    }

    for (QXmlStreamReader x(*book); !x.atEnd();) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"sheet")
            continue;
        FoundSheet sheet;
        sheet.name = x.attributes().value("name").toString();
        const QString target = targets[x.attributes().value("r:id").toString()];
        const auto xml = zipPart(path, QStringLiteral("xl/") + target);
        EXPECT_TRUE(xml) << target.toStdString();
        if (!xml)
            continue;
        QXmlStreamReader s(*xml);
        while (!s.atEnd()) {
            s.readNext();
            if (s.isStartElement() && s.name() == u"col") {
                const double width = charactersOfStoredWidth(s.attributes().value("width").toDouble());
                // The col element covers a range with both ends included and counted from 1, hence
                // the c - 1 for the key.
                for (int c = s.attributes().value("min").toInt(); c <= s.attributes().value("max").toInt();
                     ++c)
                    sheet.widths[c - 1] = width;
            } else if (s.isStartElement() && s.name() == u"c") {
                const auto cell = cellOfReference(s.attributes().value("r"));
                const QString type = s.attributes().value("t").toString();
                // A cell without the attribute gives 0, the first entry of cellXfs, which is the
                // default style.
                const int xf = s.attributes().value("s").toInt();
                QString value;
                // Reads on to the closing tag of the cell, gathering the text of v, which holds a
                // number or an index, and of t, which holds inline text. The atEnd test ends the
                // loop if the XML breaks off inside a cell.
                while (!(s.isEndElement() && s.name() == u"c") && !s.atEnd()) {
                    s.readNext();
                    if (s.isStartElement() && (s.name() == u"v" || s.name() == u"t"))
                        value += s.readElementText();
                }
                Found f;
                // For type "s" the value is an index into the shared strings; the other two carry
                // the text itself.
                if (type == u"s" || type == u"inlineStr" || type == u"str") {
                    f.kind = Found::Text;
                    f.text = type == u"s" ? shared.value(value.toInt()) : value;
                } else {
                    EXPECT_TRUE(type.isEmpty() || type == u"n") << type.toStdString();
                    // Dates and numbers are stored alike in this format, so only the number format
                    // reached through the style can tell them apart. A style number outside the
                    // list throws from at().
                    const int id = xfFormat.at(xf);
                    f.format = numFmts.count(id) ? numFmts[id] : QStringLiteral("built-in %1").arg(id);
                    f.number = value.toDouble();
                    f.kind = Found::Number;
                    if (isDateFormat(f.format)) {
                        f.kind = Found::Date;
                        f.date = dateOfSerial(f.number);
                    }
                }
                sheet.cells[cell] = f;
            }
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

std::vector<FoundSheet> readBack(const QString& path) {
    // Only the last letter is looked at: a path ending in x or X is read as .xlsx, and any other
    // goes to the .xls reader.
    return path.endsWith(u"x", Qt::CaseInsensitive) ? readXlsx(path) : readXls(path);
}

// ---- what the tests write -------------------------------------------------------------------

struct Put {
    int sheet;
    int row;
    int column;
    // Says which setter apply() calls and which comparison expectCells() makes. Cleared stands for
    // a cell that was written and then emptied.
    enum Kind { Text, Number, Date, DateTime, Cleared } kind;
    QVariant value;
    // Null means that the overload without a format is called, which tests the default; an empty
    // string that is not null would be passed on as a format.
    QString format;
};

void apply(workbook::Sheet& sheet, const Put& p) {
    switch (p.kind) {
    case Put::Text:
        sheet.setText(p.row, p.column, p.value.toString());
        break;
    case Put::Number:
        if (p.format.isNull())
            sheet.setNumber(p.row, p.column, p.value.toDouble());
        else
            sheet.setNumber(p.row, p.column, p.value.toDouble(), p.format);
        break;
    case Put::Date:
        if (p.format.isNull())
            sheet.setDate(p.row, p.column, p.value.toDate());
        else
            sheet.setDate(p.row, p.column, p.value.toDate(), p.format);
        break;
    case Put::DateTime:
        if (p.format.isNull())
            sheet.setDateTime(p.row, p.column, p.value.toDateTime());
        else
            sheet.setDateTime(p.row, p.column, p.value.toDateTime(), p.format);
        break;
    case Put::Cleared:
        // Puts a text there first so that clear() has something to remove; clearing an untouched
        // cell would prove nothing.
        sheet.setText(p.row, p.column, QStringLiteral("apagar"));
        sheet.clear(p.row, p.column);
        break;
    }
}

// Compares what was put with what was found; the last put on a cell wins.
void expectCells(const std::vector<Put>& puts, int sheetIndex, const FoundSheet& found) {
    // Later puts overwrite earlier ones on the same key, just as they do in the sheet.
    std::map<std::pair<int, int>, Put> expected;
    for (const Put& p : puts)
        if (p.sheet == sheetIndex)
            expected[{p.row, p.column}] = p;
    // An empty text and a cleared cell must leave no cell in the file at all, so they are dropped
    // from what is expected instead of being compared with a blank.
    std::erase_if(expected, [](const auto& e) {
        return e.second.kind == Put::Cleared ||
               (e.second.kind == Put::Text && e.second.value.toString().isEmpty());
    });
    // The equal count catches cells that should not be there, and the loop below catches those
    // that are missing or differ; neither is enough alone.
    EXPECT_EQ(found.cells.size(), expected.size()) << found.name.toStdString();
    for (const auto& [at, p] : expected) {
        SCOPED_TRACE(
            QStringLiteral("%1 (%2, %3)").arg(found.name).arg(at.first).arg(at.second).toStdString());
        const auto it = found.cells.find(at);
        // Ends only this function, so the caller still checks the widths and the remaining sheets.
        ASSERT_NE(it, found.cells.end());
        const Found& f = it->second;
        switch (p.kind) {
        case Put::Text:
            EXPECT_EQ(f.kind, Found::Text);
            EXPECT_EQ(f.text, p.value.toString());
            break;
        case Put::Number:
            EXPECT_EQ(f.kind, Found::Number);
            // Compared without tolerance: values such as 0.1 and -46.633308 must come back as the
            // very same double.
            EXPECT_EQ(f.number, p.value.toDouble());
            EXPECT_EQ(f.format, p.format);
            break;
        case Put::Date:
        case Put::DateTime: {
            EXPECT_EQ(f.kind, Found::Date);
            const QDateTime want =
                p.kind == Put::Date ? QDateTime(p.value.toDate(), QTime(0, 0)) : p.value.toDateTime();
            EXPECT_EQ(f.date, want) << f.date.toString(Qt::ISODate).toStdString();
            // The .xls record walk reads formats of NUMBER records, which is how dates are stored.
            EXPECT_EQ(f.format, p.format.isNull() ? (p.kind == Put::Date ? workbook::formatoData
                                                                         : workbook::formatoDataHora)
                                                  : p.format);
            break;
        }
        case Put::Cleared:
            break;
        }
    }
}

void expectWidths(const std::map<int, double>& set, const FoundSheet& found) {
    // Equal sizes mean that a column nobody set must have no width in the file either.
    ASSERT_EQ(found.widths.size(), set.size()) << found.name.toStdString();
    // 10.5 characters come to 78.5 pixels; kept as 79 they read back as 10.571. That is 0.071 off
    // and within the 0.075 allowed, which also leaves room for the 1/256 steps of .xls.
    for (const auto& [column, characters] : set) {
        ASSERT_TRUE(found.widths.count(column)) << column;
        // Excel keeps whole pixels: a width may move by half a pixel of a 7-pixel digit.
        EXPECT_NEAR(found.widths.at(column), characters, 0.5 / 7 + 1.0 / 256)
            << found.name.toStdString() << " col " << column;
    }
}

// Eight bytes are enough for the longer of the two signatures. A file that cannot be opened gives
// an empty array, so the comparison fails instead of the helper.
QByteArray magic(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(8) : QByteArray();
}

const QByteArray ole2Signature = QByteArray::fromHex("d0cf11e0a1b11ae1");
const QByteArray zipSignature = QByteArray("PK\x03\x04", 4);

// Catches std::runtime_error only. An std::invalid_argument is a logic_error, so it passes through
// and fails the test instead of being taken for a save error.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

// The parameter is the extension, so each test runs once for .xls and once for .xlsx, with a fresh
// temporary directory that is removed afterwards.
class WorkbookFormat : public ::testing::TestWithParam<const char*> {
protected:
    QTemporaryDir dir;
    QString pathOf(const QString& base) const { return dir.filePath(base + QLatin1String(GetParam())); }
};

// ---- the tests ------------------------------------------------------------------------------

TEST_P(WorkbookFormat, HoldsSheetsWidthsAndTypedCells) {
    const QString latin1Long =
        QStringLiteral("Observação de entrega: portão à direita, ").repeated(8); // > 255
    // Over 8 KB together: both cross a CONTINUE boundary, each at most one (libfreexl reads no more).
    const QString latin1Huge = QStringLiteral("Conceição çãé ").repeated(500);
    // The three long texts take 7,000, 7,800 and 7,140 bytes, 21,940 together. With at most 8,224
    // bytes of data in a record they need at least two CONTINUE records, the minimum asked for
    // further down.
    const QString wideHuge = QStringLiteral("Preço € 12,50 – São Paulo; ").repeated(150).left(3900); // 16-bit
    const QString latin1Huge2 = QStringLiteral("Rua José de Alencar, ").repeated(340);
    // Position here is the sheet number used in puts and widths. "Vazia" gets neither cells nor
    // widths, to show that an empty sheet is still written in its place.
    const std::vector<QString> names{QStringLiteral("Pedidos_xls"), QStringLiteral("Clientes_xls"),
                                     QStringLiteral("Vazia"), QStringLiteral("Região Sul – Conceição")};
    const std::vector<double> pedidosWidths{12, 15, 7, 15, 26, 7,  9,  8,  16, 16, 13, 11,
                                            9,  9,  9, 14, 6,  14, 13, 12, 11, 7,  19, 16};
    // The first entry is empty because those widths are set later from pedidosWidths. The others
    // try the edges: half a character takes the narrow branch of charactersOfStoredWidth, and
    // column 255 is the last one .xls has.
    const std::vector<std::map<int, double>> widths{
        {}, {{0, 13}, {1, 7}, {2, 10.5}, {6, 0.5}, {35, 19}}, {}, {{3, 40}, {255, 255}}};
    std::vector<Put> puts{
        {0, 0, 0, Put::Text, "Documento", {}},
        {0, 0, 1, Put::Text, "CNPJ Cliente", {}},
        {0, 0, 2, Put::Text, "Nome", {}},
        {0, 0, 4, Put::Text, "Dt Prevista de Operacao", {}},
        {0, 0, 5, Put::Text, "Peso", {}},
        {0, 1, 0, Put::Text, "000123", {}},
        {0, 1, 1, Put::Text, "12.345.678/0001-90", {}},
        {0, 1, 2, Put::Text, "Padaria São João Ltda", {}},
        {0, 1, 3, Put::Text, "", {}},
        {0, 1, 4, Put::Date, QDate(2026, 12, 13), "dd/mm/yyyy"},
        {0, 1, 5, Put::Number, 1234.5, "#,##0.00"},
        {0, 1, 6, Put::Number, 17, "0"},
        {0, 1, 7, Put::Number, 0, {}},
        {0, 1, 20, Put::Number, -46.633308, {}},
        {0, 2, 0, Put::Text, "000124", {}},
        {0, 2, 2, Put::Text, "Açougue Pé de Boi", {}},
        {0, 2, 4, Put::Cleared, {}, {}},
        {0, 2, 5, Put::Number, 0.1, "#,##0.00"},
        {0, 2, 23, Put::Text, "Nome", {}},
        {1, 0, 0, Put::Text, "ID_Entrada", {}},
        {1, 0, 2, Put::Text, "Nome", {}},
        {1, 1, 0, Put::Text, "I", {}},
        {1, 1, 2, Put::Text, latin1Long, {}},
        {1, 2, 2, Put::Text, latin1Huge, {}},
        {1, 3, 2, Put::Text, wideHuge, {}},
        {1, 3, 3, Put::Text, latin1Huge2, {}},
        {1, 4, 1, Put::DateTime, QDateTime(QDate(2026, 12, 13), QTime(10, 15, 30)), {}},
        {1, 4, 2, Put::Date, QDate(1900, 2, 10), {}},
        {1, 4, 3, Put::Date, QDate(1900, 3, 1), {}},
        {1, 4, 4, Put::Number, 1e15, {}},
        {1, 4, 5, Put::Number, 987654.321, "#,##0.000"},
        {1, 5, 35, Put::Text, "Última coluna", {}},
        {3, 0, 0, Put::Text, "Ação", {}},
        {3, 40, 255, Put::Number, 255, "0"},
    };
    // Places the 24 widths as plain numbers in columns 30 to 53 of row 1, clear of the cells
    // listed above, which end at column 23.
    for (int c = 0; c < int(pedidosWidths.size()); ++c)
        puts.push_back({0, 1, c + 30, Put::Number, pedidosWidths[c], {}});

    // An older workbook at the same path is replaced.
    const QString path = pathOf(QStringLiteral("PED13122026_101500"));
    {
        // Its sheet and its cell at (3, 3) appear nowhere in the new workbook, so anything left of
        // the old file would break the sheet or cell counts.
        workbook::Workbook old;
        old.addSheet(QStringLiteral("Antiga")).setText(3, 3, QStringLiteral("resto"));
        old.save(path);
    }
    workbook::Workbook book;
    std::vector<workbook::Sheet*> sheets;
    for (std::size_t i = 0; i < names.size(); ++i) {
        sheets.push_back(&book.addSheet(names[i]));
        for (const auto& [column, characters] : widths[i])
            sheets.back()->setColumnWidth(column, characters);
    }
    // Set after the other sheets were added: the first sheet's reference must still hold.
    for (int c = 0; c < int(pedidosWidths.size()); ++c)
        sheets[0]->setColumnWidth(c, pedidosWidths[c]);
    for (const Put& p : puts)
        apply(*sheets[p.sheet], p);
    book.save(path);

    const QByteArray signature = QString(GetParam()) == ".xls" ? ole2Signature : zipSignature;
    EXPECT_EQ(magic(path).left(signature.size()), signature);
    if (QString(GetParam()) == ".xls") {
        EXPECT_GE(walkXlsRecords(path).sstContinues, 2) << "no long text crosses a CONTINUE record";
    }
    const auto found = readBack(path);
    ASSERT_EQ(found.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(found[i].name, names[i]);
        expectCells(puts, int(i), found[i]);
        std::map<int, double> set = widths[i];
        if (i == 0)
            for (int c = 0; c < int(pedidosWidths.size()); ++c)
                set[c] = pedidosWidths[c];
        expectWidths(set, found[i]);
    }
}

// Many rows, and the row and column limits of .xls: past them the save fails and writes nothing.
struct Size {
    const char* extension;
    int rows;
    int columns;
    // False when the rows pass 65,536 or the columns pass 256, the limits of .xls; save() must
    // then throw.
    bool fits;
};

void PrintTo(const Size& size, std::ostream* out) {
    *out << size.extension << ' ' << size.rows << 'x' << size.columns;
}

class WorkbookSize : public ::testing::TestWithParam<Size> {};

TEST_P(WorkbookSize, WritesEveryRowOrRefusesPastTheFormatLimit) {
    const Size size = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("muitas") + QLatin1String(size.extension));
    workbook::Workbook book;
    workbook::Sheet& sheet = book.addSheet(QStringLiteral("Pedidos_xls"));
    // Dates on a few rows only, libfreexl spends time in proportion to each date's serial; and
    // before 2100, which libfreexl takes for a leap year.
    const QDate first(2026, 1, 1);
    // Every thousandth row and the last one. For 70,000 rows that is 71 dates, the latest 6,999
    // days after the first, in 2045.
    auto dated = [&](int r) { return r % 1000 == 0 || r == size.rows - 1; };
    int dates = 0;
    for (int r = 0; r < size.rows; ++r) {
        sheet.setText(r, 0, QStringLiteral("Pedido nº %1").arg(r));
        // Multiples of 1.5 this small are exact in a double, so reading them back can be checked
        // for plain equality.
        sheet.setNumber(r, 1, r * 1.5, QStringLiteral("#,##0.00"));
        if (dated(r)) {
            sheet.setDate(r, 2, first.addDays(r / 10));
            ++dates;
        }
    }
    // The loop fills columns 0 to 2 itself; a wider case adds one text in the last column of row
    // 0, which is enough to reach the column limit.
    const bool lastColumn = size.columns > 3;
    if (lastColumn)
        sheet.setText(0, size.columns - 1, QStringLiteral("última coluna"));

    if (!size.fits) {
        // The message must begin with the path and the name of the sheet, which is what rfind at
        // position 0 returning 0 means, and must mention .xls somewhere.
        const std::string error = errorOf([&] { book.save(path); });
        EXPECT_EQ(error.rfind(QStringLiteral("Não foi possível gravar o arquivo %1: a planilha Pedidos_xls ")
                                  .arg(path)
                                  .toStdString(),
                              0),
                  0u)
            << error;
        EXPECT_NE(error.find(".xls"), std::string::npos) << error;
        EXPECT_FALSE(QFile::exists(path));
        // Hidden files are counted too, so a temporary file left by the failed save would be
        // noticed even under a dotted name.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
        return;
    }
    book.save(path);
    const auto found = readBack(path);
    ASSERT_EQ(found.size(), 1u);
    const auto& cells = found[0].cells;
    // Two cells for each row, plus the dates counted while writing, plus the text in the last
    // column. For 65,536 rows by 3 columns that is 131,072 + 67 = 131,139.
    EXPECT_EQ(cells.size(), std::size_t(size.rows) * 2 + dates + (lastColumn ? 1 : 0));
    for (int r = 0; r < size.rows; ++r) {
        const auto text = cells.find({r, 0});
        const auto number = cells.find({r, 1});
        // ASSERT inside the loop stops at the first bad row instead of reporting tens of thousands
        // of them.
        ASSERT_TRUE(text != cells.end() && number != cells.end()) << r;
        ASSERT_EQ(text->second.text, QStringLiteral("Pedido nº %1").arg(r));
        ASSERT_EQ(number->second.number, r * 1.5) << r;
        if (dated(r)) {
            ASSERT_TRUE(cells.count({r, 2})) << r;
            ASSERT_EQ(cells.at({r, 2}).kind, Found::Date) << r;
            ASSERT_EQ(cells.at({r, 2}).date.date(), first.addDays(r / 10)) << r;
        }
    }
    if (lastColumn) {
        ASSERT_TRUE(cells.count({0, size.columns - 1}));
        EXPECT_EQ(cells.at({0, size.columns - 1}).text, QStringLiteral("última coluna"));
    }
}

INSTANTIATE_TEST_SUITE_P(Workbook, WorkbookSize,
                         ::testing::Values(Size{".xlsx", 70000, 3, true}, Size{".xls", 65536, 3, true},
                                           Size{".xls", 10, 256, true}, Size{".xls", 65537, 3, false},
                                           Size{".xls", 10, 257, false}),
                         [](const auto& info) {
                             // Skips the dot, as GoogleTest accepts only letters, digits and
                             // underscores in these names: "xls_65536x3".
                             return std::string(info.param.extension + 1) + "_" +
                                    std::to_string(info.param.rows) + "x" +
                                    std::to_string(info.param.columns);
                         });

// The extension decides the format whatever its case; anything else is refused before writing.
TEST(WorkbookSave, ChoosesTheFormatByTheExtensionIgnoringCase) {
    struct Case {
        const char* name;
        QByteArray signature; // empty: refused
    };
    const std::vector<Case> cases{{"PED.XLS", ole2Signature},
                                  {"CLI.Xlsx", zipSignature},
                                  {"a.xls", ole2Signature},
                                  {"b.xlsx", zipSignature},
                                  {"c.csv", {}},
                                  {"sem_extensao", {}},
                                  {"d.xls.bak", {}},
                                  {"e.xlsm", {}},
                                  {"f.xl", {}}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        workbook::Workbook book;
        book.addSheet(QStringLiteral("Clientes_xls")).setText(0, 0, QStringLiteral("CNPJ"));
        if (c.signature.isEmpty()) {
            EXPECT_EQ(errorOf([&] { book.save(path); }), "Extensão de arquivo não suportada!");
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        book.save(path);
        EXPECT_EQ(magic(path).left(c.signature.size()), c.signature);
        // The reader is chosen by the expected format rather than by the name, because what is
        // being tested is how the name is understood.
        const auto found = c.signature == ole2Signature ? readXls(path) : readXlsx(path);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].name, QStringLiteral("Clientes_xls"));
        EXPECT_EQ(found[0].cells.at({0, 0}).text, QStringLiteral("CNPJ"));
    }
    // The four accepted names and nothing else: the refused ones must leave neither a file nor a
    // temporary one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST_P(WorkbookFormat, ReportsAPathThatCannotBeWritten) {
    // A directory that carries the name of the target file. Together with a path whose parent
    // folder does not exist, it gives two different reasons for a save to fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta") + QLatin1String(GetParam())));
    const QStringList paths{pathOf(QStringLiteral("falta/pedidos")), pathOf(QStringLiteral("pasta"))};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        workbook::Workbook book;
        book.addSheet(QStringLiteral("Pedidos_xls")).setNumber(0, 0, 1);
        const std::string error = errorOf([&] { book.save(path); });
        const std::string prefix =
            QStringLiteral("Não foi possível gravar o arquivo %1: ").arg(path).toStdString();
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
        // Something must follow the fixed prefix, so that the user learns why the save failed.
        EXPECT_GT(error.size(), prefix.size()) << "no reason given";
    }
    // The failed save must leave the directory in place, neither removed nor replaced by a file.
    EXPECT_TRUE(QFileInfo(pathOf(QStringLiteral("pasta"))).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0)
        << "temporary files left behind";

    // A workbook without sheets is refused by save(), with a path that could otherwise be written,
    // so the error can only come from the missing sheet.
    workbook::Workbook empty;
    EXPECT_NE(errorOf([&] { empty.save(pathOf(QStringLiteral("vazio"))); }).find("nenhuma planilha"),
              std::string::npos);
}

// Texts up to the cell limit take several CONTINUE records in .xls. libfreexl 1.0.6 misreads a
// string cut more than once, so the record walk reads these back.
TEST_P(WorkbookFormat, KeepsTextsUpToTheCellLimit) {
    // The first text needs one byte for each character and the second needs two, so strings are
    // cut several times in both widths. The short one after them shows that the walk still finds
    // where the next string begins.
    const std::vector<QString> texts{
        QString(workbook::maxTamanhoTexto, u'ç'),
        QStringLiteral("Preço € – ").repeated(4000).left(workbook::maxTamanhoTexto),
        QStringLiteral("curto"),
        QStringLiteral("Observação ").repeated(1500),
        QStringLiteral("€").repeated(20000) + QStringLiteral("fim"),
    };
    const QString path = pathOf(QStringLiteral("textos"));
    workbook::Workbook book;
    workbook::Sheet& sheet = book.addSheet(QStringLiteral("Textos"));
    for (int r = 0; r < int(texts.size()); ++r)
        sheet.setText(r, 1, texts[r]);
    book.save(path);

    std::map<std::pair<int, int>, QString> found;
    // For .xls the texts come from the record walk alone, which has one entry for each sheet; for
    // .xlsx from the usual reader. Both end in the same map, so the checks below are shared.
    if (QString(GetParam()) == ".xls") {
        const XlsLayout layout = walkXlsRecords(path);
        ASSERT_EQ(layout.texts.size(), 1u);
        EXPECT_GE(layout.sstContinues, 6);
        found = layout.texts[0];
    } else {
        const auto sheets = readXlsx(path);
        ASSERT_EQ(sheets.size(), 1u);
        for (const auto& [at, cell] : sheets[0].cells)
            found[at] = cell.text;
    }
    ASSERT_EQ(found.size(), texts.size());
    for (int r = 0; r < int(texts.size()); ++r) {
        const QString& text = found[std::pair(r, 1)];
        // The size is compared first because it gives a short, readable failure when a text was
        // cut off or lengthened.
        EXPECT_EQ(text.size(), texts[r].size()) << r;
        EXPECT_TRUE(text == texts[r]) << r; // no dump of 32,767 characters
    }
}

INSTANTIATE_TEST_SUITE_P(Workbook, WorkbookFormat, ::testing::Values(".xls", ".xlsx"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST(WorkbookSheet, RefusesWhatNoSpreadsheetCanHold) {
    workbook::Workbook book;
    workbook::Sheet& sheet = book.addSheet(QStringLiteral("Pedidos_xls"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each action must throw at the call itself, not later in save(). They all run against the
    // same book and sheet, so anything an action changed before throwing would show in the counts
    // checked after the loop.
    const std::vector<std::pair<const char*, std::function<void()>>> cases{
        {"empty name", [&] { book.addSheet(QString()); }},
        {"32 characters", [&] { book.addSheet(QString(32, u'x')); }},
        {"slash", [&] { book.addSheet(QStringLiteral("Pedidos/2026")); }},
        {"bracket", [&] { book.addSheet(QStringLiteral("[Pedidos]")); }},
        {"apostrophe", [&] { book.addSheet(QStringLiteral("'Pedidos")); }},
        {"same name other case", [&] { book.addSheet(QStringLiteral("PEDIDOS_XLS")); }},
        {"negative row", [&] { sheet.setText(-1, 0, QStringLiteral("x")); }},
        {"column past the last", [&] { sheet.setNumber(0, workbook::maxColunas, 1); }},
        {"not a number", [&] { sheet.setNumber(0, 0, nan); }},
        {"date before 1900", [&] { sheet.setDate(0, 0, QDate(1899, 12, 31)); }},
        {"invalid date", [&] { sheet.setDate(0, 0, QDate()); }},
        {"too wide", [&] { sheet.setColumnWidth(0, 256); }},
        {"negative width", [&] { sheet.setColumnWidth(0, -1); }},
        {"text too long", [&] { sheet.setText(0, 0, QString(workbook::maxTamanhoTexto + 1, u'a')); }},
    };
    for (const auto& [what, action] : cases)
        EXPECT_THROW(action(), std::invalid_argument) << what;
    // Still the one sheet from the start and no rows: a refused call must change nothing.
    EXPECT_EQ(book.sheets().size(), 1u);
    EXPECT_EQ(sheet.rowCount(), 0);
    // The other side of two limits: a name of 31 characters and a text of exactly the maximum
    // length must be accepted, where one character more was refused above.
    book.addSheet(QString(31, u'x')).setText(0, 0, QString(workbook::maxTamanhoTexto, u'a'));
    EXPECT_EQ(book.sheets().size(), 2u);
}

} // namespace
