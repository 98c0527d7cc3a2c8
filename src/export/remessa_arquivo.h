#pragma once

#include "export/remessa_consultas.h"
#include "platform/database.h"
#include "platform/progress.h"

#include <QString>
#include <QVariant>
#include <functional>

// What the five remittance writers share: run the query, name and create the file, write one line
// per row while the progress shows it, report a failure without letting it escape.
struct ArquivoRemessa {
    QString nomeBase;        // "REMESSA_CLIENTE", ...
    QString mensagemErro;    // followed by the error's text
    QString mensagemSucesso; // empty: none
    bool escondeProgresso;   // the panel is hidden after the last row
};

// Returns the path chosen, empty when the failure came before the name.
QString gravaArquivoRemessa(db::Database& database, Progress& progresso, const QString& diretorio,
                            const ConsultaRemessa& consulta, const ArquivoRemessa& arquivo,
                            const std::function<QString(const db::Result& linhas, int linha)>& registro);

// A field's value as text: null is empty, whole numbers carry no decimals.
QString textoCampo(const QVariant& valor);
