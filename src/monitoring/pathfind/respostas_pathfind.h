#pragma once

#include <QString>

// What the Pathfind trip release reads from the service's answers.
namespace pathfind {

// The "status" of an answer: a string trimmed, another value as written; empty when the answer is
// no object or has none.
QString statusDaResposta(const QString& texto);

} // namespace pathfind
