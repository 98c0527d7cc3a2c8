#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The value a login answer gives under its token key, trimmed: a string as it reads, another value
// as written; nothing when the answer is no JSON object or the key is missing or null.
struct ValorToken {
    QString valor;
    bool texto = false; // it was a string: only then is it a token
};
std::optional<ValorToken> valorToken(const QByteArray& corpo, const QString& chave);
