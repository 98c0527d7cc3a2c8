#pragma once

#include "import/importacao_rotas_window.h"
#include "import/importacao_visilog.h"

#include <QVariant>

namespace db {
class Database;
}
class Progress;

// The Visilog importer: runs the import while hidden and is shown only to list what was refused.
class TF_ImportacaoVisilogRotas : public TF_ImportacaoRotas {
    Q_OBJECT
public:
    // `fretePadrao`: FRETE_PADRAO of the console's sales parameters row.
    TF_ImportacaoVisilogRotas(db::Database& database, Progress& progress, const QVariant& fretePadrao,
                              QWidget* parent = nullptr);

    // The new return's id, 0 (refused orders or routes, stored and now listed here; what passed is
    // kept) or -1 (failed, already told, nothing stored).
    double processaRetorno(const QString& arquivoJSon, int codigo_empresa);

    ImportacaoVisilog& importacao() { return importacao_; }

private:
    ImportacaoVisilog importacao_;
};
