#pragma once

#include "import/importacao_pathfind.h"
#include "import/importacao_rotas_window.h"

#include <QVariant>

namespace db {
class Database;
}
class Progress;

// The PathFind importer: runs the import while hidden and is shown only to list what was refused.
class TF_ImportacaoPathFindRotas : public TF_ImportacaoRotas {
    Q_OBJECT
public:
    // `fretePadrao`: FRETE_PADRAO of the console's sales parameters row.
    TF_ImportacaoPathFindRotas(db::Database& database, Progress& progress, const QVariant& fretePadrao,
                               QWidget* parent = nullptr);

    // The new return's id, 0 (refused orders, now listed here) or -1 (failed, already told).
    double processaRetorno(const QString& caminho, int codigo_empresa);
    // The same for the trip monitoring detail layout.
    double processaRetorno14_6(const QString& caminho, int codigo_empresa);

    // The toll expense type the console hands every file importer (0 when the parameter is null).
    QVariant idTipoDespesaPedagio = 0;

    ImportacaoPathFind& importacao() { return importacao_; }

private:
    ImportacaoPathFind importacao_;
};
