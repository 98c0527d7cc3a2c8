/*
 * Reads and writes the monitoring status of a load and takes the session lock on it. The functions
 * keep no state of their own: the load and the database connection come from the
 * MonitoramentoViagens passed in.
 */
#include "monitoring/estado_viagem.h"

#include "monitoring/monitoramento_viagens.h"

namespace estado_viagem {

int status(MonitoramentoViagens& m) {
    const db::Result r = m.database().query(
        QStringLiteral(
            "SELECT COALESCE(status_monitoramento, 0) AS status_monitoramento FROM norax_ven.romaneio "
            "WHERE codigo_empresa = :codigo_empresa AND sequencial_romaneio = :sequencial_romaneio"),
        {{QStringLiteral("codigo_empresa"), m.vCodigoEmpresa},
         {QStringLiteral("sequencial_romaneio"), m.vSequencialRomaneio}});
    // A load not found under this company also gives 0, just like a null status.
    return r.isEmpty() ? 0 : r.value(0, QStringLiteral("status_monitoramento")).toInt();
}

void grava(MonitoramentoViagens& m, int status) {
    m.database().execute(
        QStringLiteral("UPDATE norax_ven.romaneio SET status_monitoramento = :status "
                       "WHERE sequencial_romaneio = :sequencial_romaneio"),
        {{QStringLiteral("status"), status}, {QStringLiteral("sequencial_romaneio"), m.vSequencialRomaneio}});
}

bool trava(MonitoramentoViagens& m, std::optional<TravaSessao>& trava, TravaSessao::Tipo tipo) {
    // The optional is filled even when the lock is refused, so a caller must go by the returned
    // value, not by whether the optional holds something.
    trava.emplace(m.database(), tipo, m.vSequencialRomaneio);
    if (trava->obtida())
        return true;
    m.vErro = true;
    m.exibirLog(
        QStringLiteral("Atenção! O romaneio %1 está sendo integrado por outro usuário; tente novamente "
                       "em instantes.")
            .arg(m.numeroRomaneio()),
        CorLog::Vermelho);
    return false;
}

} // namespace estado_viagem
