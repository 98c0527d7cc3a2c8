#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <vector>

// Spreadsheet workbooks written without a spreadsheet program: sheets with column widths and text,
// number and date cells, saved as .xlsx (Office Open XML) or .xls (Excel 97-2003, BIFF8).
namespace workbook {

// Excel's format codes are English: the Portuguese mask "dd/mm/aaaa" is written "dd/mm/yyyy".
inline const QString formatoData = QStringLiteral("dd/mm/yyyy");
inline const QString formatoDataHora = QStringLiteral("dd/mm/yyyy hh:mm:ss");

// The .xls format holds less than .xlsx; saveXls refuses a sheet beyond these.
constexpr int maxLinhasXls = 65536;
constexpr int maxColunasXls = 256;
// Both formats.
constexpr int maxLinhas = 1048576;
constexpr int maxColunas = 16384;
constexpr int maxTamanhoTexto = 32767;
constexpr double maxLarguraColuna = 255;

enum class CellKind : unsigned char { Empty, Text, Number, Date };

struct Cell {
    CellKind kind = CellKind::Empty;
    unsigned short format = 0; // index into Sheet::formats(); 0 is "General"
    double number = 0;         // numbers, and dates as Excel serials (days since 30/12/1899)
    QString text;
};

class Sheet {
public:
    explicit Sheet(const QString& name);
    const QString& name() const { return name_; }

    // Rows and columns count from 0: cell A1 is (0, 0). Invalid arguments throw std::invalid_argument.
    void setColumnWidth(int column, double characters);
    void setText(int row, int column, const QString& text); // an empty text leaves the cell empty
    void setNumber(int row, int column, double value, const QString& format = {});
    void setDate(int row, int column, const QDate& date, const QString& format = formatoData);
    void setDateTime(int row, int column, const QDateTime& dateTime, const QString& format = formatoDataHora);
    void clear(int row, int column);

    // What the writers read: rows()[row][column], cells past a row's end are empty.
    const std::map<int, double>& columnWidths() const { return widths_; }
    const std::vector<std::vector<Cell>>& rows() const { return rows_; }
    const QStringList& formats() const { return formats_; } // formats()[0] is empty: "General"
    // Highest used row and column + 1 (0 for a sheet without cells).
    int rowCount() const;
    int columnCount() const;

private:
    Cell& cellAt(int row, int column);
    unsigned short formatIndex(const QString& format);

    QString name_;
    std::map<int, double> widths_;
    std::vector<std::vector<Cell>> rows_;
    QStringList formats_{QString()};
};

class Workbook {
public:
    // Names follow Excel's rules (1 to 31 characters, none of : \ / ? * [ ], unique ignoring case);
    // others throw std::invalid_argument. The reference stays valid while the workbook lives.
    Sheet& addSheet(const QString& name);
    const std::deque<Sheet>& sheets() const { return sheets_; }

    // By the extension, in any case: .xls or .xlsx; any other throws
    // std::runtime_error("Extensão de arquivo não suportada!"). An existing file is replaced.
    // A file that cannot be written, or content its format cannot hold, throws std::runtime_error
    // and leaves the path as it was (both writers write aside and rename at the end).
    void save(const QString& path) const;
    void saveXls(const QString& path) const;
    void saveXlsx(const QString& path) const;

private:
    std::deque<Sheet> sheets_;
};

// Excel's date serial (1900 date system) of a local date and time; std::invalid_argument before 1900.
double serialExcel(const QDateTime& dateTime);
double serialExcel(const QDate& date, const QTime& time = QTime(0, 0));

} // namespace workbook
