#pragma once

#include "export/registros_rastreador.h"
#include "platform/database.h"
#include "platform/progress.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The grid-built remittance of layouts 1 and 2: a record list written as a fixed-width text file
// (PED/CLI + server date and time + ".txt") or as a one-sheet workbook (".xls"), in `diretorio`.
enum class ModoArquivoLista {
    PedidosTexto = 0,
    ClientesTexto = 1,
    PedidosPlanilha = 2,
    ClientesPlanilha = 3
};

// One record: its line (text modes) or its cells (workbook modes: QString text, double number,
// QDateTime date; an empty text, a null value or an invalid date leaves the cell empty).
struct RegistroLista {
    QString linha;
    QVariantList celulas;
};

enum class ResultadoArquivoLista {
    Gravado,  // the file holds every record
    Recusado, // the user kept an existing workbook of the same name: nothing written
    Falhou,   // the user was told why; the export ends
};

struct ArquivoLista {
    ResultadoArquivoLista resultado = ResultadoArquivoLista::Falhou;
    QString nome;    // bare name, when written
    QString caminho; // full path, when written
};

// `colunas`: the headings and widths of the sheet (workbook modes).
ArquivoLista geraArquivoLista(db::Database& database, Progress& progresso, const QString& diretorio,
                              ModoArquivoLista modo, const QList<RegistroLista>& registros,
                              const QList<ColunaPlanilha>& colunas = {});

// "13122026_101500" from the server's 13/12/2026 10:15:00; at exactly midnight the time has no
// text at all ("13122026"), as the workstation writes such a date and time.
QString carimboArquivoLista(const QDateTime& dataHora);
