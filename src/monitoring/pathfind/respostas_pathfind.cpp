#include "monitoring/pathfind/respostas_pathfind.h"

#include <QByteArray>
#include <nlohmann/json.hpp>

namespace pathfind {

QString statusDaResposta(const QString& texto) {
    using Json = nlohmann::ordered_json;
    const QByteArray bytes = texto.toUtf8();
    const Json lido = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!lido.is_object() || !lido.contains("status"))
        return {};
    const Json& status = lido["status"];
    return status.is_string() ? QString::fromStdString(status.get<std::string>()).trimmed()
                              : QString::fromStdString(status.dump());
}

} // namespace pathfind
