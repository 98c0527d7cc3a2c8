/*
 * Checks how the loads and orders of an imported return are listed, and how switching a load's
 * cross-docking mark rewrites the loading order of its orders. The fixture imports an answer file
 * that gives two loads, one free to switch and one whose loading has started. Part of the tests
 * call the detalhes functions directly and compare the orders as "number:sequence" text, two of
 * them with further connections to provoke waits on locks; the rest work through the details
 * window. The same rules run through both: marking loads in delivery order, unmarking reverses the
 * loading order, and a load that has started or has no sequence is refused and left as it was.
 */
#include "console/roteirizados_detalhes.h"
#include "console/roteirizados_detalhes_window.h"
#include "import/importacao_pathfind.h"
#include "import/importacao_roadnet.h"
#include "import/importacao_visilog.h"
#include "platform/grid/data_grid_widget.h"
#include "support/filhos_concorrentes.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <atomic>
#include <libpq-fe.h>
#include <thread>

namespace {

using Kind = UserInteraction::Kind;

// A Roadnet answer imported with the real importer: route 1 on ABC-1234 with orders 1001, 1002,
// 1003; route 2 on XYZ9876 with 1004 and 1005. Order 1004 already has a lot picked, so the loading
// of the second load has started.
class Detalhes : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The orders must exist before the import, which links them to loads. Vehicle 11 has
        // neither model nor owner, so the listing test can check that its load is still shown,
        // with nulls.
        db.executeScript(QStringLiteral(R"(
INSERT INTO norax_fin.cliente (codigo_cliente, razao_social) VALUES
    (1, 'Mercearia São João'), (2, 'Padaria Central');
INSERT INTO norax_fro.modelo (codigo_modelo, descricao) VALUES (1, 'Volvo VM 270');
INSERT INTO norax_fro.proprietario (codigo_proprietario, descricao) VALUES (1, 'Frota própria');
INSERT INTO norax_fro.equipamento (codigo_equipamento, numero_placa, codigo_modelo, codigo_proprietario)
VALUES (10, 'ABC-1234', 1, 1), (11, 'XYZ9876', NULL, NULL);
INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao, data_emissao, valor)
VALUES (1001, 1, 1, 'L', '2026-12-01', 100.5), (1002, 1, 2, 'L', '2026-12-02', 20),
       (1003, 1, 1, 'L', '2026-12-03', 30), (1004, 1, 2, 'L', '2026-12-04', 40),
       (1005, 1, 1, 'L', '2026-12-05', 50), (1006, 1, 2, 'L', '2026-12-06', 60);
INSERT INTO norax_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto)
VALUES (1, 1004, 1);
INSERT INTO norax_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido) VALUES (1, 1);
)"));
        // The third field is the stop within the route, the fifth the order and the last the
        // route. Two routes make two loads, and the stops 1, 2, 3 become the loading orders of
        // 1001, 1002, 1003.
        id = importa({"ABC-1234;12,5;1;2026-12-10;1001;1", "ABC-1234;12,5;2;2026-12-10;1002;1",
                      "ABC-1234;12,5;3;2026-12-10;1003;1", "XYZ9876;8;1;2026-12-10;1004;2",
                      "XYZ9876;8;2;2026-12-10;1005;2"});
        ASSERT_GT(id, 0);
        // Another return, whose order must not show under the first.
        ASSERT_GT(importa({"XYZ9876;3;1;2026-12-10;1006;1"}), 0);
        romaneio1 = romaneioDe(1001);
        romaneio2 = romaneioDe(1004);
        // The listings expect the first route's load on top, and the window tests address the
        // loads by row, so this order is checked before a test relies on it.
        ASSERT_LT(romaneio1, romaneio2);
        // Whatever the imports reported is dropped, so the checks for an empty message list
        // concern the test's own steps.
        interacao.messages.clear();
    }

    double importa(std::initializer_list<const char*> linhas) {
        QStringList lista;
        for (const char* l : linhas)
            lista << QString::fromLatin1(l);
        // The counter gives a new name per call, retorno1.txt and then retorno2.txt, so a later
        // import reads its own file.
        const QString caminho = pasta.filePath(QStringLiteral("retorno%1.txt").arg(++arquivos));
        QFile file(caminho);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString& linha : lista)
            file.write(linha.toLatin1() + "\r\n");
        // Closing writes out what is still buffered; the importer opens the file by its path and
        // could otherwise find it incomplete.
        file.close();
        NoProgress progresso;
        ImportacaoRoadnet importacao(db, progresso, QStringLiteral("0"));
        return importacao.processaRetorno(caminho, 1);
    }

    double romaneioDe(int pedido) {
        return escalar(db,
                       QStringLiteral(
                           "SELECT sequencial_romaneio FROM norax_ven.pedido WHERE sequencial_pedido = :p"),
                       {{QStringLiteral("p"), pedido}})
            .toDouble();
    }

    // "pedido:ordem" of the load's orders, by order number.
    QString ordens(double romaneio) {
        // Sorted by order number and not by sequence, so the expected texts keep the orders in the
        // same places and just the numbers after the colon change. A null sequence is written as a
        // dash.
        return escalar(
                   db,
                   QStringLiteral(
                       "SELECT string_agg(sequencial_pedido || ':' || COALESCE(ordem_carregamento::text, "
                       "'-'), ' '"
                       " ORDER BY sequencial_pedido) FROM norax_ven.pedido WHERE sequencial_romaneio = :r"),
                   {{QStringLiteral("r"), romaneio}})
            .toString();
    }

    void defineOrdens(double romaneio, const QString& carregamento, const QString& entrega) {
        // Gives the nth order of the load, by number, the nth word of both strings, with a dash
        // meaning null: "- 1 2" leaves 1001 without a sequence and gives 1002 a 1 and 1003 a 2.
        // The joins are inner, so both strings need one word per order; an order past the last
        // word would keep its old values.
        db.execute(QStringLiteral(R"(
UPDATE norax_ven.pedido p
   SET ordem_carregamento = NULLIF(c.v, '-')::numeric, ordem_entrega = NULLIF(e.v, '-')::numeric
  FROM (SELECT sequencial_pedido, row_number() OVER (ORDER BY sequencial_pedido) AS n
          FROM norax_ven.pedido WHERE sequencial_romaneio = :r) q
  JOIN unnest(string_to_array(:c, ' ')) WITH ORDINALITY c(v, n) ON c.n = q.n
  JOIN unnest(string_to_array(:e, ' ')) WITH ORDINALITY e(v, n) ON e.n = q.n
 WHERE p.sequencial_pedido = q.sequencial_pedido)"),
                   {{QStringLiteral("r"), romaneio},
                    {QStringLiteral("c"), carregamento},
                    {QStringLiteral("e"), entrega}});
    }

    int crossDocking(double romaneio) {
        // Read from the table, so the window tests can tell the stored mark from the one shown in
        // the grid.
        return escalar(db,
                       QStringLiteral(
                           "SELECT cross_docking FROM norax_ven.romaneio WHERE sequencial_romaneio = :r"),
                       {{QStringLiteral("r"), romaneio}})
            .toInt();
    }

    QTemporaryDir pasta;
    int arquivos = 0;
    ScriptedInteraction interacao;
    double id = 0;
    double romaneio1 = 0;
    double romaneio2 = 0;
};

// Flattens rows into text so that a whole result is compared at once. A null becomes the word
// null, which keeps it apart from an empty string, and a date with time is cut down to its date.
QStringList linhas(const db::Result& result, const QStringList& campos) {
    QStringList saida;
    for (int r = 0; r < result.rowCount(); ++r) {
        QStringList valores;
        for (const QString& campo : campos) {
            const QVariant v = result.value(r, campo);
            valores << (v.isNull()                           ? QStringLiteral("null")
                        : v.typeId() == QMetaType::QDateTime ? v.toDateTime().date().toString(Qt::ISODate)
                                                             : v.toString());
        }
        saida << valores.join(u'|');
    }
    return saida;
}

TEST_F(Detalhes, ListsTheLoadsOfTheReturnAndTheirOrdersInLoadingOrder) {
    const db::Result romaneios = detalhes::abreRomaneios(db, id);
    const QString r1 = QString::number(qlonglong(romaneio1));
    const QString r2 = QString::number(qlonglong(romaneio2));
    // The last field tells whether loading has started: 1 for the second load, because a lot is
    // already picked for its order 1004.
    EXPECT_EQ(linhas(romaneios, {QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("CROSS_DOCKING"),
                                 QStringLiteral("NUMERO_PLACA"), QStringLiteral("MODELO"),
                                 QStringLiteral("PROPRIETARIO"), QStringLiteral("CARREGAMENTO_INICIADO")}),
              (QStringList{r1 + QStringLiteral("|0|ABC-1234|Volvo VM 270|Frota própria|0"),
                           r2 + QStringLiteral("|0|XYZ9876|null|null|1")}));
    EXPECT_FALSE(romaneios.value(0, QStringLiteral("DATA_SAIDA")).isNull());

    const db::Result pedidos = detalhes::abrePedidos(db, id);
    // The orders of both loads come in one result, sorted by load and then by loading order. Order
    // 1006 belongs to the other return and must be absent.
    EXPECT_EQ(linhas(pedidos, {QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("SEQUENCIAL_PEDIDO"),
                               QStringLiteral("DATA_EMISSAO"), QStringLiteral("RAZAO_SOCIAL"),
                               QStringLiteral("VALOR"), QStringLiteral("ORDEM_CARREGAMENTO")}),
              (QStringList{r1 + QStringLiteral("|1001|2026-12-01|Mercearia São João|100.5|1"),
                           r1 + QStringLiteral("|1002|2026-12-02|Padaria Central|20|2"),
                           r1 + QStringLiteral("|1003|2026-12-03|Mercearia São João|30|3"),
                           r2 + QStringLiteral("|1004|2026-12-04|Padaria Central|40|1"),
                           r2 + QStringLiteral("|1005|2026-12-05|Mercearia São João|50|2")}));
}

TEST_F(Detalhes, CrossDockingLoadsInDeliveryOrderAndUnmarkingReversesTheLoadingOrder) {
    // Marking copies the delivery orders, nulls included. Unmarking numbers the orders anew from
    // 1, walking the old loading order downwards with a null first: "- 1 2" is walked as 1001,
    // 1003, 1002, which gives 1001:1 1002:3 1003:2.
    const struct {
        const char* antes;   // loading orders of 1001 1002 1003
        const char* entrega; // delivery orders
        bool marca;
        const char* depois;
        int cross;
    } casos[] = {
        {"1 2 3", "2 3 1", true, "1001:2 1002:3 1003:1", 1},
        {"1 2 3", "1 2 3", false, "1001:3 1002:2 1003:1", 0},
        {"3 2 1", "1 2 3", false, "1001:1 1002:2 1003:3", 0}, // twice gives back the first order
        {"- 1 2", "1 2 3", false, "1001:1 1002:3 1003:2", 0}, // no loading order comes first
        {"1 2 3", "- 2 1", true, "1001:- 1002:2 1003:1", 1},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.antes) + (caso.marca ? " marca" : " desmarca"));
        // Both sequences and the mark are written afresh for each case, so no case depends on what
        // the one before it left.
        defineOrdens(romaneio1, QString::fromLatin1(caso.antes), QString::fromLatin1(caso.entrega));
        // The mark starts out opposite to the expected one, which proves that the switch wrote it.
        db.execute(
            QStringLiteral("UPDATE norax_ven.romaneio SET cross_docking = :c WHERE sequencial_romaneio = :r"),
            {{QStringLiteral("c"), caso.marca ? 0 : 1}, {QStringLiteral("r"), romaneio1}});
        const auto resultado = caso.marca ? detalhes::marcaCrossDocking(db, romaneio1)
                                          : detalhes::desmarcaCrossDocking(db, romaneio1);
        EXPECT_EQ(resultado, detalhes::ResultadoCrossDocking::Alterado);
        EXPECT_EQ(ordens(romaneio1), QString::fromLatin1(caso.depois));
        EXPECT_EQ(crossDocking(romaneio1), caso.cross);
    }
    // The other load is untouched.
    EXPECT_EQ(ordens(romaneio2), QStringLiteral("1004:1 1005:2"));
}

// Each importer leaves its own sequence: Roadnet both orders, Visilog only the loading order (last
// delivery loaded first), PathFind only the delivery order (the host's numbering). The switch works
// from the one the load has; a load with neither is refused with nothing written.
TEST_F(Detalhes, EachSwitchWorksFromTheSequenceTheImporterLeft) {
    // Two separate groups of three orders, one for each import below, so that the two loads share
    // none.
    db.executeScript(QStringLiteral(
        "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao)"
        " SELECT g, 1, 1, 'L' FROM generate_series(2001, 2003) g"
        " UNION ALL SELECT g, 1, 1, 'L' FROM generate_series(3001, 3003) g;"));
    NoProgress progresso;
    // Visilog: 2001 delivered second, 2002 third, 2003 first.
    ImportacaoVisilog visilog(db, progresso, QStringLiteral("0"));
    // With three stops, the loading order is 4 minus the stop: 2001 at stop 2 gets 2, 2002 at stop
    // 3 gets 1 and 2003 at stop 1 gets 3. Delivery orders stay null after this import.
    ASSERT_GT(visilog.processaRetorno(
                  QStringLiteral("[{\"ROT_PLACA\":\"ABC-1234\",\"ROT_CODROTA\":\"R1\",\"ROT_LISTPED\":["
                                 "{\"PED_DOC\":2001,\"PED_ROTA_SEQ\":2,\"PED_ROTA\":1},"
                                 "{\"PED_DOC\":2002,\"PED_ROTA_SEQ\":3,\"PED_ROTA\":1},"
                                 "{\"PED_DOC\":2003,\"PED_ROTA_SEQ\":1,\"PED_ROTA\":1}]}]"),
                  1),
              0);
    // PathFind: the same stops.
    const QString caminho = pasta.filePath(QStringLiteral("pathfind.txt"));
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // A fixed-width line: 75 padded characters plus 15 for the two numbers. leftJustified does not
    // shorten a longer text, so the length check below catches a header that would push the later
    // columns out of place.
    const QString cabecalho = QStringLiteral("HEADER ABC-1234ROTA 01  03CD SAO PAULO").leftJustified(75) +
                              QStringLiteral("   10.00   0.00");
    ASSERT_EQ(cabecalho.size(), 90);
    arquivo.write(cabecalho.toLatin1() + "\r\n");
    // Pairs of stop and order. The stop is padded with zeros to three digits, so 2 is written as
    // 002 and the columns after it do not move.
    for (const auto& [sequencia, pedido] : {std::pair{2, 3001}, {3, 3002}, {1, 3003}})
        arquivo.write(QStringLiteral("PED    ABC-1234 %1            101                    %2   -23.500000 "
                                     "-46.600000\r\n")
                          .arg(sequencia, 3, 10, QLatin1Char('0'))
                          .arg(pedido)
                          .toLatin1());
    arquivo.close();
    ImportacaoPathFind importacaoPathFind(db, progresso, QStringLiteral("0"));
    ASSERT_GT(importacaoPathFind.processaRetorno(caminho, 1), 0)
        << interacao.texts().join(u'\n').toStdString();

    // The loads are found through one order of each group, since an import returns the id of the
    // return and not the numbers of its loads.
    const double doVisilog = romaneioDe(2001), doPathFind = romaneioDe(3001);
    // The counterpart of ordens for the delivery order, with the same dash for null.
    const auto entregas = [this](double romaneio) {
        return escalar(db,
                       QStringLiteral(
                           "SELECT string_agg(sequencial_pedido || ':' || COALESCE(ordem_entrega::text, "
                           "'-'), ' ' ORDER BY sequencial_pedido) FROM norax_ven.pedido"
                           " WHERE sequencial_romaneio = :r"),
                       {{QStringLiteral("r"), romaneio}})
            .toString();
    };
    // As each importer leaves its load.
    ASSERT_EQ(ordens(doVisilog), QStringLiteral("2001:2 2002:1 2003:3"));
    ASSERT_EQ(entregas(doVisilog), QStringLiteral("2001:- 2002:- 2003:-"));
    ASSERT_EQ(ordens(doPathFind), QStringLiteral("3001:- 3002:- 3003:-"));
    ASSERT_EQ(entregas(doPathFind), QStringLiteral("3001:2 3002:3 3003:1"));

    // Cross-docking loads in delivery order, whichever importer wrote it.
    EXPECT_EQ(detalhes::marcaCrossDocking(db, doVisilog), detalhes::ResultadoCrossDocking::Alterado);
    // There is no delivery order to copy, so it is worked out by reversing the loading order: 2 1
    // 3 becomes 2 3 1, which are the stops of the imported file.
    EXPECT_EQ(ordens(doVisilog), QStringLiteral("2001:2 2002:3 2003:1"));
    // Unmarking reverses 2 3 1 once more and arrives at the sequence the importer had left.
    EXPECT_EQ(detalhes::desmarcaCrossDocking(db, doVisilog), detalhes::ResultadoCrossDocking::Alterado);
    EXPECT_EQ(ordens(doVisilog), QStringLiteral("2001:2 2002:1 2003:3"));
    // Unmarked, the last delivered is loaded first.
    EXPECT_EQ(detalhes::desmarcaCrossDocking(db, doPathFind), detalhes::ResultadoCrossDocking::Alterado);
    // There is no loading order to reverse, so the delivery order 2 3 1 is walked from its end:
    // 3002 is delivered last and gets 1, 3001 gets 2 and 3003 gets 3.
    EXPECT_EQ(ordens(doPathFind), QStringLiteral("3001:2 3002:1 3003:3"));
    EXPECT_EQ(crossDocking(doPathFind), 0);
    // The delivery order is there to be copied, so the loading order becomes 2 3 1, whatever the
    // unmarking wrote before.
    EXPECT_EQ(detalhes::marcaCrossDocking(db, doPathFind), detalhes::ResultadoCrossDocking::Alterado);
    EXPECT_EQ(ordens(doPathFind), QStringLiteral("3001:2 3002:3 3003:1"));
    EXPECT_EQ(crossDocking(doPathFind), 1);

    // A load with no sequence at all is refused both ways and left as it was.
    db.execute(QStringLiteral("UPDATE norax_ven.pedido SET ordem_carregamento = NULL, ordem_entrega = NULL"
                              " WHERE sequencial_romaneio = :r"),
               {{QStringLiteral("r"), doVisilog}});
    // The mark is set to 1 so that an unmarking which cleared it despite the refusal would be
    // noticed.
    db.execute(
        QStringLiteral("UPDATE norax_ven.romaneio SET cross_docking = 1 WHERE sequencial_romaneio = :r"),
        {{QStringLiteral("r"), doVisilog}});
    for (const bool marca : {true, false}) {
        SCOPED_TRACE(marca);
        EXPECT_EQ(marca ? detalhes::marcaCrossDocking(db, doVisilog)
                        : detalhes::desmarcaCrossDocking(db, doVisilog),
                  detalhes::ResultadoCrossDocking::SemSequencia);
        EXPECT_EQ(ordens(doVisilog), QStringLiteral("2001:- 2002:- 2003:-"));
        EXPECT_EQ(crossDocking(doVisilog), 1);
        // A refusal must not leave a transaction open, since the same connection serves the calls
        // that follow.
        EXPECT_FALSE(db.inTransaction());
    }
    EXPECT_EQ(detalhes::mensagemSemSequencia(doVisilog),
              QStringLiteral("O romaneio %1 não tem ordem de carregamento nem de entrega: a sequência de "
                             "carregamento não foi alterada.")
                  .arg(qlonglong(doVisilog)));
}

TEST_F(Detalhes, ALoadWhoseLoadingStartedIsNeverSwitched) {
    // The sequences differ on purpose: a switch wrongly carried out would turn 1 2 into 2 1 in
    // either direction, and the comparison below would show it.
    defineOrdens(romaneio2, QStringLiteral("1 2"), QStringLiteral("2 1"));
    EXPECT_EQ(detalhes::marcaCrossDocking(db, romaneio2),
              detalhes::ResultadoCrossDocking::CarregamentoIniciado);
    EXPECT_EQ(detalhes::desmarcaCrossDocking(db, romaneio2),
              detalhes::ResultadoCrossDocking::CarregamentoIniciado);
    EXPECT_EQ(ordens(romaneio2), QStringLiteral("1004:1 1005:2"));
    EXPECT_EQ(crossDocking(romaneio2), 0);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(Detalhes, TwoUsersSwitchingOneLoadRunOneAfterTheOtherAndTheLastCommitWins) {
    // The stored sequence and the one the other user is about to write have to differ, or the
    // result could not tell which of them was reversed.
    defineOrdens(romaneio1, QStringLiteral("1 2 3"), QStringLiteral("2 3 1"));
    // Another user holds the load in the middle of their own switch.
    PGconn* outro = testDb->connect();
    ASSERT_EQ(PQstatus(outro), CONNECTION_OK);
    // Success is a finished command or a set of rows, because the statements below include a
    // SELECT. The result is freed on both outcomes.
    const auto roda = [outro](const char* sql) {
        PGresult* r = PQexec(outro, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    };
    ASSERT_TRUE(roda("BEGIN"));
    // The row lock lasts until the COMMIT further down, so a switch that needs this row has to
    // wait for it.
    ASSERT_TRUE(
        roda(QStringLiteral("SELECT 1 FROM norax_ven.romaneio WHERE sequencial_romaneio = %1 FOR UPDATE")
                 .arg(qlonglong(romaneio1))
                 .toUtf8()
                 .constData()));
    ASSERT_TRUE(roda(QStringLiteral("UPDATE norax_ven.pedido SET ordem_carregamento = ordem_entrega "
                                    "WHERE sequencial_romaneio = %1")
                         .arg(qlonglong(romaneio1))
                         .toUtf8()
                         .constData()));

    // This user unmarks meanwhile: it waits for the other's commit and walks the committed orders.
    db::Database meu;
    // The thread gets a connection of its own, because one libpq connection must not be used by
    // two threads at once and db is busy polling below.
    meu.open(testDb->conninfo());
    std::thread desmarca([&] { detalhes::desmarcaCrossDocking(meu, romaneio1); });
    // Goes on when some session of this database is waiting for a lock. A COMMIT sent without this
    // check could come before the thread had reached the lock, and the wait would not be tested.
    for (;;) {
        const int esperando =
            escalar(db, QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                       "WHERE wait_event_type = 'Lock' AND datname = current_database()"))
                .toInt();
        if (esperando > 0)
            break;
        std::this_thread::yield();
    }
    ASSERT_TRUE(roda("COMMIT"));
    // Joined before the result is read. Reversing the committed 2 3 1 gives 2 1 3; a switch that
    // had worked from the earlier 1 2 3 would have left 3 2 1.
    desmarca.join();
    PQfinish(outro);

    // The other user's sequence 2 3 1, reversed as a whole.
    EXPECT_EQ(ordens(romaneio1), QStringLiteral("1001:2 1002:1 1003:3"));
    EXPECT_EQ(crossDocking(romaneio1), 0);
}

TEST_F(Detalhes, ASwitchWaitingForAnImportHoldsNoneOfTheLoadsOtherOrders) {
    defineOrdens(romaneio1, QStringLiteral("1 2 3"), QStringLiteral("3 2 1"));
    // Relinked to the load highest first: the table and its index both meet them from 1003 down.
    const QString romaneio = QString::number(qlonglong(romaneio1));
    // PostgreSQL writes a new row version on an update, so the order of these statements decides
    // how the rows lie in the table. The links are first removed and then set again, both from
    // 1003 down.
    for (const char* pedido : {"1003", "1002", "1001"})
        db.execute(QStringLiteral("UPDATE norax_ven.pedido SET sequencial_romaneio = NULL "
                                  "WHERE sequencial_pedido = %1")
                       .arg(QLatin1String(pedido)));
    for (const char* pedido : {"1003", "1002", "1001"})
        db.execute(QStringLiteral("UPDATE norax_ven.pedido SET sequencial_romaneio = %1 "
                                  "WHERE sequencial_pedido = %2")
                       .arg(romaneio, QLatin1String(pedido)));

    // An import linking 1001 and 1003 takes them by number; it holds the first.
    db::Database importacao;
    importacao.open(testDb->conninfo());
    importacao.begin();
    // Shorter than the deadlock check, so that a crosswise wait shows as this session's failure.
    importacao.execute(QStringLiteral("SET LOCAL lock_timeout = '200ms'"));
    // An empty text means the order was locked. The lock stays with this open transaction until
    // its rollback.
    ASSERT_EQ(bloqueiaPedido(importacao, 1001), QString());

    db::Database meu;
    meu.open(testDb->conninfo());
    QString erroDoUsuario;
    // Starts with a value other than the expected one, so a switch that ended in an exception
    // cannot pass for a successful one.
    detalhes::ResultadoCrossDocking resultado = detalhes::ResultadoCrossDocking::SemSequencia;
    std::atomic<bool> terminou = false;
    // The error is caught inside the thread, since an exception leaving a thread function ends the
    // whole program. The flag is set after success and failure alike, which lets the loop below
    // stop even if no wait was seen.
    std::thread marca([&] {
        try {
            resultado = detalhes::marcaCrossDocking(meu, romaneio1);
        } catch (const db::DatabaseError& erro) {
            erroDoUsuario = erro.text();
        }
        terminou = true;
    });
    while (!terminou &&
           escalar(db, QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                      "WHERE wait_event_type = 'Lock' AND datname = current_database()"))
                   .toInt() == 0)
        std::this_thread::yield();

    // The user's switch waits for 1001 without having taken 1003 first: the import goes on.
    EXPECT_EQ(bloqueiaPedido(importacao, 1003), QString());
    // Must come before the join: the switch is waiting for a lock held by this transaction, and
    // joining first would block for good. The text and result written by the thread are read after
    // the join, so they need no lock of their own.
    importacao.rollback();
    marca.join();

    EXPECT_EQ(erroDoUsuario, QString());
    EXPECT_EQ(resultado, detalhes::ResultadoCrossDocking::Alterado);
    // The delivery order 3 2 1 was copied in full once the import let go.
    EXPECT_EQ(ordens(romaneio1), QStringLiteral("1001:3 1002:2 1003:1"));
    EXPECT_EQ(crossDocking(romaneio1), 1);
}

// The window as the console hands a return over.
class DetalhesJanela : public Detalhes {
protected:
    std::unique_ptr<TF_RoteirizadosDetalhes> abre(int layout, int crossDocking) {
        // The return and the parameters are handed over before the window is shown, and pending
        // events are run, so a test gets it with its grids filled.
        auto janela = std::make_unique<TF_RoteirizadosDetalhes>(db);
        janela->setRetorno(id);
        janela->setParametros(layout, crossDocking);
        janela->show();
        QCoreApplication::processEvents();
        return janela;
    }

    static QStringList visiveis(DataGrid* grid) {
        // The captions come in the order of the visible columns, so the comparison covers position
        // as well as presence.
        QStringList legendas;
        for (const GridColumn& coluna : grid->visibleColumns())
            legendas << coluna.caption;
        return legendas;
    }

    // A click on a load's check box, as the grid posts it.
    static void clica(DataGrid* grid, int row) {
        // Sends the opposite of the present check state through the model, so the same call ticks
        // and unticks. If the window refuses the change, the model is expected to show the old
        // mark again.
        GridModel* model = grid->model();
        const QModelIndex celula = model->index(row, model->columnOf(QStringLiteral("CROSS_DOCKING")));
        const bool marcado = model->data(celula, Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(celula, marcado ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

TEST_F(DetalhesJanela, ColumnsAndSelectionButtonsFollowTheLayoutAndTheCrossDockingParameter) {
    // The cross-docking parameter adds its column after the load number and shows the selection
    // buttons. Layout 4 adds an id column to both grids, and neither setting touches the other's
    // columns.
    const struct {
        int layout, cross;
        QStringList romaneios, pedidos;
        bool botoes;
    } casos[] = {
        {5,
         0,
         {"Romaneio", "Data Saída", "Hora Saída", "Placa", "Modelo", "Proprietário"},
         {"Pedido", "Emissão", "Cliente", "Valor", "Ordem"},
         false},
        {5,
         1,
         {"Romaneio", "Cross Docking", "Data Saída", "Hora Saída", "Placa", "Modelo", "Proprietário"},
         {"Pedido", "Emissão", "Cliente", "Valor", "Ordem"},
         true},
        {4,
         0,
         {"Romaneio", "ID Ravex", "Data Saída", "Hora Saída", "Placa", "Modelo", "Proprietário"},
         {"Pedido", "ID Ravex", "Emissão", "Cliente", "Valor", "Ordem"},
         false},
    };
    for (const auto& caso : casos) {
        // Makes a distinct number for each case in a failure report: layout 5 with cross-docking
        // reads 51.
        SCOPED_TRACE(caso.layout * 10 + caso.cross);
        auto janela = abre(caso.layout, caso.cross);
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Pedidos Detalhes"));
        EXPECT_EQ(janela->lblRetorno->text(), QString::number(qlonglong(id)));
        EXPECT_EQ(visiveis(janela->cxGridPedidosDBTableView), caso.romaneios);
        EXPECT_EQ(visiveis(janela->cxGridPedidosDBTableView2), caso.pedidos);
        // isVisible is true just when the window itself is shown, which abre has seen to.
        EXPECT_EQ(janela->pnlBotoesSelecao->isVisible(), caso.botoes);
        EXPECT_EQ(janela->cxGridPedidosDBTableView->model()->rowCount(), 2);
        // The first load is focused and its three orders are listed below.
        GridModel* pedidos = janela->cxGridPedidosDBTableView2->model();
        ASSERT_EQ(pedidos->rowCount(), 3);
        EXPECT_EQ(pedidos->displayText(0, pedidos->columnOf(QStringLiteral("SEQUENCIAL_PEDIDO"))),
                  QStringLiteral("1001"));
        // The rows stand for the loading sequence, so the user must not be able to sort them by
        // another column.
        EXPECT_FALSE(janela->cxGridPedidosDBTableView2->isSortingAllowed());
    }
}

TEST_F(DetalhesJanela, TickingALoadSwitchesItAndALoadBeingLoadedKeepsItsMark) {
    // Delivery differs from both the present loading order and its reverse, so copying cannot be
    // mistaken for reversing.
    defineOrdens(romaneio1, QStringLiteral("1 2 3"), QStringLiteral("3 1 2"));
    auto janela = abre(5, 1);
    DataGrid* romaneios = janela->cxGridPedidosDBTableView;

    clica(romaneios, 0);
    EXPECT_EQ(crossDocking(romaneio1), 1);
    EXPECT_EQ(ordens(romaneio1), QStringLiteral("1001:3 1002:1 1003:2"));
    // The orders below were read again: loading order 1 is now 1002.
    GridModel* pedidos = janela->cxGridPedidosDBTableView2->model();
    EXPECT_EQ(pedidos->displayText(0, pedidos->columnOf(QStringLiteral("SEQUENCIAL_PEDIDO"))),
              QStringLiteral("1002"));
    // A successful switch says nothing; the warning below is therefore the first message of this
    // test.
    EXPECT_TRUE(interacao.messages.isEmpty());

    // Row 1 is the load whose loading has started. The click must be refused with a warning, and
    // then neither the grid's mark nor the stored mark and orders may differ from before.
    clica(romaneios, 1);
    EXPECT_EQ(
        interacao.texts(Kind::Warning),
        QStringList{QStringLiteral("Não é possível selecionar um Romaneio com o carregamento já iniciado!")});
    EXPECT_EQ(romaneios->model()->value(1, QStringLiteral("CROSS_DOCKING")).toInt(), 0);
    EXPECT_EQ(crossDocking(romaneio2), 0);
    EXPECT_EQ(ordens(romaneio2), QStringLiteral("1004:1 1005:2"));

    // Unticked again: the loading order of the first load is reversed.
    clica(romaneios, 0);
    // The reversal starts from the 3 1 2 written by the tick: 4 minus each number gives 1 3 2. The
    // sequence from before the tick is not brought back.
    EXPECT_EQ(crossDocking(romaneio1), 0);
    EXPECT_EQ(ordens(romaneio1), QStringLiteral("1001:1 1002:3 1003:2"));
}

TEST_F(DetalhesJanela, ALoadWithoutSequenceIsToldAndKeepsItsMark) {
    // Dashes in both strings leave neither a loading nor a delivery order, so there is nothing to
    // copy or reverse.
    defineOrdens(romaneio1, QStringLiteral("- - -"), QStringLiteral("- - -"));
    auto janela = abre(5, 1);
    DataGrid* romaneios = janela->cxGridPedidosDBTableView;
    const QString aviso = detalhes::mensagemSemSequencia(romaneio1);

    clica(romaneios, 0);
    EXPECT_EQ(interacao.texts(Kind::Warning), QStringList{aviso});
    // The refused tick must not stay in the grid, or the window would show a mark that the table
    // does not have.
    EXPECT_EQ(romaneios->model()->value(0, QStringLiteral("CROSS_DOCKING")).toInt(), 0);
    EXPECT_EQ(crossDocking(romaneio1), 0);
    EXPECT_EQ(ordens(romaneio1), QStringLiteral("1001:- 1002:- 1003:-"));

    // The selection buttons tell it too; the load being loaded stays silent.
    interacao.messages.clear();
    janela->b_SelecionarTodos->click();
    // One warning for two loads: the button passes over the second because its loading has
    // started, and speaks just of the one without a sequence.
    EXPECT_EQ(interacao.texts(Kind::Warning), QStringList{aviso});
    EXPECT_EQ(romaneios->model()->value(0, QStringLiteral("CROSS_DOCKING")).toInt(), 0);
    EXPECT_EQ(crossDocking(romaneio1), 0);
}

TEST_F(DetalhesJanela, SelectionButtonsActOnEveryLoadNotBeingLoadedWhateverItsMark) {
    // The three buttons work one after another on the result of the previous one, so the expected
    // orders form a chain and the clicks cannot be rearranged.
    defineOrdens(romaneio1, QStringLiteral("1 2 3"), QStringLiteral("3 1 2"));
    auto janela = abre(5, 1);

    janela->b_DesmarcarTodos->click(); // unmarked already: its order is reversed all the same
    EXPECT_EQ(ordens(romaneio1), QStringLiteral("1001:3 1002:2 1003:1"));
    // Marking does not look at the 3 2 1 left by the click before; it copies the delivery order 3
    // 1 2.
    janela->b_SelecionarTodos->click();
    EXPECT_EQ(crossDocking(romaneio1), 1);
    EXPECT_EQ(ordens(romaneio1), QStringLiteral("1001:3 1002:1 1003:2"));
    // The load is marked now, so inverting unmarks it, and 3 1 2 is reversed to 1 3 2.
    janela->b_InverterSelecao->click();
    EXPECT_EQ(crossDocking(romaneio1), 0);
    EXPECT_EQ(ordens(romaneio1), QStringLiteral("1001:1 1002:3 1003:2"));

    // The load being loaded was skipped silently every time.
    EXPECT_EQ(crossDocking(romaneio2), 0);
    EXPECT_EQ(ordens(romaneio2), QStringLiteral("1004:1 1005:2"));
    EXPECT_TRUE(interacao.messages.isEmpty());
}

} // namespace
