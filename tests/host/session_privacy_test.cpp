/*
 * Opens two connections under one database role and checks that key lists and session parameters
 * written through one are invisible to the other and survive its clearing and reading. The role is
 * made in SetUp and must outlive both connections, so TearDown closes them before dropping it.
 */
#include "host/clausula_in.h"
#include "host/database_helpers.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <libpq-fe.h>

namespace {

// Two sessions of an ordinary user of the module, as two workstations would have.
class SessionPrivacy : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // PostgreSQL roles belong to the whole server and not to one database, so the process id
        // keeps test processes running side by side from colliding.
        role = QStringLiteral("usuario_%1").arg(QCoreApplication::applicationPid());
        db.executeScript(QStringLiteral("create role %1 login in role norax_user").arg(role));
        a.adopt(testDb->connect(role));
        b.adopt(testDb->connect(role));
    }
    void TearDown() override {
        for (db::Database* session : {&a, &b}) {
            PGconn* handle = session->handle();
            session->release();
            PQfinish(handle);
        }
        // A role cannot be dropped while a database still holds objects or grants that depend on
        // it, so this comes before the drop, which runs from the postgres database.
        DatabaseTest::TearDown();
        db::Database admin;
        admin.open(QStringLiteral("dbname=postgres"));
        admin.executeScript(QStringLiteral("drop role if exists %1").arg(role));
    }

    QString role;
    db::Database a, b;
};

TEST_F(SessionPrivacy, KeyListsAreNeverSeenNorClearedByAnotherSession) {
    InsereClausulaIn(a, 1, 10.0);
    InsereClausulaIn(a, 1, 11.0);
    InsereClausulaIn(b, 1, 20.0);
    // Removes b's 20 while a's 10 and 11 under the same key 1 must stay.
    LimpaClausulaIn(b, 1);
    InsereClausulaIn(b, 1, 21.0);
    EXPECT_EQ(escalar(a, QStringLiteral(
                             "select string_agg(numero::text, ',' order by numero) from norax.clausula_in"))
                  .toString(),
              QStringLiteral("10,11"));
    EXPECT_EQ(
        escalar(b, QStringLiteral("select string_agg(numero::text, ',') from norax.clausula_in")).toString(),
        QStringLiteral("21"));
    // The rows behind the view are out of an ordinary user's reach.
    EXPECT_THROW(a.query(QStringLiteral("select * from norax.clausula_in_dados")), db::DatabaseError);
}

TEST_F(SessionPrivacy, SessionRowsAreReadAndConsumedOnlyByTheirOwnSession) {
    insere(a, QStringLiteral("norax.norax_session"),
           {{QStringLiteral("name"), QStringLiteral("*BDE*LANGUAGE")},
            {QStringLiteral("c_value"), QStringLiteral("3")},
            {QStringLiteral("n_value"), 1}});
    // The other session reads first: if its read consumed the row, the owner's read below would
    // come back empty.
    EXPECT_EQ(ParametrosSessaoBDE(b), QString());
    EXPECT_EQ(ParametrosSessaoBDE(a), QStringLiteral("LANGUAGE=3"));
}

TEST_F(SessionPrivacy, KeyListsSurviveARolledBackTransactionOfTheSameSession) {
    InsereClausulaIn(a, 2, 5.0);
    {
        // There is no commit, so leaving the block undoes 6, while 5, stored before it, remains.
        db::Transaction work(a);
        InsereClausulaIn(a, 2, 6.0);
    } // rolled back
    EXPECT_EQ(escalar(a, QStringLiteral(
                             "select string_agg(numero::text, ',') from norax.clausula_in where chave = 2"))
                  .toString(),
              QStringLiteral("5"));
}

} // namespace
