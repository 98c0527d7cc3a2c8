/*
 * Runs one arbitrary text through the JSON field lookup and both masking functions. The lookup may
 * find nothing, but may not invent a value; after masking, neither a known secret nor the value of
 * a secret field may still be readable.
 */
#include "monitoring/campos_json.h"
#include "alvos.h"

#include <QString>
#include <QStringList>

// A monitoring service's answer: every field the Ravex, Trafegus and Pathfind readers look up, and the
// masking of secrets before the answer reaches the integration log.
void fuzz::campos_json(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    static const QStringList chaves{QStringLiteral("id"),         QStringLiteral("data"),
                                    QStringLiteral("success"),    QStringLiteral("codigo"),
                                    QStringLiteral("cod_viagem"), QStringLiteral("status"),
                                    QStringLiteral("token"),      QStringLiteral("access_token"),
                                    QStringLiteral("placa"),      QStringLiteral("message")};
    for (const QString& chave : chaves) {
        const QString valor = getCamposJsonString(texto, chave);
        exige(valor.isEmpty() || !texto.isEmpty(), "valor achado em texto vazio");
    }

    // The slash and the quotes are characters JSON can write escaped; here they stand raw in the
    // text.
    const QString segredo = QStringLiteral("s3gr3do/\"longo\"");
    // Appended to the input so that there is a secret to hide whatever the bytes are, even none.
    const QString mascarado = mascaraSegredos(texto + segredo, {segredo, QStringLiteral("curto")});
    exige(!mascarado.contains(segredo), "segredo visível depois da máscara");

    const QStringList secretos{QStringLiteral("token"), QStringLiteral("access_token"),
                               QStringLiteral("senha"), QStringLiteral("password")};
    const QString semCampos = mascaraCamposSecretos(texto, secretos);
    for (const QString& chave : secretos) {
        const QString valor = getCamposJsonString(semCampos, chave);
        // Read back with the same lookup: empty means no value was found, and anything found must
        // be the mask itself.
        exige(valor.isEmpty() || valor == QStringLiteral("*****"), "campo secreto visível depois da máscara");
    }
}
