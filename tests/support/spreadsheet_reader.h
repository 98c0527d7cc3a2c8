#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>

// Reads a workbook back with readers that share no code with the module's writers: libfreexl for
// .xls, unzip and the XML parts for .xlsx. Enough to check what an export wrote: sheet names,
// cell kinds, values and number formats.
namespace planilha {

struct Celula {
    enum Tipo { Texto, Numero, Data } tipo = Texto;
    QString texto;
    double numero = 0;
    QDateTime data;  // dates and date-times
    QString formato; // .xlsx only: the number format code ("" for General)
};

struct Folha {
    QString nome;
    std::map<std::pair<int, int>, Celula> celulas; // (row, column) from 0
    const Celula* celula(int linha, int coluna) const;
    int linhas() const; // highest used row + 1
};

// Throws std::runtime_error when the file cannot be read.
QList<Folha> leXlsx(const QString& caminho);
QList<Folha> leXls(const QString& caminho);

} // namespace planilha
