#pragma once

#include <QString>

class DataGrid;
namespace workbook {
class Workbook;
}

// Export of a grid to a spreadsheet file.

// The save dialog "Exportar dados do grid" (Excel XLSX / Excel XLS); a name typed without an
// extension gets ".xlsx"; an existing file asks "Arquivo já existe. Deseja substituí-lo?" (No:
// empty). Empty when cancelled.
QString EscolheArquivoExportacao();

// Asks for a file and writes the grid to it: ".xls" (any case) as Excel 97-2003, ".xlsx" as Open
// XML; any other extension throws std::runtime_error("Extensão de arquivo não suportada!") and
// writes nothing. Success shows "Exportação do grid concluída.".
void ExportaGridExcel(DataGrid& grid);

// What the export writes, with no dialog: one sheet named after the file, the visible columns in
// their order with their captions as the first row, then every row the grid shows in display order
// (sorted; rows the user filtered out are left out, as the grid pack exported what its view held;
// groups expanded, each group row as a text line). Cells keep their types: numbers as numbers with
// the column's display mask as number format, dates as dates "dd/mm/yyyy" (with the time when the
// value has one), tick columns as 1/0, text as text. Column widths follow the grid's.
workbook::Workbook pastaDoGrid(const DataGrid& grid, const QString& nomePlanilha);
void exportaGridArquivo(const DataGrid& grid, const QString& arquivo);

// A VCL dialog filter ("Texto (*.txt)|*.TXT|...") in Qt's form ("Texto (*.txt);;...").
QString filtroQt(const QString& filtroVcl);
