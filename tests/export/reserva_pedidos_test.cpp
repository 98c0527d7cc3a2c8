/*
 * Tests how an export books its orders, so that two exports do not send the same one. A test reads
 * a list of orders, lets something change in the database, runs ExportacaoRemessa on the old list
 * and compares the warnings, the order file and the rows of pedido_integracao. Further cases make
 * the order file fail, to see the bookings undone, and run two child processes against one locked
 * order, to see that just one of them exports.
 */
#include "export/exportacao_remessa.h"
#include "remessa_fixture.h"
#include "support/filhos_concorrentes.h"
#include "support/scripted_interaction.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

using Kind = UserInteraction::Kind;

// The order numbers follow this text, separated by commas and closed with a full stop. Two tests
// build their expected warning from it.
const QString tomados = QStringLiteral(
    "Pedidos exportados por outra estação depois da consulta, deixados fora desta exportação: ");

// The PathFind export of the fixture's three orders, on a connection with no transaction open, as
// the console and the command line run it.
class ReservaPedidosTest : public RemessaTest {
protected:
    db::Result parametros(int empresa = 1) {
        return db.query(QStringLiteral("SELECT * FROM norax_ven.parametros WHERE codigo_empresa = :e"),
                        {{QStringLiteral("e"), empresa}});
    }

    // The pending list with every order ticked and displayed.
    static db::Result lista(db::Database& database, bool enviados = false) {
        // The list is a snapshot that later changes do not reach. For sent orders it also carries
        // the file name of each booking, so a re-sending can be noticed afterwards.
        db::Result linhas = database.query(
            enviados
                ? QStringLiteral("SELECT 1 AS selecionado, p.sequencial_pedido, p.situacao, i.nome_arquivo "
                                 "FROM norax_ven.pedido p JOIN norax_ven.pedido_integracao i "
                                 "ON i.sequencial_pedido = p.sequencial_pedido ORDER BY 2")
                : QStringLiteral("SELECT 1 AS selecionado, sequencial_pedido, situacao "
                                 "FROM norax_ven.pedido ORDER BY sequencial_pedido"));
        return linhas;
    }

    // The export takes row numbers of the list, not order numbers: three rows give 0, 1 and 2.
    static QList<int> todas(const db::Result& linhas) {
        QList<int> ordem;
        for (int l = 0; l < linhas.rowCount(); ++l)
            ordem << l;
        return ordem;
    }

    // "order situation file" of every booking.
    QStringList integracao() {
        const db::Result linhas = db.query(QStringLiteral(
            "SELECT sequencial_pedido, situacao_pedido, nome_arquivo "
            "FROM norax_ven.pedido_integracao ORDER BY sequencial_pedido, id_pedido_integracao"));
        QStringList texto;
        // The last two values go into one arg call, so a percent sign in a situation or file name
        // is not taken for a placeholder.
        for (int l = 0; l < linhas.rowCount(); ++l)
            texto << QStringLiteral("%1 %2 %3")
                         .arg(linhas.value(l, 0).toLongLong())
                         .arg(linhas.value(l, 1).toString(), linhas.value(l, 2).toString());
        return texto;
    }

    // base is a prefix, so numbered names are found too, and an empty base matches all files in
    // the folder. The names are sorted because QDirIterator promises no order.
    QStringList arquivos(const QString& base) {
        QStringList nomes;
        QDirIterator it(diretorio, {base + QStringLiteral("*")}, QDir::Files);
        while (it.hasNext())
            nomes << it.next();
        nomes.sort();
        return nomes;
    }

    // No transaction is open in these tests, so the server's date is read anew at each call.
    QString caminho(const QString& base, const QString& sufixo = {}) {
        return diretorio + u'/' + base + u'-' + dataArquivo() + sufixo + QStringLiteral(".txt");
    }

    NoProgress progresso;
};

// What another workstation did between the search and "&Gerar", and what this export then sends.
TEST_F(ReservaPedidosTest, OrdersAnotherExportBookedSinceTheListWasReadAreLeftOutAndNamed) {
    // antes plays the other workstation. reservados names the orders this export must still send;
    // the others must stay out of its file and its bookings.
    struct Caso {
        const char* nome;
        bool reenvio;
        QString antes; // run after the list was read
        QStringList avisos;
        QStringList reservados; // what the export books with its file
    };
    const Caso casos[] = {
        {"pending, 1002 exported meanwhile",
         false,
         QStringLiteral("INSERT INTO norax_ven.pedido_integracao (sequencial_pedido, situacao_pedido, "
                        "situacao_integracao, nome_arquivo) VALUES (1002, 'L', 'E', 'outra.txt')"),
         {tomados + QStringLiteral("1002.")},
         {QStringLiteral("1001"), QStringLiteral("1003")}},
        {"pending, 1003 moved to company 2",
         false,
         QStringLiteral("UPDATE norax_ven.pedido SET codigo_empresa = 2 WHERE sequencial_pedido = 1003"),
         {QStringLiteral("Pedidos que não são da empresa 1 ou não têm itens, deixados fora desta exportação: "
                         "1003.")},
         {QStringLiteral("1001"), QStringLiteral("1002")}},
        {"sent, 1001 re-sent meanwhile",
         true,
         QStringLiteral("UPDATE norax_ven.pedido_integracao SET nome_arquivo = 'outra.txt' "
                        "WHERE sequencial_pedido = 1001"),
         {tomados + QStringLiteral("1001.")},
         {QStringLiteral("1002"), QStringLiteral("1003")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Undoes the previous case: its bookings go, and order 1003 returns to company 1.
        db.execute(QStringLiteral("DELETE FROM norax_ven.pedido_integracao"));
        db.execute(QStringLiteral("UPDATE norax_ven.pedido SET codigo_empresa = 1"));
        // Sending again starts from orders that are already booked, so each gets a booking under
        // an old file name. Without them the joined list would be empty.
        if (caso.reenvio)
            db.execute(QStringLiteral("INSERT INTO norax_ven.pedido_integracao (sequencial_pedido, "
                                      "situacao_pedido, situacao_integracao, nome_arquivo) SELECT "
                                      "sequencial_pedido, 'L', 'E', 'antiga.txt' FROM norax_ven.pedido"));
        // Must come before the change below. The list of sent orders then still says 'antiga.txt'
        // for 1001 while the table says 'outra.txt', and that difference is what the case is
        // about.
        const db::Result linhas = lista(db, caso.reenvio);
        db.execute(caso.antes);
        // Files left by the previous case would push the new ones to a numbered name, and caminho
        // would then find the old order file.
        for (const QString& arquivo : arquivos(QString()))
            QFile::remove(arquivo);
        ScriptedInteraction interacao;
        ExportacaoRemessa exportacao(db, progresso, parametros());

        // Leaving out some orders does not make the export fail: it returns true while at least
        // the remaining ones are sent.
        EXPECT_TRUE(caso.reenvio ? exportacao.reenviaArquivosRemessa({linhas, todas(linhas)})
                                 : exportacao.geraArquivosRemessa({linhas, todas(linhas)}));

        EXPECT_EQ(interacao.texts(Kind::Warning), caso.avisos);
        EXPECT_TRUE(exportacao.listasAlteradas());
        // Only the booked orders are in the order file, and they are booked with it.
        const QString arquivo = caminho(QStringLiteral("REMESSA_PEDIDO"));
        const std::string conteudoPedidos = conteudo(arquivo);
        // File and table are checked together for all three orders, so an order that is booked but
        // not written, or written but not booked, fails the test.
        for (const char* pedido : {"1001", "1002", "1003"}) {
            const bool reservado = caso.reservados.contains(QString::fromLatin1(pedido));
            // The number is searched with the zeros that fill its field on the left, so a bare
            // 1001 elsewhere in a record does not count as a match.
            EXPECT_EQ(conteudoPedidos.find(std::string("00000000000") + pedido) != std::string::npos,
                      reservado)
                << pedido;
            EXPECT_EQ(
                integracao().contains(QStringLiteral("%1 L %2").arg(QString::fromLatin1(pedido), arquivo)),
                reservado)
                << pedido;
        }
    }
}

TEST_F(ReservaPedidosTest, WhenTheOrderFileFailsEveryBookingGoesBackAndNoOrderFileIsLeft) {
    // Only the order file reads the representatives.
    db.execute(QStringLiteral("ALTER TABLE norax_fin.representante RENAME TO representante_fora"));
    // The renamed table stays away for both rounds, so a first export and a repeated one fail at
    // the same point.
    for (const bool reenvio : {false, true}) {
        SCOPED_TRACE(reenvio ? "sent" : "pending");
        db.execute(QStringLiteral("DELETE FROM norax_ven.pedido_integracao"));
        // Booked with situation 'F' although the orders themselves have 'L', so a booking that was
        // updated and not put back would show in its situation as well as in its file name.
        if (reenvio)
            db.execute(QStringLiteral("INSERT INTO norax_ven.pedido_integracao (sequencial_pedido, "
                                      "situacao_pedido, situacao_integracao, nome_arquivo) SELECT "
                                      "sequencial_pedido, 'F', 'E', 'antiga.txt' FROM norax_ven.pedido"));
        // Empty for the pending round; three lines with 'F' and 'antiga.txt' for the sent one.
        const QStringList antes = integracao();
        const db::Result linhas = lista(db, reenvio);
        ScriptedInteraction interacao;
        ExportacaoRemessa exportacao(db, progresso, parametros());

        EXPECT_FALSE(reenvio ? exportacao.reenviaArquivosRemessa({linhas, todas(linhas)})
                             : exportacao.geraArquivosRemessa({linhas, todas(linhas)}));

        // An ASSERT, because the next check reads element 0 and needs it to exist.
        ASSERT_EQ(interacao.texts(Kind::Error).size(), 1);
        // Just the start is compared, since the rest depends on the database's own error text.
        EXPECT_TRUE(interacao.texts(Kind::Error)[0].startsWith(
            QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos!")));
        EXPECT_EQ(integracao(), antes);
        // The pattern also covers numbered names. Client and product files are not checked here.
        EXPECT_EQ(arquivos(QStringLiteral("REMESSA_PEDIDO")), QStringList());
        // The bookings are as before, so a caller has no reason to read its lists again.
        EXPECT_FALSE(exportacao.listasAlteradas());
    }
}

// ---- two workstations exporting the same orders at once ----

const char* const VariavelBanco = "ROT_EXPORTACAO_CONCORRENTE_BANCO";
// Both the child's connection and the parent's wait for the children use this name, so they take
// it from one place.
const QString Aplicacao = QStringLiteral("rot_exportacao_concorrente");

// Run only as a child of the test below: exports every order of its pending list.
TEST(ExportacaoConcorrente, DISABLED_Filho) {
    // The DISABLED_ prefix keeps googletest from running this in a normal run. When it is forced
    // without the variable that names the database, the test skips itself.
    db::Database database;
    if (!abreBancoDoFilho(database, VariavelBanco, Aplicacao))
        GTEST_SKIP() << "runs only as a child of TwoExportsAtOnceSendEachOrderOnce";
    ScriptedInteraction interacao;
    NoProgress progresso;
    // Read before the export starts to book, so both children hold a list with all three orders
    // pending.
    db::Result linhas = database.query(QStringLiteral("SELECT 1 AS selecionado, sequencial_pedido, situacao "
                                                      "FROM norax_ven.pedido ORDER BY sequencial_pedido"));
    const db::Result parametros =
        database.query(QStringLiteral("SELECT * FROM norax_ven.parametros WHERE codigo_empresa = 1"));
    ExportacaoRemessa exportacao(database, progresso, parametros);
    const bool exportou = exportacao.geraArquivosRemessa({linhas, {0, 1, 2}});
    // The parent picks these lines out of the output by their first word, so the prefixes here and
    // in the test below must change together.
    std::printf("RESULTADO %d\n", exportou ? 1 : 0);
    for (const QString& aviso : interacao.texts(Kind::Warning))
        std::printf("AVISO %s\n", aviso.toUtf8().constData());
    for (const QString& arquivo : exportacao.arquivosGerados())
        std::printf("ARQUIVO %s\n", arquivo.toUtf8().constData());
    // Output to a pipe is held in a buffer; flushing sends the lines out before the test framework
    // goes on.
    std::fflush(stdout);
}

TEST_F(ReservaPedidosTest, TwoExportsAtOnceSendEachOrderOnce) {
    // Both exports have read their list and wait here to book the orders.
    db::Database bloqueio;
    // A connection of its own, because the lock has to be held by a session other than those of
    // the children.
    bloqueio.open(testDb->conninfo());
    // A FOR UPDATE lock lasts until its transaction ends. Without begin it would be gone as soon
    // as the query finished, and the children would not meet at the same point.
    bloqueio.begin();
    bloqueio.query(
        QStringLiteral("SELECT 1 FROM norax_ven.pedido WHERE sequencial_pedido = 1001 FOR UPDATE"));

    // Starts from the parent's environment, so the child keeps its paths and settings, and adds
    // the name of this test's database.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(VariavelBanco), testDb->name());
    const QList<QStringList> saidas = filhosPresosNoBloqueio(
        db, bloqueio, QStringLiteral("ExportacaoConcorrente.DISABLED_Filho"), Aplicacao, ambiente);

    QStringList resultados = linhasComPrefixo(saidas, QStringLiteral("RESULTADO "));
    const QStringList avisos = linhasComPrefixo(saidas, QStringLiteral("AVISO "));
    const QStringList gerados = linhasComPrefixo(saidas, QStringLiteral("ARQUIVO "));
    // Either child may get the lock first, so the results are sorted before the comparison: one
    // fails and one succeeds.
    resultados.sort();
    EXPECT_EQ(resultados, (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    // The later one wrote nothing and said which orders the other had just taken.
    EXPECT_EQ(avisos, QStringList{tomados + QStringLiteral("1001, 1002, 1003.")});
    // Counts the files of both children together, and all three come from the one that succeeded.
    EXPECT_EQ(gerados.size(), 3);
    const QString pedidos = caminho(QStringLiteral("REMESSA_PEDIDO"));
    // The plain name is the only match; a second order file would have appeared beside it as "_1".
    EXPECT_EQ(arquivos(QStringLiteral("REMESSA_PEDIDO")), QStringList{pedidos});
    // One line for each of the three orders.
    EXPECT_EQ(comprimentosLinhas(conteudo(pedidos)).size(), 3);
    // integracao lists every row, so a second booking of an order would add a line and fail here.
    EXPECT_EQ(integracao(),
              (QStringList{QStringLiteral("1001 L ") + pedidos, QStringLiteral("1002 L ") + pedidos,
                           QStringLiteral("1003 L ") + pedidos}));
}

} // namespace
