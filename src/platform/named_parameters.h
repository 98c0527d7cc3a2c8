#pragma once

#include <QString>
#include <QStringList>

namespace db {

// SQL with ":name" parameters rewritten to "$n". Every occurrence of a name takes the same number;
// "::casts", string literals, quoted identifiers and comments are left alone. Names match
// case-insensitively, as the host's SQL texts spell them in any case.
struct NamedSql {
    QString sql;
    QStringList names; // lower-case, in order of their number
};

NamedSql translateNamedParameters(const QString& sql);

} // namespace db
