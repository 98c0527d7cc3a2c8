#include "alvos.h"
#include "monitoring/pathfind/respostas_pathfind.h"
#include "monitoring/token_resposta.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

// A Pathfind answer to the login (its token) or to the trip release (its status), read as the
// frame and the release read them.
void fuzz::pathfind_respostas(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArray corpo =
        QByteArray::fromRawData(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    if (const std::optional<ValorToken> token = valorToken(corpo, QStringLiteral("token"))) {
        exige(token->valor == token->valor.trimmed(), "token com espaços nas pontas");
        // What is not a string is kept (and masked) as JSON text.
        exige(token->texto ||
                  !nlohmann::json::parse(token->valor.toStdString(), nullptr, false).is_discarded(),
              "token não textual fora de JSON");
    }
    const QString status = pathfind::statusDaResposta(QString::fromUtf8(corpo));
    exige(status == status.trimmed(), "status com espaços nas pontas");
}
