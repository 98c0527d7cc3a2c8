/*
 * Maps lower-cased parameter names to values, so Id and ID share one entry and a later set
 * replaces the earlier value. value gives an invalid QVariant for an absent name; contains tells
 * that apart from a stored one.
 */
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace db {

// Values of a statement's ":name" parameters; names match case-insensitively.
class Params {
public:
    Params() = default;
    Params(std::initializer_list<std::pair<QString, QVariant>> values) {
        for (const auto& [name, value] : values)
            set(name, value);
    }

    Params& set(const QString& name, const QVariant& value) {
        values_.insert(name.toLower(), value);
        return *this;
    }
    bool contains(const QString& name) const { return values_.contains(name.toLower()); }
    QVariant value(const QString& name) const { return values_.value(name.toLower()); }

private:
    QHash<QString, QVariant> values_;
};

} // namespace db
