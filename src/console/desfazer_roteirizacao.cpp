#include "console/desfazer_roteirizacao.h"

#include "platform/user_interaction.h"

#include <optional>

const QString DesfazerRoteirizacao::qryDesfazerRoteirizador =
    QStringLiteral("CALL norax_ven.pkg_romaneio_desfazer_roteirizados(p_id_retorno_roteirizador => "
                   ":p_id_retorno_roteirizador)");

DesfazerRoteirizacao::Resultado DesfazerRoteirizacao::desfaz(double idRetorno, int layoutExportacaoDados) {
    if (!userInteraction().confirm(titulo_, QStringLiteral("Deseja desfazer a rota importada pelo sistema?")))
        return Resultado::Cancelado;

    if (layoutExportacaoDados == 4) {
        mostraInformacao(QStringLiteral("Processo desfazer rota Ravex não permitido."));
    } else {
        // The routine's own failure is judged by the list below, as its refusals are; inside an open
        // transaction it must not take the rest of the transaction down with it.
        std::optional<db::Savepoint> ponto;
        if (database_.inTransaction())
            ponto.emplace(database_);
        try {
            database_.execute(qryDesfazerRoteirizador,
                              {{QStringLiteral("p_id_retorno_roteirizador"), idRetorno}});
            if (ponto)
                ponto->release();
        } catch (const db::DatabaseError&) {
            if (ponto)
                ponto->rollback();
        }
    }

    const bool listado = aindaListado_(idRetorno);
    userInteraction().message(UserInteraction::Kind::Information, titulo_,
                              listado ? QStringLiteral("A rota não pode ser desfeita, verifique o motivo no "
                                                       "campo inconsistências.")
                                      : QStringLiteral("Processo desfazer rota concluído."));
    return listado ? Resultado::NaoDesfeito : Resultado::Desfeito;
}
