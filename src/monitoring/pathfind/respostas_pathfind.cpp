#include "monitoring/pathfind/respostas_pathfind.h"

#include "monitoring/json_limitado.h"

namespace pathfind {

QString statusDaResposta(const QString& texto) {
    using Json = nlohmann::ordered_json;
    // Nested past the limit: no status, as for a text that is not JSON.
    const Json lido = leJsonLimitado(texto.toUtf8());
    if (!lido.is_object() || !lido.contains("status"))
        return {};
    const Json& status = lido["status"];
    return status.is_string() ? QString::fromStdString(status.get<std::string>()).trimmed()
                              : QString::fromStdString(status.dump());
}

} // namespace pathfind
