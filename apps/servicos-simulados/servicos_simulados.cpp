#include "servico_simulado.h"

#include "nfe_manager_simulado.h"
#include "pathfind_simulado.h"
#include "ravex_simulado.h"
#include "trafegus_simulado.h"
#include "visilog_simulado.h"

// Each service adds one line here.
std::vector<ServicoSimulado> servicosSimulados() {
    return {
        // clang-format off
        nfeManagerSimulado(),
        ravexSimulado(),
        visilogSimulado(),
        trafegusSimulado(),
        pathfindSimulado(),
        // clang-format on
    };
}
