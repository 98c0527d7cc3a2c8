#include "servico_simulado.h"
#include "visilog_simulado.h"

// Each service adds one line here.
std::vector<ServicoSimulado> servicosSimulados() {
    return {
        visilogSimulado(),
    };
}
