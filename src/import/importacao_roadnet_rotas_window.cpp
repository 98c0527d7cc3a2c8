/*
 * Passes a Roadnet answer to the window's own importer and loads the refusals it leaves into the
 * inherited grid, handing the result code back unchanged.
 */
#include "import/importacao_roadnet_rotas_window.h"

TF_ImportacaoRoadnetRotas::TF_ImportacaoRoadnetRotas(db::Database& database, Progress& progress,
                                                     const QVariant& fretePadrao, QWidget* parent)
    : TF_ImportacaoRotas(parent), importacao_(database, progress, fretePadrao) {
    setObjectName(QStringLiteral("F_ImportacaoRoadnetRotas"));
    setWindowTitle(QStringLiteral("Importação Roadnet Inconsistências"));
    resize(775, 458);
    setLimiteMensagem(250);
}

double TF_ImportacaoRoadnetRotas::processaRetorno(const QString& caminho, int codigo_empresa) {
    const double resultado = importacao_.processaRetorno(caminho, codigo_empresa);
    // Runs for each returned result, even with an empty list; an exception skips it.
    mostraInconsistencias(importacao_.inconsistencias());
    return resultado;
}
