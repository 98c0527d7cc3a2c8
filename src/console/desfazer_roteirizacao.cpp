/*
 * Asks about, runs and reports the undo of one imported return. The database routine does the
 * work, but the result is decided by the reopened list: a return that is still there was not
 * undone, whatever the call reported. The row of the return is read before the question to name it
 * and, if needed, once more afterwards to see whether a reason was written.
 */
#include "console/desfazer_roteirizacao.h"

#include "platform/format_settings.h"
#include "platform/user_interaction.h"

#include <optional>

const QString DesfazerRoteirizacao::qryDesfazerRoteirizador =
    QStringLiteral("CALL norax_ven.pkg_romaneio_desfazer_roteirizados(p_id_retorno_roteirizador => "
                   ":p_id_retorno_roteirizador)");

db::Result DesfazerRoteirizacao::leRetorno(double idRetorno) {
    return database_.query(QStringLiteral("SELECT r.data_importacao, r.nome_arquivo, r.inconsistencias\n"
                                          "  FROM norax_ven.retorno_roteirizador r\n"
                                          " WHERE r.id_retorno_roteirizador = :id_retorno_roteirizador"),
                           {{QStringLiteral("id_retorno_roteirizador"), idRetorno}});
}

// The return is named, so that the user sees which one goes before saying Yes; one line, as the
// command line prints it.
QString DesfazerRoteirizacao::pergunta(double idRetorno) {
    // The number travels as a double; the cast prints 57 rather than a form with decimals or an
    // exponent.
    QString retorno = QStringLiteral("retorno %1").arg(qlonglong(idRetorno));
    const db::Result linha = leRetorno(idRetorno);
    // If the row is already gone, the question still names the return by its number alone.
    if (!linha.isEmpty()) {
        const QVariant data = linha.value(0, QStringLiteral("DATA_IMPORTACAO"));
        const QString nome = linha.value(0, QStringLiteral("NOME_ARQUIVO")).toString();
        if (!data.isNull())
            retorno += QStringLiteral(", importado em ") + formato::dataHora(data.toDateTime());
        retorno +=
            nome.isEmpty() ? QStringLiteral(", sem arquivo") : QStringLiteral(", arquivo \"%1\"").arg(nome);
    }
    return QStringLiteral("Deseja desfazer a rota importada pelo sistema (%1)?").arg(retorno);
}

DesfazerRoteirizacao::Resultado DesfazerRoteirizacao::desfaz(double idRetorno, int layoutExportacaoDados) {
    if (!userInteraction().confirm(titulo_, pergunta(idRetorno)))
        return Resultado::Cancelado;

    if (layoutExportacaoDados == 4) {
        // The reason is this message; the return's inconsistencies have nothing to point at.
        mostraInformacao(QStringLiteral("Processo desfazer rota Ravex não permitido."));
        // Called for its effect of reopening the list; the answer does not matter because nothing
        // was executed.
        aindaListado_(idRetorno);
        return Resultado::NaoDesfeito;
    }

    // The routine's failure is told with the server's own text; inside an open transaction it must
    // not take the rest of the transaction down with it.
    QString erro;
    // A savepoint exists only within a transaction, so outside one this stays empty and the call
    // stands alone.
    std::optional<db::Savepoint> ponto;
    if (database_.inTransaction())
        ponto.emplace(database_);
    try {
        database_.execute(qryDesfazerRoteirizador,
                          {{QStringLiteral("p_id_retorno_roteirizador"), idRetorno}});
        if (ponto)
            ponto->release();
    } catch (const db::DatabaseError& falha) {
        // Takes back only what the routine did and leaves the transaction usable for the queries
        // that follow. Errors of other types are not caught here and reach the caller.
        if (ponto)
            ponto->rollback();
        erro = falha.text().trimmed();
    }

    const bool listado = aindaListado_(idRetorno);
    QString mensagem = QStringLiteral("Processo desfazer rota concluído.");
    // An error counts only while the return is still listed; if it is gone, the success text is
    // shown even though the call failed.
    if (listado && !erro.isEmpty()) {
        mensagem = QStringLiteral("A rota não pode ser desfeita:\n") + erro;
    } else if (listado) {
        // Read again because the routine may just have written the reason.
        const db::Result retorno = leRetorno(idRetorno);
        const bool temMotivo =
            !retorno.isEmpty() && !retorno.value(0, QStringLiteral("INCONSISTENCIAS")).toString().isEmpty();
        mensagem = temMotivo ? QStringLiteral("A rota não pode ser desfeita, verifique o motivo no campo "
                                              "inconsistências.")
                             : QStringLiteral("A rota não pode ser desfeita.");
    }
    userInteraction().message(UserInteraction::Kind::Information, titulo_, mensagem);
    return listado ? Resultado::NaoDesfeito : Resultado::Desfeito;
}
