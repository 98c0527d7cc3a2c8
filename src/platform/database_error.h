#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A failure reported by the server or the connection. what() is the server's full text
// (severity, SQLSTATE, message, detail), passed on unchanged to the error dialog.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString& text, const QString& sqlState = {})
        : std::runtime_error(text.toStdString()), sqlState_(sqlState) {}

    QString text() const { return QString::fromUtf8(what()); }
    const QString& sqlState() const { return sqlState_; }

private:
    QString sqlState_;
};

} // namespace db
