#include "host/clausula_in.h"
#include "host/database_helpers.h"
#include "support/test_database.h"

namespace {

using Helpers = DatabaseTest;

TEST(HelpersWithoutDatabase, NomeEmpresaOfZeroOrLessAsksNothing) {
    db::Database none; // any query would throw
    EXPECT_EQ(NomeEmpresa(none, 0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(none, -1), QStringLiteral("<Todas>"));
}

TEST_F(Helpers, CompanyAndServerLookups) {
    insere(db, QStringLiteral("norax_fis.empresa"),
           {{QStringLiteral("codigo_empresa"), 7},
            {QStringLiteral("razao_social"), QStringLiteral("Distribuidora São Luís")}});
    EXPECT_EQ(NomeEmpresa(db, 7), QStringLiteral("DISTRIBUIDORA SÃO LUÍS"));
    EXPECT_EQ(NomeEmpresa(db, 8), QString());
    EXPECT_EQ(EmpresaCorrente(db).toInt(), 1);
    db.executeScript(QStringLiteral("call norax.pkg_norax_set_empresa(7)"));
    EXPECT_EQ(EmpresaCorrente(db).toInt(), 7);
    EXPECT_EQ(UsuarioBanco(db), QStringLiteral("postgres"));
    EXPECT_GT(CodigoUsuarioBanco(db), 0);
    const QDateTime now = DataHoraServidor(db);
    EXPECT_LE(std::llabs(now.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(Helpers, BuscaValorBindsTheValueAndAddsTheFilter) {
    insere(db, QStringLiteral("norax_fis.empresa"),
           {{QStringLiteral("codigo_empresa"), 3}, {QStringLiteral("razao_social"), QStringLiteral("Três")}});
    EXPECT_EQ(BuscaValor(db, QStringLiteral("norax_fis.empresa"), QStringLiteral("razao_social"),
                         QStringLiteral("codigo_empresa"), QString(), 3.0)
                  .toString(),
              QStringLiteral("Três"));
    EXPECT_TRUE(BuscaValor(db, QStringLiteral("norax_fis.empresa"), QStringLiteral("razao_social"),
                           QStringLiteral("codigo_empresa"), QStringLiteral("razao_social <> 'Três'"), 3.0)
                    .isNull());
    EXPECT_TRUE(BuscaValor(db, QStringLiteral("norax_fis.empresa"), QStringLiteral("razao_social"),
                           QStringLiteral("codigo_empresa"), QString(), 4.0)
                    .isNull());
}

TEST_F(Helpers, ProximoSequencialDrawsOrReportsItsOwnMessage) {
    db.executeScript(QStringLiteral("create sequence norax.sq_teste"));
    EXPECT_EQ(ProximoSequencial(db, QStringLiteral(" NORAX.SQ_TESTE ")), 1.0);
    EXPECT_EQ(ProximoSequencial(db, QStringLiteral("norax.sq_teste")), 2.0);
    try {
        ProximoSequencial(db, QStringLiteral(" NORAX.SQ_NAO_EXISTE "));
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Sequence NORAX.SQ_NAO_EXISTE não existe!");
    }
}

TEST_F(Helpers, InsereClausulaInPicksTheColumnByTheValuesType) {
    LimpaClausulaIn(db, 1);
    InsereClausulaIn(db, 1, 12.5);
    InsereClausulaIn(db, 1, 7);
    InsereClausulaIn(db, 1, QDate(2024, 1, 31));
    InsereClausulaIn(db, 1, QStringLiteral("ABC-1234"));
    const db::Result rows =
        db.query(QStringLiteral("select numero, data, caracter from norax.clausula_in where chave = 1 order "
                                "by numero nulls last, data nulls last"));
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(rows.value(0, QStringLiteral("numero")).toDouble(), 7.0);
    EXPECT_EQ(rows.value(1, QStringLiteral("numero")).toDouble(), 12.5);
    EXPECT_EQ(rows.value(2, QStringLiteral("data")).toDate(), QDate(2024, 1, 31));
    EXPECT_EQ(rows.value(3, QStringLiteral("caracter")).toString(), QStringLiteral("ABC-1234"));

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
    EXPECT_EQ(ParametrosSessaoBDE(db), QStringLiteral("SERVER NAME=host=x\nLANGUAGE=3\nAB=v"));
    EXPECT_EQ(ParametrosSessaoBDE(db), QString());
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from norax.norax_session")).toInt(), 1);
}

} // namespace
