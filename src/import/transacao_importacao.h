#pragma once

#include "platform/database.h"

#include <optional>

// The database transaction of one import, or of one step after it. On a connection with no
// transaction open it is the import's own; inside a transaction the caller opened (an adopted host
// handle) it is a savepoint, so the import takes back only its own work and a failed statement never
// leaves the caller's transaction aborted. Rolled back unless confirmed.
class TransacaoImportacao {
public:
    explicit TransacaoImportacao(db::Database& database);
    TransacaoImportacao(const TransacaoImportacao&) = delete;
    TransacaoImportacao& operator=(const TransacaoImportacao&) = delete;

    void confirma();
    void desfaz();

private:
    bool doChamador_;
    db::Transaction transacao_;
    std::optional<db::Savepoint> savepoint_; // declared last: undone before the transaction
};
