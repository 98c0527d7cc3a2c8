#pragma once

#include "platform/database.h"
#include "support/qt_printers.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

// A fresh database made from the schema template that `./run tests` loads, dropped afterwards.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return name_; }
    // A libpq connection string for this database, optionally as another role.
    QString conninfo(const QString& user = {}) const;
    // A new connection of our own, with the session set up as the host sets it.
    PGconn* connect(const QString& user = {}, double company = 1) const;

private:
    QString name_;
};

// Fixture: a fresh database and an open connection on it (as the superuser, company 1).
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TestDatabase> testDb;
    db::Database db;
};

using Row = std::initializer_list<std::pair<QString, QVariant>>;
// The demo data (db/demo) loaded into `database` with psql, its export folders under `home`. The
// outside services it names answer on no port.
void carregaDemo(const TestDatabase& database, const QString& home);

// INSERT of one row: every value bound as a parameter.
void insere(db::Database& database, const QString& table, Row values);
// The only value of a one-row, one-column query.
QVariant escalar(db::Database& database, const QString& sql, const db::Params& params = {});
