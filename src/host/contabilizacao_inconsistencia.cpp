/*
 * Records an accounting inconsistency, shows the resulting list in a modal window when it has
 * rows, and then clears the records. The window lives inside the try block, so it is already
 * destroyed when the cleanup runs, on the normal path and after an exception alike.
 */
#include "host/contabilizacao_inconsistencia.h"

#include "host/processar_contabilizacao_inconsistencia_window.h"
#include "platform/database.h"
#include "platform/user_interaction.h"

#include <memory>

void processaInconsistenciaContabil(db::Database& database) {
    // One round trip each; several statements in one call run as one implicit transaction.
    database.executeScript(
        QStringLiteral("CALL NORAX_FIS.PKG_INCONSISTENCIA_CONTABIL_grava_inconsistencia();"));
    auto limpa = [&database] {
        database.executeScript(
            QStringLiteral("CALL NORAX_FIS.PKG_INCONSISTENCIA_CONTABIL_zera_inconsistencia();") +
            QStringLiteral("DELETE FROM NORAX_FIS.INCONSISTENCIA_CONTABILIZACAO;"));
    };
    try {
        auto window = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(database);
        window->abreInconsistencias();
        if (window->temInconsistencias())
            userInteraction().showModal(window.get());
    } catch (...) {
        limpa();
        // The caller still gets the original failure once the cleanup has succeeded.
        throw;
    }
    limpa();
}
