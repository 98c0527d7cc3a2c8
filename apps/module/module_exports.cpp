// The three entry points the host calls, in this order: DBSync, the console (as often as the user
// opens it), LibExit.
#include "module/module_lifecycle.h"

#define ROT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Load time: the host has its QApplication before it loads us.
[[gnu::constructor]] void loadModule() {
    modulo::carrega();
}
} // namespace

ROT_EXPORT void DBSync(void* /*unused*/, pg_conn* handle, void* /*unused*/) {
    modulo::DBSync(handle);
}

ROT_EXPORT void Ex_F_IntegracaoPedidosRoteirizacao(void* /*unused*/, unsigned char modal) {
    modulo::abreConsole((modal & 0xFF) != 0);
}

ROT_EXPORT void LibExit() {
    modulo::LibExit();
}
