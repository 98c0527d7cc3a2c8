#include "support/test_database.h"

#include <QDate>
#include <QDateTime>
#include <libpq-fe.h>

namespace {

using DatabaseLayer = DatabaseTest;

TEST_F(DatabaseLayer, ValuesKeepTheirTypesBothWays) {
    const QByteArray bytes("\x00\x01\xff\r\n", 5);
    const QDateTime moment(QDate(2024, 2, 29), QTime(23, 59, 58));
    const db::Result r =
        db.query(QStringLiteral("select :n::int n, :i::integer i, :d::numeric d, :t::text t, :dt::date dt, "
                                ":ts::timestamp(0) ts, :b::bytea b, :f::boolean f, :d::float8 * 2 twice"),
                 {{QStringLiteral("n"), QVariant()},
                  {QStringLiteral("i"), 42},
                  {QStringLiteral("d"), 12.5},
                  {QStringLiteral("t"), QStringLiteral("São João – ç")},
                  {QStringLiteral("dt"), QDate(2024, 1, 31)},
                  {QStringLiteral("ts"), moment},
                  {QStringLiteral("b"), bytes},
                  {QStringLiteral("f"), false}});
    EXPECT_TRUE(r.value(0, QStringLiteral("N")).isNull());
    EXPECT_EQ(r.value(0, QStringLiteral("i")).toLongLong(), 42);
    EXPECT_EQ(r.value(0, QStringLiteral("d")).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(r.value(0, QStringLiteral("d")).toDouble(), 12.5);
    EXPECT_EQ(r.value(0, QStringLiteral("twice")).toDouble(), 25.0);
    EXPECT_EQ(r.value(0, QStringLiteral("t")).toString(), QStringLiteral("São João – ç"));
    EXPECT_EQ(r.value(0, QStringLiteral("dt")).toDate(), QDate(2024, 1, 31));
    EXPECT_EQ(r.value(0, QStringLiteral("TS")).toDateTime(), moment);
    EXPECT_EQ(r.value(0, QStringLiteral("b")).toByteArray(), bytes);
    EXPECT_EQ(r.value(0, QStringLiteral("f")).toBool(), false);
    EXPECT_THROW(r.value(0, QStringLiteral("missing")), std::out_of_range);
}

TEST_F(DatabaseLayer, AListTravelsAsOneArrayWithEveryElementIntact) {
    const QVariantList textos = {QStringLiteral("ABC 1234"), QStringLiteral("a\"b"),   QStringLiteral("c\\d"),
                                 QStringLiteral("{e,f}"),    QStringLiteral(""),       QVariant(),
                                 QStringLiteral("NULL"),     QStringLiteral("São – ç")};
    const db::Result r = db.query(
        QStringLiteral(
            "select t.valor, t.posicao from unnest(cast(:lista as text[])) with ordinality t(valor, posicao)"
            " order by t.posicao"),
        {{QStringLiteral("lista"), textos}});
    ASSERT_EQ(r.rowCount(), textos.size());
    for (int i = 0; i < r.rowCount(); ++i) {
        EXPECT_EQ(r.value(i, QStringLiteral("valor")).isNull(), textos[i].isNull()) << i;
        EXPECT_EQ(r.value(i, QStringLiteral("valor")).toString(), textos[i].toString()) << i;
    }

    const db::Result numeros =
        db.query(QStringLiteral(
                     "select sum(n) soma, count(*) quantos, array_length(cast(:vazia as numeric[]), 1) vazia"
                     "  from unnest(cast(:lista as numeric[])) n"),
                 {{QStringLiteral("lista"), QVariantList{qlonglong(9000000001), 2.5, -3}},
                  {QStringLiteral("vazia"), QVariantList{}}});
    EXPECT_EQ(numeros.value(0, QStringLiteral("soma")).toDouble(), 9000000000.5);
    EXPECT_EQ(numeros.value(0, QStringLiteral("quantos")).toInt(), 3);
    EXPECT_TRUE(numeros.value(0, QStringLiteral("vazia")).isNull());
}

TEST_F(DatabaseLayer, EachStatementIsPreparedOncePerConnection) {
    for (int i = 0; i < 3; ++i)
        db.query(QStringLiteral("select :x::int + 1 y"), {{QStringLiteral("x"), i}});
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from pg_prepared_statements "
                                         "where statement = 'select $1::int + 1 y'"))
                  .toInt(),
              1);
}

TEST_F(DatabaseLayer, ErrorsCarryTheServersFullText) {
    try {
        db.query(QStringLiteral("select 1 / :zero"), {{QStringLiteral("zero"), 0}});
        FAIL() << "no error";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(error.sqlState(), QStringLiteral("22012"));
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("ERROR:  22012: division by zero")))
            << error.what();
    }
}

TEST_F(DatabaseLayer, TransactionBeginsOnlyWhenNoneIsOpenAndRollsBackUnlessCommitted) {
    db.executeScript(QStringLiteral("create table t (x int)"));
    {
        db::Transaction outer(db);
        EXPECT_TRUE(db.inTransaction());
        EXPECT_FALSE(db.begin()); // joins the open one
        db.execute(QStringLiteral("insert into t values (:x)"), {{QStringLiteral("x"), 1}});
    } // not committed
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from t")).toInt(), 0);

    db::Transaction work(db);
    db.execute(QStringLiteral("insert into t values (2)"));
    work.commit();
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from t")).toInt(), 1);
}

TEST_F(DatabaseLayer, SavepointKeepsTheTransactionUsableAfterAFailure) {
    db.executeScript(QStringLiteral("create table t (x int primary key)"));
    db::Transaction work(db);
    db.execute(QStringLiteral("insert into t values (1)"));
    {
        db::Savepoint attempt(db);
        EXPECT_THROW(db.execute(QStringLiteral("insert into t values (1)")), db::DatabaseError);
        attempt.rollback();
    }
    db.execute(QStringLiteral("insert into t values (2)"));
    work.commit();
    EXPECT_EQ(escalar(db, QStringLiteral("select sum(x) from t")).toInt(), 3);
}

TEST_F(DatabaseLayer, AnAdoptedHandleIsNeverClosed) {
    PGconn* host = testDb->connect();
    {
        db::Database adopted;
        adopted.adopt(host);
        EXPECT_FALSE(adopted.ownsConnection());
        EXPECT_EQ(escalar(adopted, QStringLiteral("select 7")).toInt(), 7);
    } // destroyed
    EXPECT_EQ(PQstatus(host), CONNECTION_OK);
    PGresult* res = PQexec(host, "select 1");
    EXPECT_EQ(PQresultStatus(res), PGRES_TUPLES_OK);
    PQclear(res);
    PQfinish(host);
}

TEST(DatabaseWithoutConnection, RefusesWorkWithAClearMessage) {
    db::Database none;
    try {
        none.query(QStringLiteral("select 1"));
        FAIL() << "no error";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("Não há conexão com o banco de dados."));
    }
}

} // namespace

TEST(ResultadoConsulta, ANameWrittenInTheCodeFindsItsOwnColumnOnEveryRow) {
    const db::Result r({QStringLiteral("CODIGO"), QStringLiteral("nome"), QStringLiteral("Peso")},
                       {{1, QStringLiteral("um"), 1.5}, {2, QStringLiteral("dois"), 2.5}});
    // Asked in another case and in turns, each name keeps to its column.
    for (int linha = 0; linha < 2; ++linha) {
        EXPECT_EQ(r.value(linha, QLatin1StringView("NOME")), r.value(linha, 1)) << linha;
        EXPECT_EQ(r.value(linha, QLatin1StringView("codigo")), r.value(linha, 0)) << linha;
        EXPECT_EQ(r.value(linha, QLatin1StringView("PESO")), r.value(linha, 2)) << linha;
    }
    EXPECT_THROW(r.value(0, QLatin1StringView("FALTA")), std::out_of_range);
    EXPECT_THROW(r.value(1, QLatin1StringView("FALTA")), std::out_of_range);
}
