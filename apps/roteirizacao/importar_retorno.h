#pragma once

#include "import/validacao_pedidos.h"
#include "platform/database.h"
#include "platform/progress.h"

#include <QList>
#include <QString>

// "&Processar Retorno" without a window: the company's importer on a return file (PathFind, Roadnet)
// or on the period's routes from the Visilog route service.
struct RetornoImportado {
    enum Situacao {
        Importado,    // `idRetorno` is the new return
        Recusado,     // orders refused: listed in `recusados` (Visilog keeps what passed)
        SemRotas,     // Visilog had no routes in the period
        Falhou,       // the importer told why
        Indisponivel, // the layout has no return import here
        FaltaArquivo, // a file layout without a file, or a file for the service's layout
    };
    Situacao situacao = Falhou;
    double idRetorno = 0;
    QList<Inconsistencia> recusados;
};

// `parametros`: the company's sales parameters row; `arquivo` may be empty; the dates as the console
// shows them (dd/mm/yyyy).
RetornoImportado importaRetorno(db::Database& database, Progress& progresso, const db::Result& parametros,
                                double empresa, const QString& arquivo, const QString& dataInicial,
                                const QString& dataFinal);
