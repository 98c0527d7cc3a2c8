/*
 * Turns an exported workbook into a list of Folha, each a sparse map from zero-based row and
 * column to a typed Celula. For .xlsx it runs unzip once per XML part and loads shared strings,
 * styles and sheet names first, because the cells refer to the first two by index and the names
 * decide how many sheets are read. For .xls it walks the cell grid that libfreexl reports. Cells
 * without a value get no entry, and a file that cannot be opened ends in a std::runtime_error.
 */
#include "support/spreadsheet_reader.h"

#include <QHash>
#include <QProcess>
#include <QXmlStreamReader>
#include <cmath>
#include <freexl.h>
#include <stdexcept>

namespace planilha {

// Returns null for a cell that was not stored. The pointer leads into the map, so it lasts no
// longer than this Folha.
const Celula* Folha::celula(int linha, int coluna) const {
    const auto it = celulas.find({linha, coluna});
    return it == celulas.end() ? nullptr : &it->second;
}

// Counts up to the last stored cell, not the number of filled rows: a single cell at row index 4
// gives 5, and a sheet with no cells gives 0.
int Folha::linhas() const {
    int n = 0;
    for (const auto& [posicao, celula] : celulas)
        n = std::max(n, posicao.first + 1);
    return n;
}

namespace {

[[noreturn]] void falha(const QString& texto) {
    throw std::runtime_error(texto.toStdString());
}

// Extracts one member of the zip to standard output (-p), so nothing is written to disk. An unzip
// that cannot start or runs past 30 seconds throws in either case; a non-zero exit throws only for
// a required part and otherwise yields an empty array.
QByteArray parte(const QString& caminho, const QString& nome, bool obrigatoria = true) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), caminho, nome});
    if (!unzip.waitForFinished(30000))
        falha(QStringLiteral("unzip não terminou: %1").arg(caminho));
    if (unzip.exitCode() != 0 && obrigatoria)
        falha(QStringLiteral("unzip %1 %2: %3").arg(caminho, nome, QString::fromLocal8Bit(unzip.readAllStandardError())));
    return unzip.exitCode() == 0 ? unzip.readAllStandardOutput() : QByteArray();
}

// "B12" -> (11, 1)
std::pair<int, int> posicao(const QString& referencia) {
    int coluna = 0;
    qsizetype i = 0;
    // Column letters are base 26 digits running from A=1 to Z=26, with no zero. "AA1" gives 1,
    // then 1*26+1 = 27, and the final subtraction makes it column 26, right after Z at 25.
    while (i < referencia.size() && referencia[i].isLetter())
        coluna = coluna * 26 + (referencia[i++].toUpper().unicode() - 'A' + 1);
    return {referencia.mid(i).toInt() - 1, coluna - 1};
}

// Decides from the format code whether a number is shown as a date. Quoted text is dropped first,
// so the d in a literal such as "dia" does not count. A d or y is enough; an m counts only without
// the digit placeholders 0 and #, so mm:ss is a date. The empty code of General is not.
bool ehFormatoData(const QString& codigo) {
    QString semLiterais;
    bool aspas = false;
    for (QChar ch : codigo) {
        if (ch == u'"')
            aspas = !aspas;
        else if (!aspas)
            semLiterais += ch.toLower();
    }
    return semLiterais.contains(u'd') || semLiterais.contains(u'y') ||
           (semLiterais.contains(u'm') && !semLiterais.contains(u'0') && !semLiterais.contains(u'#'));
}

// The whole part of the serial counts days and the fraction is the time of day, rounded to the
// millisecond so that binary fractions do not fall just short. 2.5 gives 2 January 1900 at 12:00.
QDateTime dataDoSerial(double serial) {
    const qint64 dias = qint64(std::floor(serial));
    const qint64 ms = std::llround((serial - double(dias)) * 86400000.0);
    // Spreadsheets count a 29 February 1900 that never existed, as serial 60, so later serials
    // need a base one day earlier. 59 gives 28 February and 61 gives 1 March.
    const QDate data = dias < 61 ? QDate(1899, 12, 31).addDays(dias) : QDate(1899, 12, 30).addDays(dias);
    return QDateTime(data, QTime(0, 0)).addMSecs(ms);
}

} // namespace

QList<Folha> leXlsx(const QString& caminho) {
    // Shared strings.
    QStringList textos;
    {
        // This part is optional, because a workbook may hold no shared strings. The empty array
        // then ends the loop with textos empty.
        QXmlStreamReader xml(parte(caminho, QStringLiteral("xl/sharedStrings.xml"), false));
        QString atual;
        bool dentro = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                atual.clear();
                dentro = true;
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && dentro) {
                // Formatted text is split into several t runs inside one si, so the runs are
                // joined.
                atual += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                // Appended even when empty: cells refer to a string by its position, and skipping
                // one would shift all that follow.
                textos << atual;
                dentro = false;
            }
        }
    }
    // Styles: cell format -> number format code.
    QStringList formatosDasCelulas;
    {
        // Built-in formats are used by id without being listed in the file, so the ones needed are
        // seeded here. An id found neither here nor in a numFmt gives an empty code, and its cells
        // read as plain numbers.
        QHash<int, QString> codigos{{0, QString()}, {14, QStringLiteral("m/d/yyyy")}, {22, QStringLiteral("m/d/yyyy h:mm")}};
        QXmlStreamReader xml(parte(caminho, QStringLiteral("xl/styles.xml")));
        // The xf elements also occur under cellStyleXfs, which has its own numbering. Only those
        // inside cellXfs may be added, since a cell's s attribute is an index into that list.
        bool emCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
                codigos.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                               xml.attributes().value(QLatin1String("formatCode")).toString());
            else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
                emCellXfs = true;
            else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
                emCellXfs = false;
            else if (emCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf"))
                formatosDasCelulas << codigos.value(xml.attributes().value(QLatin1String("numFmtId")).toInt());
        }
    }
    // Sheet names, in order.
    QStringList nomes;
    {
        QXmlStreamReader xml(parte(caminho, QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
                nomes << xml.attributes().value(QLatin1String("name")).toString();
        }
    }
    QList<Folha> folhas;
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        Folha folha;
        folha.nome = nomes[i];
        // Takes the parts to be numbered from 1 in workbook order: the second name goes with
        // sheet2.xml. The relationships part, which could map them otherwise, is not read.
        QXmlStreamReader xml(parte(caminho, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1)));
        std::pair<int, int> onde;
        QString tipo;
        int estilo = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
                // Position, type and style are kept from the c element until its v or t child
                // arrives. A missing s attribute becomes 0, the first cell format.
                onde = posicao(xml.attributes().value(QLatin1String("r")).toString());
                tipo = xml.attributes().value(QLatin1String("t")).toString();
                estilo = xml.attributes().value(QLatin1String("s")).toInt();
            } else if (xml.isStartElement() && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t"))) {
                const QString valor = xml.readElementText();
                Celula celula;
                celula.formato = formatosDasCelulas.value(estilo);
                if (tipo == QLatin1String("s")) {
                    // For type "s" the value is an index into the shared strings, not the text
                    // itself.
                    celula.texto = textos.value(valor.toInt());
                } else if (tipo == QLatin1String("str") || tipo == QLatin1String("inlineStr")) {
                    celula.texto = valor;
                } else {
                    celula.numero = valor.toDouble();
                    // The file stores dates as ordinary numbers, so only the format tells them
                    // apart. A date cell keeps its serial in numero as well.
                    celula.tipo = ehFormatoData(celula.formato) ? Celula::Data : Celula::Numero;
                    if (celula.tipo == Celula::Data)
                        celula.data = dataDoSerial(celula.numero);
                }
                folha.celulas[onde] = celula;
            }
        }
        folhas << folha;
    }
    return folhas;
}

QList<Folha> leXls(const QString& caminho) {
    const void* handle = nullptr;
    const QByteArray nomeArquivo = caminho.toLocal8Bit();
    if (freexl_open(nomeArquivo.constData(), &handle) != FREEXL_OK) {
        freexl_close(handle);
        falha(QStringLiteral("libfreexl não abriu %1").arg(caminho));
    }
    QList<Folha> folhas;
    unsigned int quantas = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &quantas);
    for (unsigned short f = 0; f < quantas; ++f) {
        Folha folha;
        const char* nome = nullptr;
        freexl_get_worksheet_name(handle, f, &nome);
        folha.nome = QString::fromUtf8(nome);
        freexl_select_active_worksheet(handle, f);
        unsigned int linhas = 0;
        unsigned short colunas = 0;
        freexl_worksheet_dimensions(handle, &linhas, &colunas);
        // Visits the whole rectangle of the sheet; cells that cannot be read are passed over.
        for (unsigned int l = 0; l < linhas; ++l)
            for (unsigned short c = 0; c < colunas; ++c) {
                FreeXL_CellValue valor;
                if (freexl_get_cell_value(handle, l, c, &valor) != FREEXL_OK)
                    continue;
                Celula celula;
                switch (valor.type) {
                case FREEXL_CELL_INT:
                    celula.tipo = Celula::Numero;
                    celula.numero = valor.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    celula.tipo = Celula::Numero;
                    celula.numero = valor.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    celula.texto = QString::fromUtf8(valor.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                    celula.tipo = Celula::Data;
                    // The library hands dates over as ISO text, not as a serial, so numero stays 0
                    // for date cells here, unlike in leXlsx.
                    celula.data = QDateTime(QDate::fromString(QString::fromLatin1(valor.value.text_value), Qt::ISODate),
                                            QTime(0, 0));
                    break;
                case FREEXL_CELL_DATETIME:
                    celula.tipo = Celula::Data;
                    celula.data = QDateTime::fromString(QString::fromLatin1(valor.value.text_value),
                                                        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    break;
                default:
                    // Leaves the switch and goes on to the next column, so empty cells and the
                    // types not handled above are not stored.
                    continue;
                }
                folha.celulas[{int(l), int(c)}] = celula;
            }
        folhas << folha;
    }
    freexl_close(handle);
    return folhas;
}

} // namespace planilha
