/*
 * Passes a Visilog answer to the window's own importer and lists what it refused in the inherited
 * grid.
 */
#include "import/importacao_visilog_rotas_window.h"

TF_ImportacaoVisilogRotas::TF_ImportacaoVisilogRotas(db::Database& database, Progress& progress,
                                                     const QVariant& fretePadrao, QWidget* parent)
    : TF_ImportacaoRotas(parent), importacao_(database, progress, fretePadrao) {
    setObjectName(QStringLiteral("F_ImportacaoVisilogRotas"));
    setWindowTitle(QStringLiteral("Importação de Rotas Visilog"));
    resize(860, 490);
}

double TF_ImportacaoVisilogRotas::processaRetorno(const QString& arquivoJSon, int codigo_empresa) {
    const double resultado = importacao_.processaRetorno(arquivoJSon, codigo_empresa);
    // Shows the list as the importer left it, even when empty. This window sets no text limit, so
    // reasons appear whole.
    mostraInconsistencias(importacao_.inconsistencias());
    return resultado;
}
