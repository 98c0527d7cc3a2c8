/*
 * Checks the host's database helpers against a real PostgreSQL server: company and user lookups,
 * the server clock, sequences, and the tables that carry list values and session parameters. Most
 * tests use the fixture's connection, seed rows with insere or a script, call one helper, then
 * read the outcome back from its return value or with escalar. Helpers that keep state in tables
 * are also called in sequence, because what a later call finds depends on what an earlier one
 * inserted, cleared or consumed.
 */
#include "host/clausula_in.h"
#include "host/database_helpers.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <libpq-fe.h>

namespace {

using Helpers = DatabaseTest;

// The database object is never connected, so a returned placeholder proves that codes of zero or
// less are answered without a query.
TEST(HelpersWithoutDatabase, NomeEmpresaOfZeroOrLessAsksNothing) {
    db::Database none; // any query would throw
    EXPECT_EQ(NomeEmpresa(none, 0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(none, -1), QStringLiteral("<Todas>"));
}

// The stored name is in mixed case and comes back in capitals, accents included. A positive code
// with no row gives an empty string, not the "<Todas>" placeholder used for zero or less.
TEST_F(Helpers, CompanyAndServerLookups) {
    insere(db, QStringLiteral("norax_fis.empresa"),
           {{QStringLiteral("codigo_empresa"), 7},
            {QStringLiteral("razao_social"), QStringLiteral("Distribuidora São Luís")}});
    EXPECT_EQ(NomeEmpresa(db, 7), QStringLiteral("DISTRIBUIDORA SÃO LUÍS"));
    EXPECT_EQ(NomeEmpresa(db, 8), QString());
    EXPECT_EQ(EmpresaCorrente(db).toInt(), 1);
    // Until this call the current company reads as 1. The procedure changes what EmpresaCorrente
    // reports on the same connection, although no argument is passed to the helper.
    db.executeScript(QStringLiteral("call norax.pkg_norax_set_empresa(7)"));
    EXPECT_EQ(EmpresaCorrente(db).toInt(), 7);
    // This expectation ties the fixture's connection to the login postgres; a test server reached
    // under another login fails here.
    EXPECT_EQ(UsuarioBanco(db), QStringLiteral("postgres"));
    EXPECT_GT(CodigoUsuarioBanco(db), 0);
    const QDateTime now = DataHoraServidor(db);
    // llabs accepts a difference in either direction, so a server clock up to 5 seconds ahead of
    // or behind the local one passes.
    EXPECT_LE(std::llabs(now.secsTo(QDateTime::currentDateTime())), 5);
}

// The arguments are table, wanted column, key column, extra filter and key value, in that order.
// An empty filter adds no condition.
TEST_F(Helpers, BuscaValorBindsTheValueAndAddsTheFilter) {
    insere(db, QStringLiteral("norax_fis.empresa"),
           {{QStringLiteral("codigo_empresa"), 3}, {QStringLiteral("razao_social"), QStringLiteral("Três")}});
    EXPECT_EQ(BuscaValor(db, QStringLiteral("norax_fis.empresa"), QStringLiteral("razao_social"),
                         QStringLiteral("codigo_empresa"), QString(), 3.0)
                  .toString(),
              QStringLiteral("Três"));
    // The row with key 3 exists, as the lookup above showed, so a null here can only come from the
    // added filter excluding it.
    EXPECT_TRUE(BuscaValor(db, QStringLiteral("norax_fis.empresa"), QStringLiteral("razao_social"),
                           QStringLiteral("codigo_empresa"), QStringLiteral("razao_social <> 'Três'"), 3.0)
                    .isNull());
    // A key without a row gives a null value and not an exception.
    EXPECT_TRUE(BuscaValor(db, QStringLiteral("norax_fis.empresa"), QStringLiteral("razao_social"),
                           QStringLiteral("codigo_empresa"), QString(), 4.0)
                    .isNull());
}

// Column, table and key texts are pasted into the statement: anything but a name is refused
// before the server sees it.
TEST_F(Helpers, ConfigSistemaAndBuscaValorRefuseWhatIsNotAName) {
    // With a row of defaults in place, a plain column name is accepted and its unset value comes
    // back as null. This separates a legal name without a value from the refused names below.
    db.executeScript(QStringLiteral("insert into norax.config_norax default values"));
    EXPECT_TRUE(ConfigSistema(db, QStringLiteral("codigo_pais_empresa")).isNull());
    const QStringList invalidos = {
        QStringLiteral("1 FROM norax_fis.empresa; DROP TABLE norax_fis.empresa; --"),
        QStringLiteral("razao_social FROM norax_fis.empresa --"),
        QStringLiteral("(select 1)"),
        QStringLiteral("a b"),
        QString(),
    };
    // One row is stored so that the count at the end can show whether any of the refused texts
    // reached the table.
    insere(db, QStringLiteral("norax_fis.empresa"),
           {{QStringLiteral("codigo_empresa"), 3}, {QStringLiteral("razao_social"), QStringLiteral("Três")}});
    const QString tabela = QStringLiteral("norax_fis.empresa");
    const QString campo = QStringLiteral("razao_social");
    const QString chave = QStringLiteral("codigo_empresa");
    // Each bad text is tried in one position at a time while the others hold valid names, so every
    // throw is owed to that position alone. The empty string is in the list too: a missing name is
    // refused, not skipped.
    for (const QString& invalido : invalidos) {
        SCOPED_TRACE(invalido.toStdString());
        EXPECT_THROW(ConfigSistema(db, invalido), std::invalid_argument);
        EXPECT_THROW(BuscaValor(db, invalido, campo, chave, QString(), 3.0), std::invalid_argument);
        EXPECT_THROW(BuscaValor(db, tabela, invalido, chave, QString(), 3.0), std::invalid_argument);
        EXPECT_THROW(BuscaValor(db, tabela, campo, invalido, QString(), 3.0), std::invalid_argument);
    }
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from norax_fis.empresa")).toInt(), 1);
    // A refusal must not leave a transaction open on the shared connection, or later statements
    // would run inside it.
    EXPECT_FALSE(db.inTransaction());
}

// USER is the login, also after SET ROLE; the role in effect is not who works.
TEST_F(Helpers, UsuarioBancoIsTheLoginUserUnderTheGroupRole) {
    // PostgreSQL roles belong to the whole server, not to one database. The process id keeps test
    // runs that share a server from creating the same role.
    const QString usuario = QStringLiteral("login_%1").arg(QCoreApplication::applicationPid());
    // Membership in norax_user is what permits the new login to issue SET ROLE norax_user below.
    db.executeScript(QStringLiteral("create role %1 login in role norax_user").arg(usuario));
    const qlonglong oid = escalar(db, QStringLiteral("select oid::bigint from pg_roles where rolname = :r"),
                                  {{QStringLiteral("r"), usuario}})
                              .toLongLong();
    {
        // A second connection is needed because the fixture's own is logged in as another user.
        // After SET ROLE, current_user would be norax_user, while both helpers must still report
        // the login and its oid.
        db::Database sessao;
        sessao.adopt(testDb->connect(usuario));
        sessao.executeScript(QStringLiteral("SET ROLE norax_user"));
        EXPECT_EQ(UsuarioBanco(sessao), usuario);
        EXPECT_EQ(CodigoUsuarioBanco(sessao), oid);
        // The handle is fetched before release() gives the connection up; PQfinish then closes it,
        // so this session has ended before its role is dropped.
        PGconn* handle = sessao.handle();
        sessao.release();
        PQfinish(handle);
    }
    db.executeScript(QStringLiteral("drop role %1").arg(usuario));
}

// SYSDATE is the time of the statement in whole seconds, not the start of the transaction.
TEST_F(Helpers, DataHoraServidorIsTheStatementsTimeInWholeSeconds) {
    // transaction_timestamp() stays fixed from the start of the transaction, so the explicit begin
    // is what makes a helper that reads the wrong clock visible.
    db.begin();
    const QDateTime inicio =
        escalar(db, QStringLiteral("select date_trunc('second', transaction_timestamp())::timestamp"))
            .toDateTime();
    // A pause above 2 seconds guarantees a gap of at least 2 after both times are cut. Starting at
    // 10:00:00.9, inicio is 10:00:00 and agora is 10:00:03; a helper using the transaction's start
    // would still say 10:00:00 and fail.
    db.executeScript(QStringLiteral("select pg_sleep(2.2)"));
    const QDateTime agora = DataHoraServidor(db);
    const QDateTime depois = escalar(db, QStringLiteral("select clock_timestamp()::timestamp")).toDateTime();
    db.rollback();
    EXPECT_EQ(agora.time().msec(), 0);
    EXPECT_GE(agora, inicio.addSecs(2));
    EXPECT_LE(agora, depois); // cut to the second, never rounded up
}

TEST_F(Helpers, ProximoSequencialDrawsOrReportsItsOwnMessage) {
    db.executeScript(QStringLiteral("create sequence norax.sq_teste"));
    // Surrounding blanks and capitals in the name do not matter: both spellings draw from the same
    // sequence, giving 1 and then 2.
    EXPECT_EQ(ProximoSequencial(db, QStringLiteral(" NORAX.SQ_TESTE ")), 1.0);
    EXPECT_EQ(ProximoSequencial(db, QStringLiteral("norax.sq_teste")), 2.0);
    try {
        ProximoSequencial(db, QStringLiteral(" NORAX.SQ_NAO_EXISTE "));
        FAIL() << "no error";
    } catch (const std::exception& error) {
        // The message quotes the name without its blanks but in the caller's capitals.
        EXPECT_STREQ(error.what(), "Sequence NORAX.SQ_NAO_EXISTE não existe!");
    }
}

// Numbers go to numero, dates to data and text to caracter; an int and a double share one column.
TEST_F(Helpers, InsereClausulaInPicksTheColumnByTheValuesType) {
    LimpaClausulaIn(db, 1);
    InsereClausulaIn(db, 1, 12.5);
    InsereClausulaIn(db, 1, 7);
    InsereClausulaIn(db, 1, QDate(2024, 1, 31));
    InsereClausulaIn(db, 1, QStringLiteral("ABC-1234"));
    // Nulls sort last, which gives a fixed order whatever the insertion order: 7, 12.5, then the
    // date row, then the text row with neither number nor date.
    const db::Result rows =
        db.query(QStringLiteral("select numero, data, caracter from norax.clausula_in where chave = 1 order "
                                "by numero nulls last, data nulls last"));
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(rows.value(0, QStringLiteral("numero")).toDouble(), 7.0);
    EXPECT_EQ(rows.value(1, QStringLiteral("numero")).toDouble(), 12.5);
    EXPECT_EQ(rows.value(2, QStringLiteral("data")).toDate(), QDate(2024, 1, 31));
    EXPECT_EQ(rows.value(3, QStringLiteral("caracter")).toString(), QStringLiteral("ABC-1234"));

    // A boolean, an empty variant and raw bytes have no column and are refused. ADD_FAILURE does
    // not leave the loop, so the remaining values are still tried after one is wrongly accepted.
    for (const QVariant& invalid : {QVariant(true), QVariant(), QVariant(QByteArray("x"))}) {
        try {
            InsereClausulaIn(db, 1, invalid);
            ADD_FAILURE() << "accepted " << invalid.typeName();
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), "Tipo de dado inválido!");
        }
    }
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from norax.clausula_in")).toInt(), 4);
    LimpaClausulaIn(db, 1);
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from norax.clausula_in")).toInt(), 0);
}

TEST_F(Helpers, InsereClausulaInNumerosStoresTheWholeListInOneStatement) {
    LimpaClausulaIn(db, 3);
    // A row under another key acts as a neighbour: the clean-up and the list insert for key 1 must
    // both leave it in place, as the last check confirms.
    InsereClausulaIn(db, 3, QStringLiteral("outra chave"));
    LimpaClausulaIn(db, 1);
    // An empty list is valid input and stores no row.
    InsereClausulaInNumeros(db, 1, {});
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from norax.clausula_in where chave = 1")).toInt(),
              0);

    // The repeated 30 must be stored twice, since the helper does not remove duplicates.
    // 1000000001 would turn into 1e+09 if it were written with six significant digits, so it shows
    // that large codes keep every digit.
    InsereClausulaInNumeros(db, 1, {30, 1000000001, 30, 7});
    const db::Result rows = db.query(QStringLiteral(
        "select numero, data, caracter from norax.clausula_in where chave = 1 order by numero"));
    ASSERT_EQ(rows.rowCount(), 4);
    const double esperados[] = {7, 30, 30, 1000000001};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows.value(i, QStringLiteral("numero")).toDouble(), esperados[i]) << i;
        EXPECT_TRUE(rows.value(i, QStringLiteral("data")).isNull()) << i;
        EXPECT_TRUE(rows.value(i, QStringLiteral("caracter")).isNull()) << i;
    }
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from norax.clausula_in where chave = 3")).toInt(),
              1);
}

// Rows whose name starts with *BDE* are joined as name=value lines in n_value order, then deleted.
// The order column is 2, 1, 3, so SERVER NAME comes first although it was inserted second.
TEST_F(Helpers, ParametrosSessaoBDEConsumesTheRowsInOrder) {
    const QList<std::tuple<QString, QString, int>> rows = {
        {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 2},
        {QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("host=x"), 1},
        {QStringLiteral("*BDE*A*BDE*B"), QStringLiteral("v"), 3},
        {QStringLiteral("OUTRO"), QStringLiteral("fica"), 0},
    };
    for (const auto& [name, value, order] : rows)
        insere(db, QStringLiteral("norax.norax_session"),
               {{QStringLiteral("name"), name},
                {QStringLiteral("c_value"), value},
                {QStringLiteral("n_value"), order}});
    // Each occurrence of the marker is removed, not just the leading one: *BDE*A*BDE*B becomes AB.
    // The second call finds nothing left, and only the unmarked row OUTRO remains.
    EXPECT_EQ(ParametrosSessaoBDE(db), QStringLiteral("SERVER NAME=host=x\nLANGUAGE=3\nAB=v"));
    EXPECT_EQ(ParametrosSessaoBDE(db), QString());
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from norax.norax_session")).toInt(), 1);
}

} // namespace
