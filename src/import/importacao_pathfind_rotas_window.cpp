/*
 * Runs a PathFind import through its own importer and hands the refusals to the base window to be
 * listed. Both entries take the same steps and differ only in the detail layout.
 */
#include "import/importacao_pathfind_rotas_window.h"

TF_ImportacaoPathFindRotas::TF_ImportacaoPathFindRotas(db::Database& database, Progress& progress,
                                                       const QVariant& fretePadrao, QWidget* parent)
    : TF_ImportacaoRotas(parent), importacao_(database, progress, fretePadrao) {
    setObjectName(QStringLiteral("F_ImportacaoPathFindRotas"));
    setWindowTitle(QStringLiteral("Importação Pathfind Inconsistências"));
    resize(775, 458);
    setLimiteMensagem(250);
}

double TF_ImportacaoPathFindRotas::processaRetorno(const QString& caminho, int codigo_empresa) {
    // Copied at each run, because the public field can be set after construction and the importer
    // reads only its own.
    importacao_.idTipoDespesaPedagio = idTipoDespesaPedagio;
    const double resultado = importacao_.processaRetorno(caminho, codigo_empresa);
    // Comes after the run that fills the list, and whatever the result was.
    mostraInconsistencias(importacao_.inconsistencias());
    return resultado;
}

double TF_ImportacaoPathFindRotas::processaRetorno14_6(const QString& caminho, int codigo_empresa) {
    importacao_.idTipoDespesaPedagio = idTipoDespesaPedagio;
    const double resultado = importacao_.processaRetorno14_6(caminho, codigo_empresa);
    mostraInconsistencias(importacao_.inconsistencias());
    return resultado;
}
