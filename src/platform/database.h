#pragma once

#include "platform/database_error.h"
#include "platform/query_params.h"
#include "platform/query_result.h"

#include <QHash>
#include <QString>
#include <functional>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace db {

// One PostgreSQL connection: adopted from the host (never closed by us) or opened here.
// Statements are SQL text with ":name" parameters; each distinct text is prepared once per
// connection and reused. A QVariantList value is sent as an array literal for the statement to cast
// (CAST(:NUMEROS AS numeric[])), so a whole set travels in one round trip.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Works on a connection someone else owns; forgets any own connection first.
    void adopt(PGconn* handle);
    // Lets go of the connection: closes it when it is our own, leaves an adopted one open.
    void release();
    // Opens a connection of our own from a libpq connection string.
    void open(const QString& conninfo);

    bool isConnected() const { return conn_ != nullptr; }
    bool ownsConnection() const { return owned_; }
    PGconn* handle() const { return conn_; }

    // Called when a statement runs with no connection; it may open one (and run set-up on it).
    void setConnector(std::function<void(Database&)> connector) { connector_ = std::move(connector); }

    // How a statement's rows come from the server. A list the console shows is read row by row, so a
    // large one is never held twice (as the server's text and as values); the rows of a file are
    // read whole, sparing the result libpq builds for each row.
    enum class Fetch { RowByRow, Whole };
    Result query(const QString& sql, const Params& params = {}, Fetch fetch = Fetch::RowByRow);
    qlonglong execute(const QString& sql, const Params& params = {});
    // Several statements without parameters, in one round trip (schema scripts, DO blocks).
    void executeScript(const QString& sql);

    bool inTransaction() const;
    // Begins a transaction unless one is open; true when this call began it.
    bool begin();
    void commit();
    void rollback();

private:
    struct Statement {
        QByteArray name;   // of the prepared statement
        QStringList names; // of its parameters, in their $n order
    };

    PGconn* connection();
    const Statement& prepared(const QString& text);
    Result run(const QString& sql, const Params& params, Fetch fetch = Fetch::RowByRow);

    PGconn* conn_ = nullptr;
    bool owned_ = false;
    QHash<QString, Statement> statements_; // by the caller's text, before its :names are translated
    std::function<void(Database&)> connector_;
};

// A transaction for one unit of work: rolls back unless committed. Joins a transaction the caller
// already opened (then commit and rollback are the caller's business).
class Transaction {
public:
    explicit Transaction(Database& database) : database_(database), owner_(database.begin()) {}
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    Database& database_;
    bool owner_;
    bool done_ = false;
};

// A savepoint for a statement whose failure the caller handles inside a transaction: PostgreSQL
// aborts the whole transaction on any failed statement unless it is rolled back to one.
class Savepoint {
public:
    explicit Savepoint(Database& database);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();
    void rollback();

private:
    Database& database_;
    QString name_;
    bool done_ = false;
};

} // namespace db
