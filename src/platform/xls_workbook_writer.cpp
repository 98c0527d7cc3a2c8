// Excel 97-2003 (.xls): a BIFF8 record stream named "Workbook" inside an OLE2 compound document.
#include "platform/workbook.h"

#include <QFile>
#include <QHash>

#include <cmath>
#include <cstring>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <stdexcept>

namespace workbook {

namespace {

enum Record : quint16 {
    EofRecord = 0x000A,
    Date1904 = 0x0022,
    Continue = 0x003C,
    Window1 = 0x003D,
    CodePage = 0x0042,
    DefColWidth = 0x0055,
    ColInfo = 0x007D,
    BoundSheet8 = 0x0085,
    Font = 0x0031,
    XfRecord = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    ExtSst = 0x00FF,
    Dimensions = 0x0200,
    NumberRecord = 0x0203,
    Window2 = 0x023E,
    Style = 0x0293,
    Bof = 0x0809,
    Format = 0x041E,
};

constexpr int maxRecordData = 8224;
constexpr int firstCustomFormat = 164;
// Excel expects 15 style XFs and the default cell XF before any other.
constexpr int defaultCellXf = 15;

class Stream {
public:
    QByteArray bytes;

    qsizetype size() const { return bytes.size(); }
    void u8(quint8 v) { bytes.append(char(v)); }
    void u16(quint16 v) {
        u8(quint8(v));
        u8(quint8(v >> 8));
    }
    void u32(quint32 v) {
        u16(quint16(v));
        u16(quint16(v >> 16));
    }
    void f64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(quint32(bits));
        u32(quint32(bits >> 32));
    }
    void header(quint16 id, int length) {
        u16(id);
        u16(quint16(length));
    }
    void put32(qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(quint8(v >> (8 * i)));
    }
    // BIFF8 strings are UTF-16; text whose characters all fit in a byte may drop the high bytes.
    void chars(const QString& text, bool wide, qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t ch = text[i].unicode();
            if (wide)
                u16(ch);
            else
                u8(quint8(ch));
        }
    }
};

bool needsWide(const QString& text) {
    for (QChar ch : text)
        if (ch.unicode() > 0xFF)
            return true;
    return false;
}

int charsLength(const QString& text) {
    return int(text.size()) * (needsWide(text) ? 2 : 1);
}

void shortString(Stream& s, const QString& text) {
    const bool wide = needsWide(text);
    s.u8(quint8(text.size()));
    s.u8(wide ? 1 : 0);
    s.chars(text, wide, 0, text.size());
}

void bof(Stream& s, quint16 type) {
    s.header(Bof, 16);
    s.u16(0x0600); // BIFF8
    s.u16(type);
    s.u16(0x0DBB); // build and year of the Excel 97 file format
    s.u16(0x07CC);
    s.u32(0);
    s.u32(0x06); // lowest version that can read the file: BIFF8
}

void eof(Stream& s) {
    s.header(EofRecord, 0);
}

void font(Stream& s) {
    const QString name = QStringLiteral("Arial");
    s.header(Font, 16 + charsLength(name));
    s.u16(200); // 10 points, in twentieths
    s.u16(0);
    s.u16(0x7FFF); // automatic colour
    s.u16(400);    // normal weight
    s.u16(0);
    s.u8(0);
    s.u8(0);
    s.u8(0);
    s.u8(0);
    shortString(s, name);
}

void format(Stream& s, int index, const QString& code) {
    s.header(Format, 2 + 3 + charsLength(code));
    s.u16(quint16(index));
    const bool wide = needsWide(code);
    s.u16(quint16(code.size()));
    s.u8(wide ? 1 : 0);
    s.chars(code, wide, 0, code.size());
}

void xf(Stream& s, bool style, int formatIndex) {
    s.header(XfRecord, 20);
    s.u16(0); // font 0
    s.u16(quint16(formatIndex));
    s.u16(style ? 0xFFF5 : 0x0001); // locked; a style XF has the style bit and no parent
    s.u8(0x20);                     // bottom aligned
    s.u8(0);
    s.u8(0);
    // Which attributes differ from the parent style: the number format, for formatted cells.
    s.u8(style ? 0xF4 : (formatIndex != 0 ? 0x04 : 0));
    s.u32(0);      // no borders
    s.u32(0);      // no pattern
    s.u16(0x20C0); // automatic pattern colours (64 and 65)
}

struct Bucket {
    quint32 streamPos;
    quint16 recordOffset;
};

// The shared strings, continued in CONTINUE records: a string never splits inside its header
// nor inside a character, and each continued part starts again with its width flag.
std::vector<Bucket> sst(Stream& s, const QStringList& strings, quint32 total, int perBucket) {
    std::vector<Bucket> buckets;
    Stream rec;
    quint16 id = Sst;
    auto flush = [&] {
        s.header(id, int(rec.size()));
        s.bytes.append(rec.bytes);
        rec.bytes.clear();
        id = Continue;
    };
    rec.u32(total);
    rec.u32(quint32(strings.size()));
    for (qsizetype i = 0; i < strings.size(); ++i) {
        const QString& text = strings[i];
        const bool wide = needsWide(text);
        const int charSize = wide ? 2 : 1;
        if (rec.size() + 3 + charSize > maxRecordData)
            flush();
        if (i % perBucket == 0)
            buckets.push_back({quint32(s.size() + 4 + rec.size()), quint16(4 + rec.size())});
        rec.u16(quint16(text.size()));
        rec.u8(wide ? 1 : 0);
        qsizetype done = 0;
        for (;;) {
            const qsizetype n =
                std::min<qsizetype>((maxRecordData - rec.size()) / charSize, text.size() - done);
            rec.chars(text, wide, done, n);
            done += n;
            if (done == text.size())
                break;
            flush();
            rec.u8(wide ? 1 : 0);
        }
    }
    flush();
    return buckets;
}

void extSst(Stream& s, const std::vector<Bucket>& buckets, int perBucket) {
    s.header(ExtSst, 2 + 8 * int(buckets.size()));
    s.u16(quint16(perBucket));
    for (const Bucket& b : buckets) {
        s.u32(b.streamPos);
        s.u16(b.recordOffset);
        s.u16(0);
    }
}

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw std::runtime_error(
        QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, reason).toStdString());
}

// Column width as Excel stores it: characters of the widest digit plus the cell padding, counted
// in pixels of a 7-pixel digit, in 1/256 of a digit.
quint16 storedWidth(double characters) {
    const double pixels = characters < 1 ? std::round(characters * 12) : std::round(characters * 7) + 5;
    return quint16(std::min(65535.0, std::floor(pixels / 7 * 256)));
}

void sheetStream(Stream& s, const Sheet& sheet, bool first, const std::vector<int>& xfOfFormat,
                 const QHash<QString, quint32>& stringIndex) {
    bof(s, 0x0010);
    s.header(DefColWidth, 2);
    s.u16(8);
    for (const auto& [column, characters] : sheet.columnWidths()) {
        s.header(ColInfo, 12);
        s.u16(quint16(column));
        s.u16(quint16(column));
        s.u16(storedWidth(characters));
        s.u16(defaultCellXf);
        s.u16(0);
        s.u16(0);
    }

    const auto& rows = sheet.rows();
    int firstRow = -1;
    int firstColumn = maxColunasXls;
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[r].size()); ++c)
            if (rows[r][c].kind != CellKind::Empty) {
                if (firstRow < 0)
                    firstRow = r;
                firstColumn = std::min(firstColumn, c);
            }
    s.header(Dimensions, 14);
    s.u32(quint32(std::max(firstRow, 0)));
    s.u32(quint32(sheet.rowCount()));
    s.u16(quint16(firstRow < 0 ? 0 : firstColumn));
    s.u16(quint16(sheet.columnCount()));
    s.u16(0);

    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[r].size()); ++c) {
            const Cell& cell = rows[r][c];
            if (cell.kind == CellKind::Empty)
                continue;
            const quint16 ixfe = quint16(xfOfFormat[cell.format]);
            if (cell.kind == CellKind::Text) {
                s.header(LabelSst, 10);
                s.u16(quint16(r));
                s.u16(quint16(c));
                s.u16(ixfe);
                s.u32(stringIndex.value(cell.text));
            } else {
                s.header(NumberRecord, 14);
                s.u16(quint16(r));
                s.u16(quint16(c));
                s.u16(ixfe);
                s.f64(cell.number);
            }
        }

    s.header(Window2, 18);
    s.u16(first ? 0x06B6 : 0x00B6); // grid, headers, zeros, outline; the first sheet is the selected one
    s.u16(0);
    s.u16(0);
    s.u16(64); // automatic grid colour
    s.u16(0);
    s.u16(0);
    s.u16(0);
    s.u32(0);
    eof(s);
}

QByteArray workbookStream(const std::deque<Sheet>& sheets) {
    // One workbook-wide list of number formats and of strings; each sheet maps onto them.
    QStringList formats;
    std::vector<std::vector<int>> xfOfFormat;
    QStringList strings;
    QHash<QString, quint32> stringIndex;
    quint32 textCells = 0;
    for (const Sheet& sheet : sheets) {
        std::vector<int> xfs;
        for (const QString& code : sheet.formats()) {
            if (code.isEmpty()) {
                xfs.push_back(defaultCellXf);
                continue;
            }
            qsizetype k = formats.indexOf(code);
            if (k < 0) {
                formats.append(code);
                k = formats.size() - 1;
            }
            xfs.push_back(defaultCellXf + 1 + int(k));
        }
        xfOfFormat.push_back(std::move(xfs));
        for (const auto& row : sheet.rows())
            for (const Cell& cell : row)
                if (cell.kind == CellKind::Text) {
                    ++textCells;
                    if (!stringIndex.contains(cell.text)) {
                        stringIndex.insert(cell.text, quint32(strings.size()));
                        strings.append(cell.text);
                    }
                }
    }

    Stream s;
    bof(s, 0x0005);
    s.header(CodePage, 2);
    s.u16(1200); // UTF-16
    s.header(Window1, 18);
    s.u16(0);
    s.u16(0);
    s.u16(0x4000);
    s.u16(0x2000);
    s.u16(0x0038); // scroll bars and sheet tabs shown
    s.u16(0);
    s.u16(0);
    s.u16(1);
    s.u16(600); // tab bar width, in thousandths
    s.header(Date1904, 2);
    s.u16(0);
    for (int i = 0; i < 4; ++i)
        font(s);
    for (int k = 0; k < formats.size(); ++k)
        format(s, firstCustomFormat + k, formats[k]);
    for (int i = 0; i < defaultCellXf; ++i)
        xf(s, true, 0);
    xf(s, false, 0);
    for (int k = 0; k < formats.size(); ++k)
        xf(s, false, firstCustomFormat + k);
    s.header(Style, 4); // the built-in "Normal" style on XF 0
    s.u16(0x8000);
    s.u8(0);
    s.u8(0xFF);

    std::vector<qsizetype> sheetOffsetAt;
    for (const Sheet& sheet : sheets) {
        s.header(BoundSheet8, 4 + 2 + 2 + charsLength(sheet.name()));
        sheetOffsetAt.push_back(s.size());
        s.u32(0); // the sheet's BOF position, filled in below
        s.u8(0);  // visible
        s.u8(0);  // worksheet
        shortString(s, sheet.name());
    }
    const int perBucket = std::max(8, int(strings.size() + 127) / 128);
    extSst(s, sst(s, strings, textCells, perBucket), perBucket);
    eof(s);

    for (std::size_t i = 0; i < sheets.size(); ++i) {
        s.put32(sheetOffsetAt[i], quint32(s.size()));
        sheetStream(s, sheets[i], i == 0, xfOfFormat[i], stringIndex);
    }
    return s.bytes;
}

} // namespace

void Workbook::saveXls(const QString& path) const {
    if (sheets_.empty())
        fail(path, QStringLiteral("a pasta de trabalho não tem nenhuma planilha"));
    for (const Sheet& sheet : sheets_) {
        if (sheet.rowCount() > maxLinhasXls)
            fail(path, QStringLiteral("a planilha %1 tem %2 linhas e o formato .xls aceita no máximo %3")
                           .arg(sheet.name())
                           .arg(sheet.rowCount())
                           .arg(maxLinhasXls));
        if (sheet.columnCount() > maxColunasXls ||
            (!sheet.columnWidths().empty() && sheet.columnWidths().rbegin()->first >= maxColunasXls))
            fail(path, QStringLiteral("a planilha %1 passa da coluna %2, o limite do formato .xls")
                           .arg(sheet.name())
                           .arg(maxColunasXls));
    }
    const QByteArray stream = workbookStream(sheets_);

    // The stdio sink writes to a temporary file and renames it over the path only when closed.
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!sink) {
        const QString reason = QString::fromUtf8(error->message);
        g_error_free(error);
        fail(path, reason);
    }
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok =
        child && gsf_output_write(child, stream.size(), reinterpret_cast<const guint8*>(stream.constData()));
    QString reason;
    if (child) {
        ok = gsf_output_close(child) && ok;
        if (!ok && gsf_output_error(child))
            reason = QString::fromUtf8(gsf_output_error(child)->message);
        g_object_unref(child);
    }
    if (!ok) // an erred sink drops its temporary file and leaves the path alone
        gsf_output_set_error(sink, 0, "%s", "gravação interrompida");
    const bool closed = gsf_output_close(GSF_OUTPUT(ole));
    if (ok && !closed) {
        const GError* e = gsf_output_error(sink) ? gsf_output_error(sink) : gsf_output_error(GSF_OUTPUT(ole));
        if (e)
            reason = QString::fromUtf8(e->message);
    }
    g_object_unref(ole);
    g_object_unref(sink);
    if (!ok || !closed)
        fail(path, reason.isEmpty() ? QStringLiteral("erro de gravação") : reason);
}

} // namespace workbook
