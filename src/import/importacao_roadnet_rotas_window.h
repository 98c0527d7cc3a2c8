#pragma once

#include "import/importacao_roadnet.h"
#include "import/importacao_rotas_window.h"

#include <QVariant>

namespace db {
class Database;
}
class Progress;

// The Roadnet importer: runs the import while hidden and is shown only to list what was refused.
class TF_ImportacaoRoadnetRotas : public TF_ImportacaoRotas {
    Q_OBJECT
public:
    // `fretePadrao`: FRETE_PADRAO of the console's sales parameters row.
    TF_ImportacaoRoadnetRotas(db::Database& database, Progress& progress, const QVariant& fretePadrao,
                              QWidget* parent = nullptr);

    // The new return's id, 0 (refused orders, now listed here) or -1 (failed, already told).
    double processaRetorno(const QString& caminho, int codigo_empresa);

    // The toll expense type the console hands every file importer; a Roadnet answer has no tolls.
    QVariant idTipoDespesaPedagio = 0;

    ImportacaoRoadnet& importacao() { return importacao_; }

private:
    ImportacaoRoadnet importacao_;
};
