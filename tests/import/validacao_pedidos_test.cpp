/*
 * Runs the order checks, the vehicle lookup and the delivery sequence adjustment of a route import
 * against a test database. A test seeds orders, loads and vehicles, builds a ValidacaoPedidos for
 * one routing program and calls iniciaImportacao before it asks for a check. Results are then read
 * from the object's list of inconsistencies and from the tables. The table norax.clausula_in is
 * shared state: key 1 holds the ids of the current import's inconsistencies, key 2 the loads whose
 * orders are to be renumbered. Roadnet and PathFind keep their rows in memory, while Visilog
 * writes them to a table and needs releInconsistencias to list them.
 */
#include "host/clausula_in.h"
#include "import/validacao_pedidos.h"
#include "support/test_database.h"

#include <QDateTime>

namespace {

class ValidacaoPedidosTest : public DatabaseTest {
protected:
    // By default the order has status L, which the checks let through, and no load: the empty
    // QVariant is expected to read back as null. The load number goes in as given, with no
    // romaneio row created for it, so a test can point an order at a load that does not exist.
    void inserePedido(double pedido, double empresa, const QVariant& situacao = QStringLiteral("L"),
                      const QVariant& romaneio = {}) {
        insere(db, QStringLiteral("norax_ven.pedido"),
               {{QStringLiteral("sequencial_pedido"), pedido},
                {QStringLiteral("codigo_empresa"), empresa},
                {QStringLiteral("codigo_cliente"), 1},
                {QStringLiteral("situacao"), situacao},
                {QStringLiteral("sequencial_romaneio"), romaneio}});
    }
    // The load is put in company 1 whatever company its orders have, so an order of company 2 can
    // sit in it.
    void insereRomaneio(double romaneio) {
        insere(db, QStringLiteral("norax_ven.romaneio"),
               {{QStringLiteral("sequencial_romaneio"), romaneio}, {QStringLiteral("codigo_empresa"), 1}});
    }
    // The plate is stored exactly as passed, outer blanks and separators included, because the
    // lookup test depends on these differences.
    void insereVeiculo(double codigo, const QString& placa, const QString& ativo = QStringLiteral("A")) {
        insere(db, QStringLiteral("norax_fro.equipamento"),
               {{QStringLiteral("codigo_equipamento"), codigo},
                {QStringLiteral("numero_placa"), placa},
                {QStringLiteral("ativo_inativo"), ativo}});
    }
    // Also used to read single columns, not just counts. A null converts to 0, so expecting 1 or 2
    // from ordem_entrega also shows that the column was filled.
    qlonglong conta(const QString& sql) { return escalar(db, sql).toLongLong(); }
    // Sorted by number so that a whole list can be compared with ==, and without DISTINCT, so a
    // number stored twice under the key would show up twice.
    QList<double> chave(int numero) {
        const db::Result linhas = db.query(
            QStringLiteral("SELECT numero FROM norax.clausula_in WHERE chave = :chave ORDER BY numero"),
            {{QStringLiteral("chave"), numero}});
        QList<double> valores;
        for (const QVariantList& linha : linhas.rows())
            valores << linha.value(0).toDouble();
        return valores;
    }
};

// Each order against the three checks in their order: only the first failure is recorded.
TEST_F(ValidacaoPedidosTest, ChecksStopAtTheFirstFailureWithItsMessage) {
    // Load 77 needs a real row: order 103 is refused for being in it, while 106 passes because its
    // load 999 has none.
    insereRomaneio(77);
    inserePedido(101, 1);                           // good
    inserePedido(102, 2, QStringLiteral("C"));      // another company, also cancelled
    inserePedido(103, 1, QStringLiteral("C"), 77);  // in a load and cancelled
    inserePedido(104, 1, QStringLiteral("C"));      // cancelled
    inserePedido(105, 1, QStringLiteral("R"));      // rejected
    inserePedido(106, 1, QStringLiteral("L"), 999); // points to a load that does not exist
    inserePedido(107, 2, QStringLiteral("L"), 77);  // another company, in a load

    // The order of the checks is company, load, status. Order 103 breaks the last two and gets the
    // load message; 102 breaks the first and the last and gets the company message.
    const struct {
        double pedido;
        QString mensagem; // empty: passes
    } casos[] = {
        {101, {}},
        {102, QStringLiteral("O pedido não é da empresa selecionada.")},
        {103, QStringLiteral("O pedido já está vinculado ao romaneio 77.")},
        {104, QStringLiteral("O pedido está cancelado ou reprovado.")},
        {105, QStringLiteral("O pedido está cancelado ou reprovado.")},
        {106, {}},
        {107, QStringLiteral("O pedido não é da empresa selecionada.")},
        {108, QStringLiteral("O pedido não é da empresa selecionada.")}, // no such order
    };
    // Checked a query at a time, and from the one read of the answer's orders.
    for (const bool carregados : {false, true}) {
        SCOPED_TRACE(carregados ? "carregados" : "um a um");
        ValidacaoPedidos validacao(db, Roteirizador::Roadnet);
        validacao.iniciaImportacao();
        // The list handed over includes 108, which has no row, so an order absent from the single
        // read must be refused just as one that a separate query does not find.
        if (carregados) {
            QList<double> pedidos;
            for (const auto& caso : casos)
                pedidos << caso.pedido;
            validacao.carregaPedidos(pedidos, 1);
        }
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.pedido);
            // The list grows over the whole loop, so each case is measured against the size before
            // its own call: unchanged for a pass, exactly one more for a refusal.
            const qsizetype antes = validacao.inconsistencias().size();
            // 500 is the load being imported, not the one the order already has; the message for
            // 103 names 77, taken from the order.
            EXPECT_EQ(validacao.pedidoInconsistente(500, caso.pedido, 1, QStringLiteral("ABC-1234")),
                      !caso.mensagem.isEmpty());
            if (caso.mensagem.isEmpty()) {
                EXPECT_EQ(validacao.inconsistencias().size(), antes);
            } else {
                // Has to stop the test on failure, since last() below must not be called on an
                // empty list.
                ASSERT_EQ(validacao.inconsistencias().size(), antes + 1);
                EXPECT_EQ(validacao.inconsistencias().last().descricaoInconsistencia, caso.mensagem);
                EXPECT_EQ(validacao.inconsistencias().last().sequencialPedido, caso.pedido);
            }
        }
    }
}

// What the import links is seen by the later checks of the same order; what was read for one company
// is not used for another.
TEST_F(ValidacaoPedidosTest, TheOneReadFollowsTheImportsOwnLinksAndItsCompany) {
    inserePedido(101, 1);
    inserePedido(102, 2);
    ValidacaoPedidos validacao(db, Roteirizador::Roadnet);
    validacao.iniciaImportacao();
    // Order 101 is given twice, as a list with repeats must be accepted, and 102 belongs to
    // company 2 although the read is made for company 1.
    validacao.carregaPedidos({101, 102, 101}, 1);

    EXPECT_FALSE(validacao.pedidoInconsistente(500, 101, 1, QStringLiteral("ABC-1234")));
    // No load 500 is inserted by this test, and a link to a missing load would pass, so the
    // refusal that follows can come only from the link noted here.
    validacao.marcaVinculado(101, 500);
    EXPECT_TRUE(validacao.pedidoInconsistente(501, 101, 1, QStringLiteral("ABC-1234")));
    EXPECT_TRUE(validacao.pedidoInconsistente(501, 102, 1, QStringLiteral("ABC-1234")));
    // The same order was refused a moment ago for company 1. Asked for company 2 it must be looked
    // up afresh and pass, adding nothing to the list.
    EXPECT_FALSE(validacao.pedidoInconsistente(501, 102, 2, QStringLiteral("ABC-1234")));
    // Four calls, two refusals: 101 for its link to load 500, then 102 for its company.
    ASSERT_EQ(validacao.inconsistencias().size(), 2);
    EXPECT_EQ(validacao.inconsistencias()[0].descricaoInconsistencia,
              QStringLiteral("O pedido já está vinculado ao romaneio 500."));
    EXPECT_EQ(validacao.inconsistencias()[1].descricaoInconsistencia,
              QStringLiteral("O pedido não é da empresa selecionada."));

    // A new import reads again.
    validacao.iniciaImportacao();
    // The noted link to load 500 has to be forgotten as well, or 101 would still be refused here.
    EXPECT_FALSE(validacao.pedidoInconsistente(502, 101, 1, QStringLiteral("ABC-1234")));
}

// The update is bound to the order's own column as the checks read it, whether or not a load holds it;
// the import's own link does not change it.
TEST_F(ValidacaoPedidosTest, TheLoadReadIsTheOrdersOwnColumn) {
    insereRomaneio(77);
    inserePedido(101, 1);
    // Load 0 is stored on purpose beside the null of 101: both pass the checks, but they must stay
    // distinguishable when read back.
    inserePedido(102, 1, QStringLiteral("L"), 0);
    inserePedido(103, 1, QStringLiteral("L"), 999);
    for (const bool carregados : {false, true}) {
        SCOPED_TRACE(carregados ? "carregados" : "um a um");
        ValidacaoPedidos validacao(db, Roteirizador::PathFind);
        validacao.iniciaImportacao();
        if (carregados)
            validacao.carregaPedidos({101, 102, 103}, 1);
        // None of the three counts as being in a load: 101 holds null, 102 holds 0 and 103 points
        // to 999, which has no row.
        for (const double pedido : {101, 102, 103})
            EXPECT_FALSE(validacao.pedidoInconsistente(500, pedido, 1, QStringLiteral("ABC-1234")));
        validacao.marcaVinculado(101, 500);
        EXPECT_TRUE(validacao.romaneioLido(101).isNull());
        EXPECT_FALSE(validacao.romaneioLido(102).isNull());
        EXPECT_EQ(validacao.romaneioLido(102).toDouble(), 0);
        EXPECT_EQ(validacao.romaneioLido(103).toDouble(), 999);
    }
}

// Follows a PathFind import from the clearing of old state to one refused order: the row is kept
// in the object, its id goes under key 1, and the order's old reason leaves the table.
TEST_F(ValidacaoPedidosTest, FileImportersKeepTheRowInMemoryAndItsIdInKeyOne) {
    insere(db, QStringLiteral("norax_ven.retorno_roteirizador_inconsis"),
           {{QStringLiteral("sequencial_pedido"), 301},
            {QStringLiteral("descricao_inconsistencia"), QStringLiteral("antiga")}});
    InsereClausulaIn(db, 1, 12345.0); // left by an earlier import
    // Taken from the database server, so the clock of the machine running the test plays no part.
    // The fraction is cut off so that an import date in whole seconds within the same second still
    // compares as not earlier.
    const QDateTime servidor =
        escalar(db, QStringLiteral("SELECT date_trunc('second', clock_timestamp())::timestamp")).toDateTime();

    ValidacaoPedidos validacao(db, Roteirizador::PathFind);
    validacao.iniciaImportacao();
    // The 12345 left under key 1 is gone before any check runs, so ids found there later belong to
    // this import.
    EXPECT_TRUE(chave(1).isEmpty());
    // Order 301 has no row in pedido at all, which this check treats like an order of another
    // company.
    EXPECT_TRUE(validacao.pedidoNaoEhEmpresaCorrente(88, 301, 1, QStringLiteral("ABC 1234")));

    ASSERT_EQ(validacao.inconsistencias().size(), 1);
    const Inconsistencia& linha = validacao.inconsistencias().first();
    EXPECT_GT(linha.idInconsistencia, 0);
    EXPECT_EQ(linha.sequencialRomaneio, 88);
    EXPECT_EQ(linha.sequencialPedido, 301);
    EXPECT_EQ(linha.codigoEmpresa, 1);
    EXPECT_EQ(linha.placa, QStringLiteral("ABC 1234"));
    EXPECT_GE(linha.dataImportacao, servidor);
    // Equality of the whole list shows that the new id is the only one under the key.
    EXPECT_EQ(chave(1), QList<double>{linha.idInconsistencia});
    // Nothing written to the table; the order's earlier reason is deleted (the import's rollback
    // brings it back).
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_inconsis")), 0);
}

// Covers the import that stores its inconsistencies: three refusals through three different
// methods, the replacement of an order's old reason, and the list read back from the table.
TEST_F(ValidacaoPedidosTest, VisilogStoresTheRowWithTheDayOnlyAndKeepsOnlyTheLatestReason) {
    inserePedido(402, 1, QStringLiteral("C"));
    // The negative ids make the seeded rows sort before those the import adds, because the query
    // below orders by id.
    insere(db, QStringLiteral("norax_ven.retorno_roteirizador_inconsis"),
           {{QStringLiteral("id_inconsistencia"), -2},
            {QStringLiteral("sequencial_pedido"), 402},
            {QStringLiteral("descricao_inconsistencia"), QStringLiteral("antiga")}});
    insere(db, QStringLiteral("norax_ven.retorno_roteirizador_inconsis"),
           {{QStringLiteral("id_inconsistencia"), -1},
            {QStringLiteral("sequencial_pedido"), 999},
            {QStringLiteral("descricao_inconsistencia"), QStringLiteral("de outro pedido")}});

    ValidacaoPedidos validacao(db, Roteirizador::Visilog);
    validacao.iniciaImportacao();
    // Replaces the seeded reason of 402, the row with id -2, and leaves the one of order 999
    // alone.
    EXPECT_TRUE(validacao.pedidoCancelado(55, 402, 1, QStringLiteral("XYZ9876")));
    EXPECT_TRUE(validacao.pedidoNaoEhEmpresaCorrente(55, 401, 1, QStringLiteral("XYZ9876")));
    // An unknown plate returns 0 as the vehicle code and records a row too, with order number 0
    // because no single order is at fault.
    EXPECT_EQ(validacao.codigoVeiculo(55, 1, QStringLiteral("XYZ9876")), 0);

    // The day is compared inside the database: the equality holds only if the stored date has no
    // time of day, and no conversion on the client can disturb it.
    const db::Result linhas = db.query(QStringLiteral(
        "SELECT sequencial_romaneio, sequencial_pedido, descricao_inconsistencia, codigo_empresa, placa,"
        "       data_importacao = date_trunc('day', localtimestamp(0)) AS so_o_dia"
        "  FROM norax_ven.retorno_roteirizador_inconsis ORDER BY id_inconsistencia"));
    // Two seeded rows plus three new ones, less the old reason of 402, leaves four.
    ASSERT_EQ(linhas.rowCount(), 4);
    EXPECT_EQ(linhas.value(0, QStringLiteral("descricao_inconsistencia")).toString(),
              QStringLiteral("de outro pedido"));
    // In the order of the three calls above, which is also the order of the generated ids.
    const QStringList esperadas = {QStringLiteral("O pedido está cancelado ou reprovado."),
                                   QStringLiteral("O pedido não é da empresa selecionada."),
                                   QStringLiteral("Veículo não cadastrado.")};
    const QList<double> pedidos = {402, 401, 0};
    // Row 0 is the untouched one of order 999, so the import's rows start at i + 1.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(linhas.value(i + 1, QStringLiteral("descricao_inconsistencia")).toString(), esperadas[i]);
        EXPECT_EQ(linhas.value(i + 1, QStringLiteral("sequencial_pedido")).toDouble(), pedidos[i]);
        EXPECT_EQ(linhas.value(i + 1, QStringLiteral("sequencial_romaneio")).toDouble(), 55);
        EXPECT_EQ(linhas.value(i + 1, QStringLiteral("codigo_empresa")).toDouble(), 1);
        EXPECT_EQ(linhas.value(i + 1, QStringLiteral("placa")).toString(), QStringLiteral("XYZ9876"));
        EXPECT_TRUE(linhas.value(i + 1, QStringLiteral("so_o_dia")).toBool());
    }

    // The list read back is this import's rows (key 1), ordered by order number.
    validacao.releInconsistencias();
    // Three and not four: the row of order 999 is in the table, but its id is not under key 1.
    ASSERT_EQ(validacao.inconsistencias().size(), 3);
    EXPECT_EQ(validacao.inconsistencias()[0].sequencialPedido, 0);
    EXPECT_EQ(validacao.inconsistencias()[1].sequencialPedido, 401);
    EXPECT_EQ(validacao.inconsistencias()[2].sequencialPedido, 402);
    // The calls ran 402, 401, 0 and the list comes back as 0, 401, 402, so the first expected text
    // now belongs to the last entry.
    EXPECT_EQ(validacao.inconsistencias()[2].descricaoInconsistencia, esperadas[0]);
}

// Roadnet and Visilog find a plate whether it is written with a hyphen, a blank or nothing between
// its parts. For PathFind a blank and a hyphen are equal, but leaving the separator out counts:
// ABC1234 does not find ABC-1234, nor does KLM-1234 find KLM1234.
TEST_F(ValidacaoPedidosTest, VehicleLookupComparesPlatesAsEachRoutingProgramWrites) {
    insereVeiculo(10, QStringLiteral("ABC-1234"));
    insereVeiculo(11, QStringLiteral(" DEF 5678 "));
    insereVeiculo(12, QStringLiteral("GHI1J23"), QStringLiteral("I"));
    // A vehicle with an empty plate exists, so a plain comparison would match an empty plate from
    // the import; the cases below expect 0.
    insereVeiculo(13, QStringLiteral(""));
    insereVeiculo(14, QStringLiteral("KLM1234"));

    const struct {
        Roteirizador roteirizador;
        QString placa;
        double veiculo; // 0: not found
    } casos[] = {
        {Roteirizador::Roadnet, QStringLiteral("ABC-1234"), 10},
        {Roteirizador::Roadnet, QStringLiteral("ABC 1234"), 10},
        {Roteirizador::Roadnet, QStringLiteral("ABC1234"), 10},
        {Roteirizador::Roadnet, QStringLiteral("DEF-5678"), 11},
        {Roteirizador::Roadnet, QStringLiteral("KLM-1234"), 14},
        {Roteirizador::Roadnet, QStringLiteral("GHI1J23"), 0}, // inactive
        {Roteirizador::Roadnet, QStringLiteral(""), 0},        // an empty plate is no plate
        {Roteirizador::Roadnet, QStringLiteral("ZZZ9999"), 0},
        {Roteirizador::Visilog, QStringLiteral("ABC 1234"), 10},
        {Roteirizador::Visilog, QStringLiteral("ABC1234"), 10},
        {Roteirizador::Visilog, QStringLiteral("GHI1J23"), 0},
        {Roteirizador::PathFind, QStringLiteral("ABC 1234"), 10},
        {Roteirizador::PathFind, QStringLiteral("ABC-1234"), 10},
        {Roteirizador::PathFind, QStringLiteral("ABC1234"), 0},
        {Roteirizador::PathFind, QStringLiteral("DEF-5678"), 11},
        {Roteirizador::PathFind, QStringLiteral("KLM-1234"), 0},
        {Roteirizador::PathFind, QStringLiteral(""), 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 '%2'").arg(int(caso.roteirizador)).arg(caso.placa).toStdString());
        // A new object for each case, so that the list holds nothing from the case before and a
        // miss leaves exactly one row.
        ValidacaoPedidos validacao(db, caso.roteirizador);
        validacao.iniciaImportacao();
        EXPECT_EQ(validacao.codigoVeiculo(31, 1, caso.placa), caso.veiculo);
        // An import that is not from a file has its rows in the table, and they reach the list
        // only when read back.
        if (!validacao.importacaoDeArquivo())
            validacao.releInconsistencias();
        if (caso.veiculo == 0) {
            ASSERT_EQ(validacao.inconsistencias().size(), 1);
            const Inconsistencia& linha = validacao.inconsistencias().first();
            EXPECT_EQ(linha.descricaoInconsistencia, QStringLiteral("Veículo não cadastrado."));
            EXPECT_EQ(linha.sequencialPedido, 0);
            EXPECT_EQ(linha.sequencialRomaneio, 31);
            // The plate is recorded as the routing program wrote it: KLM-1234 keeps its hyphen.
            EXPECT_EQ(linha.placa, caso.placa);
        } else {
            EXPECT_TRUE(validacao.inconsistencias().isEmpty());
        }
    }
}

TEST_F(ValidacaoPedidosTest, SequenceAdjustmentRunsOncePerLoadOfKeyTwo) {
    // Puts a wrapper in the procedure's place: the real one is renamed, and the new one under the
    // old name logs the load and then calls it. The test can so count the calls and still see the
    // real renumbering.
    db.executeScript(QStringLiteral(
        "CREATE TABLE public.ajustes (romaneio numeric);"
        "ALTER PROCEDURE norax_ven.pkg_romaneio_ajusta_sequencia_pedidos(numeric)"
        "  RENAME TO pkg_romaneio_ajusta_sequencia_pedidos_original;"
        "CREATE PROCEDURE norax_ven.pkg_romaneio_ajusta_sequencia_pedidos(p numeric) LANGUAGE plpgsql AS $$"
        "BEGIN INSERT INTO public.ajustes VALUES (p);"
        "      CALL norax_ven.pkg_romaneio_ajusta_sequencia_pedidos_original(p); END $$;"));
    insereRomaneio(71);
    insereRomaneio(72);
    inserePedido(601, 1, QStringLiteral("L"), 71);
    inserePedido(602, 1, QStringLiteral("L"), 71);
    inserePedido(603, 1, QStringLiteral("L"), 72);
    // The numbers 40 and 10 have gaps and run against the order numbers, so the result shows that
    // renumbering follows the old sequence: 602 goes from 10 to 1 and 601 from 40 to 2.
    db.execute(
        QStringLiteral("UPDATE norax_ven.pedido SET ordem_entrega = 40 WHERE sequencial_pedido = 601"));
    db.execute(
        QStringLiteral("UPDATE norax_ven.pedido SET ordem_entrega = 10 WHERE sequencial_pedido = 602"));

    ValidacaoPedidos validacao(db, Roteirizador::Roadnet);
    validacao.iniciaImportacao();
    // The lists are filled after iniciaImportacao, which empties key 2 for a Roadnet import.
    InsereClausulaIn(db, 2, 71.0);
    InsereClausulaIn(db, 2, 72.0);
    InsereClausulaIn(db, 3, 73.0); // another list: not adjusted
    validacao.AjustaOrdemPedidos();

    // Three orders but two loads, hence two calls: the procedure runs per load, not per order.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM public.ajustes")), 2);
    // The count alone would also be 2 if one load had been adjusted twice, so the distinct loads
    // are counted too.
    EXPECT_EQ(conta(QStringLiteral(
                  "SELECT count(DISTINCT romaneio) FROM public.ajustes WHERE romaneio IN (71, 72)")),
              2);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT ordem_entrega FROM norax_ven.pedido WHERE sequencial_pedido = 602")), 1);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT ordem_entrega FROM norax_ven.pedido WHERE sequencial_pedido = 601")), 2);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT ordem_entrega FROM norax_ven.pedido WHERE sequencial_pedido = 603")), 1);
}

// A file import starts with keys 1 and 2 empty; a Visilog import clears key 1 and leaves key 2 as
// it was.
TEST_F(ValidacaoPedidosTest, StartOfAFileImportClearsKeysOneAndTwoOnly) {
    InsereClausulaIn(db, 1, 1.0);
    InsereClausulaIn(db, 2, 2.0);
    InsereClausulaIn(db, 3, 3.0);
    // The object is a temporary, gone at the end of the statement; what is tested is its lasting
    // effect on the table.
    ValidacaoPedidos(db, Roteirizador::Roadnet).iniciaImportacao();
    EXPECT_TRUE(chave(1).isEmpty());
    EXPECT_TRUE(chave(2).isEmpty());
    EXPECT_EQ(chave(3), QList<double>{3});

    // Both keys are filled again because the Roadnet start has just emptied them.
    InsereClausulaIn(db, 1, 1.0);
    InsereClausulaIn(db, 2, 2.0);
    ValidacaoPedidos(db, Roteirizador::Visilog).iniciaImportacao();
    EXPECT_TRUE(chave(1).isEmpty());
    EXPECT_EQ(chave(2), QList<double>{2});
}

} // namespace
