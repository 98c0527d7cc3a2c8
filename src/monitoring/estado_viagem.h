#pragma once

#include "monitoring/trava_sessao.h"

#include <optional>

class MonitoramentoViagens;

// The trip state of the window's load at its monitoring service (status_monitoramento), shared by
// the Trafegus and Pathfind load actions, and the hold every service's load actions take on the load.
namespace estado_viagem {

// Trafegus: a trip insertion went out and no answer said whether the trip was created (time-out,
// server error). The next send looks the trip up, or asks, before inserting it again.
constexpr int insercaoSemResposta = 4;

// The load's status_monitoramento, null read as 0.
int status(MonitoramentoViagens& m);
// One statement: the load's status_monitoramento.
void grava(MonitoramentoViagens& m, int status);
// Holds the load while its trip is sent, resolved or cancelled, so two users never move it at once.
// False (with a red line and vErro) when another session holds it.
bool trava(MonitoramentoViagens& m, std::optional<TravaSessao>& trava,
           TravaSessao::Tipo tipo = TravaSessao::ViagemMonitoramento);

} // namespace estado_viagem
