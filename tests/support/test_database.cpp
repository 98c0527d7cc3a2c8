/*
 * Gives each test a private PostgreSQL database, cloned from the template named in
 * ROT_TEST_TEMPLATE, and drops it when the TestDatabase goes away. Creating and dropping go
 * through a separate connection to the postgres database. DatabaseTest builds on this with a
 * connection whose session is prepared by the same two norax calls that connect() makes. The free
 * functions then fill a database, by single row or with the demo scripts, and read single values
 * back.
 */
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <atomic>
#include <libpq-fe.h>
#include <stdexcept>

namespace {

// Together with the process id this keeps names apart, both within one run and between test
// processes running side by side: t_4321_1, then t_4321_2.
std::atomic<int> counter{0};

// Connects to postgres because a database cannot be dropped from a session connected to it.
void adminExec(const QString& sql) {
    db::Database admin;
    admin.open(QStringLiteral("dbname=postgres"));
    admin.executeScript(sql);
}

} // namespace

TestDatabase::TestDatabase() {
    const QByteArray templateName = qgetenv("ROT_TEST_TEMPLATE");
    if (templateName.isEmpty())
        throw std::runtime_error("ROT_TEST_TEMPLATE is not set: run the tests with ./run tests");
    name_ = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    // PostgreSQL refuses to clone a template that other sessions are using, so no connection may
    // stay open on it.
    adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, QString::fromUtf8(templateName)));
}

TestDatabase::~TestDatabase() {
    try {
        // FORCE ends the sessions still open on the database, which would otherwise make the drop
        // fail.
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const std::exception& error) {
        // An exception leaving a destructor would end the whole test process, so the failure is
        // reported to the running test instead.
        ADD_FAILURE() << "could not drop " << name_.toStdString() << ": " << error.what();
    }
}

QString TestDatabase::conninfo(const QString& user) const {
    QString info = QStringLiteral("dbname=") + name_;
    if (!user.isEmpty())
        info += QStringLiteral(" user=") + user;
    return info;
}

// The caller owns the returned connection and must close it with PQfinish. On failure it is closed
// here and the server's message is thrown.
PGconn* TestDatabase::connect(const QString& user, double company) const {
    PGconn* conn = PQconnectdb(conninfo(user).toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the text along with the connection.
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error(message);
    }
    PQsetClientEncoding(conn, "UTF8");
    const QByteArray setup =
        QStringLiteral("call norax.set_nls_parameters(); call norax.pkg_norax_set_empresa(%1);")
            .arg(company)
            .toUtf8();
    // PQexec runs both calls and returns the result of the last one, or of the first that fails,
    // so one check covers both.
    PGresult* res = PQexec(conn, setup.constData());
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    PQclear(res);
    if (!ok) {
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error(message);
    }
    return conn;
}

void DatabaseTest::SetUp() {
    testDb = std::make_unique<TestDatabase>();
    db.open(testDb->conninfo());
    db.executeScript(QStringLiteral("call norax.set_nls_parameters(); call norax.pkg_norax_set_empresa(1);"));
}

void DatabaseTest::TearDown() {
    // Undoes SetUp in reverse: the fixture's connection is let go before its database is dropped.
    db.release();
    testDb.reset();
}

// Only the values are bound; table and column names go into the SQL as written. Columns a and b
// give (a, b) VALUES (:p1, :p2).
void insere(db::Database& database, const QString& table, Row values) {
    QStringList columns, names;
    db::Params params;
    int i = 0;
    for (const auto& [column, value] : values) {
        columns << column;
        names << QStringLiteral(":p%1").arg(++i);
        params.set(QStringLiteral("p%1").arg(i), value);
    }
    database.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, columns.join(QStringLiteral(", ")), names.join(QStringLiteral(", "))),
                     params);
}

QVariant escalar(db::Database& database, const QString& sql, const db::Params& params) {
    const db::Result result = database.query(sql, params);
    // No row, or more than one, throws. Extra columns are ignored and the first is returned.
    if (result.rowCount() != 1 || result.columnCount() < 1)
        throw std::runtime_error(QStringLiteral("expected one row from: %1").arg(sql).toStdString());
    return result.value(0, 0);
}

void carregaDemo(const TestDatabase& database, const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    const QDir demo(QStringLiteral(ROT_SOURCE_DIR "/db/demo"));
    // The scripts run in name order, so a file that needs another's data must sort after it.
    for (const QString& arquivo : demo.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QProcess psql;
        psql.setProcessEnvironment(env);
        // Without ON_ERROR_STOP psql would carry on after a failed statement and still exit with
        // 0, hiding a half-loaded demo. -X keeps a personal psqlrc out.
        psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                                            database.name(), QStringLiteral("-f"), demo.filePath(arquivo)});
        if (!psql.waitForFinished(120000) || psql.exitCode() != 0)
            throw std::runtime_error(QStringLiteral("demo %1: %2")
                                         .arg(arquivo, QString::fromUtf8(psql.readAllStandardError()))
                                         .toStdString());
    }
    // The demo's fake services listen on fixed ports, where a developer's running demo may answer:
    // tests reach no outside service (port 0 refuses at once) unless they point it at a fake of
    // their own.
    QProcess psql;
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), database.name(),
                QStringLiteral("-c"), QStringLiteral("update norax_nfe.parametros set edoc_porta = '0'")});
    if (!psql.waitForFinished(120000) || psql.exitCode() != 0)
        throw std::runtime_error(
            QStringLiteral("demo: %1").arg(QString::fromUtf8(psql.readAllStandardError())).toStdString());
}
