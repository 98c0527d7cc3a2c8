/*
 * Pins down how gravaPedidoIntegracao books a list of exported orders under one file name. Without
 * an open transaction, records are committed one after the other, so a failure keeps those before
 * it and skips those after it. Inside a caller's transaction nothing is committed until the caller
 * does so. The tests write through the fixture's connection and read back through a second one,
 * which sees committed rows only, while a counter shows how many records were tried.
 */
#include "export/pedido_integracao.h"
#include "platform/database_error.h"
#include "support/test_database.h"

#include <stdexcept>

namespace {

// The export bookkeeping as the console runs it: on a connection with no transaction open.
class PedidoIntegracaoTest : public DatabaseTest {
protected:
    PedidoIntegracao registro(const char* numero, const char* situacao = "L") {
        return {QString::fromLatin1(numero), QString::fromLatin1(situacao), QStringLiteral("E")};
    }

    // "order situation file" of every row, read on a connection of its own: what is committed.
    QStringList registrados() {
        db::Database outra;
        outra.open(testDb->conninfo());
        const db::Result linhas = outra.query(QStringLiteral(
            "SELECT sequencial_pedido, situacao_pedido, nome_arquivo FROM norax_ven.pedido_integracao "
            "ORDER BY sequencial_pedido"));
        QStringList texto;
        // The two texts go into one arg call, which fills both places in a single pass, so a
        // percent sign and digit inside a value would not be taken for a place.
        for (int l = 0; l < linhas.rowCount(); ++l)
            texto << QStringLiteral("%1 %2 %3")
                         .arg(linhas.value(l, 0).toLongLong())
                         .arg(linhas.value(l, 1).toString(), linhas.value(l, 2).toString());
        return texto;
    }

    // Counts the calls of the callback. It also rises for a record that fails, so it equals the
    // number of records tried, not the number booked.
    int aposRegistro = 0;
    std::function<void()> conta = [this] { ++aposRegistro; };
};

// The blanks before 1001 do not disturb the conversion to a number. Order 1002 already has a row,
// which is updated in place: its situation goes from L to F and its file name is replaced.
TEST_F(PedidoIntegracaoTest, EveryRecordIsCommittedAndAnExistingRowTakesTheNewFile) {
    db.execute(QStringLiteral("INSERT INTO norax_ven.pedido_integracao (sequencial_pedido, situacao_pedido, "
                              "situacao_integracao, nome_arquivo) VALUES (1002, 'L', 'E', 'antigo.txt')"));

    gravaPedidoIntegracao(db, {registro("  1001"), registro("1002", "F")}, QStringLiteral("novo.txt"), conta);

    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(registrados(),
              (QStringList{QStringLiteral("1001 L novo.txt"), QStringLiteral("1002 F novo.txt")}));
    EXPECT_EQ(aposRegistro, 2);
}

TEST_F(PedidoIntegracaoTest, EachRecordDrawsASequenceValueInListOrderAndOnlyNewRowsKeepIt) {
    db.execute(
        QStringLiteral("INSERT INTO norax_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido, "
                       "situacao_pedido, situacao_integracao, nome_arquivo) VALUES (5, 2002, 'L', 'E', "
                       "'antigo.txt')"));
    // Reading the sequence uses up a value, so the first record booked gets primeiro + 1.
    const double primeiro =
        db.query(QStringLiteral("SELECT nextval('norax_ven.sq_pedido_integracao') v")).value(0, 0).toDouble();

    gravaPedidoIntegracao(db, {registro("2003"), registro("2002", ""), registro(" 2001 ", "F")},
                          QStringLiteral("lote.txt"), conta);

    const db::Result linhas = db.query(QStringLiteral(
        "SELECT id_pedido_integracao, sequencial_pedido, situacao_pedido, situacao_integracao, nome_arquivo "
        "FROM norax_ven.pedido_integracao ORDER BY sequencial_pedido"));
    ASSERT_EQ(linhas.rowCount(), 3);
    // Listed by order number, not by booking order. If primeiro is 10, order 2003 draws 11, 2002
    // draws 12 and 2001 draws 13; 2002 already had a row and keeps its id 5, so 12 appears
    // nowhere.
    const double ids[] = {primeiro + 3, 5, primeiro + 1};
    // The empty situation given for 2002 is read back as null, and it replaces the L the row had.
    const QVariant situacoes[] = {QStringLiteral("F"), QVariant(), QStringLiteral("L")};
    for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(linhas.value(l, 0).toDouble(), ids[l]) << l;
        EXPECT_EQ(linhas.value(l, 1).toDouble(), 2001 + l) << l;
        EXPECT_EQ(linhas.value(l, 2), situacoes[l]) << l;
        EXPECT_EQ(linhas.value(l, 3).toString(), QStringLiteral("E")) << l;
        EXPECT_EQ(linhas.value(l, 4).toString(), QStringLiteral("lote.txt")) << l;
    }
    // The updated order drew its value too.
    EXPECT_EQ(
        db.query(QStringLiteral("SELECT nextval('norax_ven.sq_pedido_integracao') v")).value(0, 0).toDouble(),
        primeiro + 4);
    EXPECT_EQ(aposRegistro, 3);
    EXPECT_FALSE(db.inTransaction());
}

// The situation of 1003 is too long for its column. Records 1001 and 1002 are already committed by
// then, and 1004 is not tried, hence a count of 3.
TEST_F(PedidoIntegracaoTest, ARecordTheDatabaseRefusesLeavesTheOnesBeforeItBooked) {
    EXPECT_THROW(gravaPedidoIntegracao(
                     db,
                     {registro("1001"), registro("1002"), registro("1003", "LONGA DEMAIS"), registro("1004")},
                     QStringLiteral("remessa.txt"), conta),
                 db::DatabaseError);

    EXPECT_EQ(registrados(),
              (QStringList{QStringLiteral("1001 L remessa.txt"), QStringLiteral("1002 L remessa.txt")}));
    EXPECT_EQ(aposRegistro, 3);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.query(QStringLiteral("SELECT 1")).rowCount(), 1); // the connection goes on working
}

// The second number has a letter O in it. Numbers are converted record by record and not checked
// up front, so 1001 is booked before the exception, which is not a database error.
TEST_F(PedidoIntegracaoTest, AnOrderNumberThatIsNoNumberFailsAfterTheRecordsBeforeIt) {
    EXPECT_THROW(
        gravaPedidoIntegracao(db, {registro("1001"), registro("10O2")}, QStringLiteral("remessa.txt"), conta),
        std::invalid_argument);

    EXPECT_EQ(registrados(), QStringList{QStringLiteral("1001 L remessa.txt")});
    EXPECT_EQ(aposRegistro, 2);
}

// The valid second record is not booked either, because the list ends at the first failure.
TEST_F(PedidoIntegracaoTest, TheFirstRecordFailingBooksNothing) {
    EXPECT_THROW(gravaPedidoIntegracao(db, {registro("1001", "LONGA DEMAIS"), registro("1002")},
                                       QStringLiteral("remessa.txt"), conta),
                 db::DatabaseError);

    EXPECT_EQ(registrados(), QStringList());
    EXPECT_EQ(aposRegistro, 1);
}

TEST_F(PedidoIntegracaoTest, InsideTheCallersTransactionTheCallerDecides) {
    db.begin();

    // With a transaction already open, the function must neither commit nor close it. The second
    // connection therefore sees no row before the rollback, and none after it.
    gravaPedidoIntegracao(db, {registro("1001")}, QStringLiteral("remessa.txt"), conta);

    EXPECT_TRUE(db.inTransaction());
    EXPECT_EQ(registrados(), QStringList());
    db.rollback();
    EXPECT_EQ(registrados(), QStringList());
}

// A refused record inside the host's transaction: the caller gets the server's own error, its
// transaction stays usable and keeps the records before the refused one.
TEST_F(PedidoIntegracaoTest, ARefusedRecordInsideTheCallersTransactionLeavesItUsable) {
    db.begin();
    // Puts a statement of the caller's own into the transaction before the booking. The table is
    // still empty, so no row changes.
    db.execute(QStringLiteral("UPDATE norax_ven.pedido_integracao SET nome_arquivo = nome_arquivo"));
    QString erro;
    try {
        gravaPedidoIntegracao(db, {registro("1001"), registro("1002", "LONGA DEMAIS"), registro("1003")},
                              QStringLiteral("remessa.txt"), conta);
        // A plain try block takes the place of EXPECT_THROW because the error text is examined
        // afterwards.
        ADD_FAILURE() << "no error";
    } catch (const db::DatabaseError& e) {
        erro = e.text();
    }
    // PostgreSQL answers every further statement in a failed transaction with this text. Finding
    // it here would mean that a later statement had hidden the real error.
    EXPECT_FALSE(erro.contains(QStringLiteral("current transaction is aborted"))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("22001"))) << erro.toStdString(); // value too long
    ASSERT_TRUE(db.inTransaction());
    // Reads on the caller's own connection, so it sees the uncommitted row; that the query runs at
    // all shows the transaction is still usable.
    EXPECT_EQ(escalar(db, QStringLiteral("SELECT string_agg(sequencial_pedido::text, ',') "
                                         "FROM norax_ven.pedido_integracao"))
                  .toString(),
              QStringLiteral("1001"));
    // Committing a failed transaction in PostgreSQL rolls it back, so the row seen from the other
    // connection afterwards confirms that it was sound.
    db.commit();
    EXPECT_EQ(registrados(), QStringList{QStringLiteral("1001 L remessa.txt")});
    EXPECT_EQ(aposRegistro, 2);
}

} // namespace
