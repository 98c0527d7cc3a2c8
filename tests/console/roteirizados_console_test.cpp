/*
 * Drives the console window's tab of imported returns against a PostgreSQL test database and
 * checks both what the user is told and what the tables hold afterwards. The fixture loads the
 * demo data and reads the ids of its two returns; abre then builds a window for company 2 and runs
 * its search. From there a test focuses a row by id, triggers an action and compares the scripted
 * messages, the listed ids and values read by SQL. Messages pile up in one ScriptedInteraction
 * shared by the whole test, so a step that checks them clears the list first. The stored file
 * names and their folders are also checked by a plain test that needs no database.
 */
#include "console/arquivo_retorno.h"
#include "console/integracao_pedidos_roteirizacao_window.h"
#include "console/roteirizados_detalhes_window.h"
#include "platform/grid/data_grid_widget.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <libpq-fe.h>

namespace {

using Kind = UserInteraction::Kind;

// The "Roteirizados" tab of company 2 (Roadnet) on the demo data: return A can be undone, the
// loading of a load of return B has started.
class Roteirizados : public DatabaseTest {
protected:
    void SetUp() override {
        // The base SetUp comes first, because the demo data goes into the database held by testDb.
        // The ids are read back in ascending order, so retornoA is the lower one; the tests count
        // on the grid listing them in that same order.
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
        const db::Result ids =
            db.query(QStringLiteral("SELECT id_retorno_roteirizador FROM norax_ven.retorno_roteirizador "
                                    "WHERE codigo_empresa = 2 ORDER BY 1"));
        // A fatal failure here ends SetUp before row 1 is read, and GoogleTest then skips the test
        // body.
        ASSERT_EQ(ids.rowCount(), 2);
        retornoA = ids.value(0, 0).toDouble();
        retornoB = ids.value(1, 0).toDouble();
    }

    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> abre() {
        // The company is set on the session before the window is built. The tab is chosen before
        // the search runs, the same order romaneiosPendentes uses for the other tab, and messages
        // from this preparation are dropped so that a test sees just its own.
        db.execute(QStringLiteral("call norax.pkg_norax_set_empresa(2)"));
        auto console = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(db);
        // Stands in for opening a file: the path is recorded and success reported. The lambda
        // holds the fixture's this pointer, so the console must not outlive the fixture; the tests
        // keep it in a local variable.
        console->abreArquivo = [this](const QString& caminho) {
            abertos << caminho;
            return true;
        };
        console->show();
        console->pgPedidos->setCurrentWidget(console->tabPedidoRoteirizado);
        console->B_LocalizarClick();
        script.messages.clear();
        return console;
    }

    static void focaRetorno(TF_IntegracaoPedidosRoteirizacao& console, double id) {
        GridModel* model = console.cxGridRota->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->value(r, QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toDouble() == id)
                console.cxGridRota->setFocusedRow(r);
    }

    static QList<double> listados(TF_IntegracaoPedidosRoteirizacao& console) {
        // Ids come back in row order, so comparing them with a list checks the order of the grid
        // as well as its contents.
        QList<double> ids;
        GridModel* model = console.cxGridRota->model();
        for (int r = 0; r < model->rowCount(); ++r)
            ids << model->value(r, QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toDouble();
        return ids;
    }

    qlonglong conta(const QString& sql) { return escalar(db, sql).toLongLong(); }
    // The undo question of a return, written from its row.
    QString pergunta(double id) {
        // The row must still exist when this runs, so a test that undoes a return asks for the
        // text beforehand.
        const db::Result r =
            db.query(QStringLiteral("SELECT data_importacao, nome_arquivo FROM "
                                    "norax_ven.retorno_roteirizador WHERE id_retorno_roteirizador = :id"),
                     {{QStringLiteral("id"), id}});
        // The id is filled in first; the date and the name then go in with one two-argument call,
        // which replaces both in a single pass, so a percent sign inside a file name is not taken
        // for a placeholder.
        return QStringLiteral("Deseja desfazer a rota importada pelo sistema (retorno %1, importado em %2, "
                              "arquivo \"%3\")?")
            .arg(qlonglong(id))
            .arg(r.value(0, 0).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                 r.value(0, 1).toString());
    }
    qlonglong pedidosEmCarga() {
        // Six orders in this range have a load in the demo data. Undoing return A brings the count
        // down to two, so four of them hang on A.
        return conta(
            QStringLiteral("SELECT count(*) FROM norax_ven.pedido WHERE sequencial_pedido BETWEEN 20021 "
                           "AND 20026 AND sequencial_romaneio IS NOT NULL"));
    }

    QTemporaryDir home;
    ScriptedInteraction script;
    QStringList abertos;
    // Ids are kept as double, as the grid and the queries deliver them, and cast to qlonglong
    // wherever they go into text, since a large double could be printed with an exponent.
    double retornoA = 0;
    double retornoB = 0;
};

const QString concluido = QStringLiteral("Processo desfazer rota concluído.");
const QString naoDesfeita =
    QStringLiteral("A rota não pode ser desfeita, verifique o motivo no campo inconsistências.");

TEST_F(Roteirizados, UndoOfAnImportLeavesItsOrdersPendingWithoutALoad) {
    // This window is used for the whole round trip: import, look at the pending orders, undo, look
    // again. The orders must outlive the undo and lose just their load.
    auto console = abre();
    EXPECT_EQ(listados(*console), (QList<double>{retornoA, retornoB}));
    script.files = {QStringLiteral(ROT_SOURCE_DIR "/db/demo/retorno_roadnet_exemplo.txt")};
    console->B_ProcessarRetornoClick();
    // The size is asserted before last() is used. The newly imported return is expected at the
    // end, after the two of the demo data.
    ASSERT_EQ(listados(*console).size(), 3);
    const double importado = listados(*console).last();

    // The pending orders of the answer show their new load.
    const auto romaneiosPendentes = [&] {
        // Leaves the window on the pending tab. The undo further down still works from there,
        // because a Qt button answers click() when it is enabled, even if its page is not the one
        // on top.
        console->pgPedidos->setCurrentWidget(console->tabPedidoPendente);
        console->B_LocalizarClick();
        GridModel* pendentes = console->cxGridPendentes->model();
        QStringList romaneios;
        for (int r = 0; r < pendentes->rowCount(); ++r) {
            const double pedido = pendentes->value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
            // Narrows the pending list to the six orders of the answer file. The load number is
            // reduced to R, because the number the import hands out is not known beforehand: an
            // order with a load gives "20001:R", one without gives "20001:-".
            if (pedido >= 20001 && pedido <= 20006)
                romaneios << QStringLiteral("%1:%2").arg(pedido).arg(
                    pendentes->value(r, QStringLiteral("SEQUENCIAL_ROMANEIO")).isNull()
                        ? QStringLiteral("-")
                        : QStringLiteral("R"));
        }
        // Grid order is not under test here. Sorting as text gives numeric order, since the six
        // numbers have the same length.
        romaneios.sort();
        return romaneios;
    };
    EXPECT_EQ(romaneiosPendentes(),
              (QStringList{"20001:R", "20002:R", "20003:R", "20004:R", "20005:R", "20006:R"}));

    script.messages.clear();
    focaRetorno(*console, importado);
    const QString perguntaImportado = pergunta(importado); // the row goes with the undo
    // Goes through the button instead of calling the handler, so the connection between the two is
    // tested as well.
    console->btnExcluirRota->click();
    // Has to be fatal, because both entries are indexed right below.
    ASSERT_EQ(script.messages.size(), 2);
    EXPECT_EQ(script.messages[0].kind, Kind::Confirmation);
    EXPECT_EQ(script.messages[0].text, perguntaImportado);
    EXPECT_EQ(script.messages[0].title, QStringLiteral("Integração Pedidos Roadnet"));
    EXPECT_EQ(script.messages[1].kind, Kind::Information);
    EXPECT_EQ(script.messages[1].title, QStringLiteral("Integração Pedidos Roadnet"));
    EXPECT_EQ(script.messages[1].text, concluido);
    EXPECT_EQ(listados(*console), (QList<double>{retornoA, retornoB}));
    EXPECT_EQ(romaneiosPendentes(),
              (QStringList{"20001:-", "20002:-", "20003:-", "20004:-", "20005:-", "20006:-"}));
    // The link rows of the return must go as well. Zero rows over this range means that none of
    // these orders is still tied to a return.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_pedido WHERE "
                                   "sequencial_pedido BETWEEN 20001 AND 20020")),
              0);
}

TEST_F(Roteirizados, UndoOutcomes) {
    // The steps below share one window and one database, so their order counts: return A has to
    // survive the refusals, because the last step removes it from another session.
    auto console = abre();
    const qlonglong emCarga = pedidosEmCarga();
    ASSERT_EQ(emCarga, 6);

    // No: nothing happens.
    script.answers = {false};
    // The single false answers this one question. The later undos go on without a scripted answer,
    // so a confirmation with none left counts as a yes.
    focaRetorno(*console, retornoA);
    console->btnExcluirRotaClick();
    // The question stands alone: after a no there is neither a closing message nor a change to the
    // list.
    EXPECT_EQ(script.texts(), QStringList{pergunta(retornoA)});
    EXPECT_EQ(listados(*console), (QList<double>{retornoA, retornoB}));

    // A load being loaded: the routine refuses and says why in the return's inconsistencies.
    script.messages.clear();
    focaRetorno(*console, retornoB);
    console->btnExcluirRotaClick();
    EXPECT_EQ(script.texts(), (QStringList{pergunta(retornoB), naoDesfeita}));
    EXPECT_EQ(listados(*console), (QList<double>{retornoA, retornoB}));
    // A refusal must leave the loads linked, so the count is compared with the one taken at the
    // start.
    EXPECT_EQ(pedidosEmCarga(), emCarga);
    EXPECT_TRUE(escalar(db,
                        QStringLiteral("SELECT inconsistencias FROM norax_ven.retorno_roteirizador WHERE "
                                       "id_retorno_roteirizador = :id"),
                        {{QStringLiteral("id"), retornoB}})
                    .toString()
                    .contains(QStringLiteral("carregamento já iniciado")));
    // The list was read again and shows the reason.
    GridModel* model = console->cxGridRota->model();
    // Row 1 is return B, as the list runs in the order A, B.
    EXPECT_TRUE(
        model->value(1, QStringLiteral("INCONSISTENCIAS")).toString().contains(QStringLiteral("Romaneio")));

    // Ravex 2.0 keeps its routes: refused before the routine runs.
    db.execute(QStringLiteral(
        "UPDATE norax_ven.parametros SET layout_exportacao_dados = 4 WHERE codigo_empresa = 2"));
    // Lets the window take up the layout just written to the parameters, through the handler of
    // its company box. The same call further down follows the change back to layout 5, without
    // which the next undo would be refused too.
    console->cmbEmpresaCloseUp();
    script.messages.clear();
    focaRetorno(*console, retornoA);
    console->btnExcluirRotaClick();
    // The question comes before the refusal, so the layout is checked after the user has
    // confirmed.
    EXPECT_EQ(script.texts(), (QStringList{pergunta(retornoA),
                                           QStringLiteral("Processo desfazer rota Ravex não permitido.")}));
    EXPECT_EQ(listados(*console), (QList<double>{retornoA, retornoB}));
    EXPECT_EQ(pedidosEmCarga(), emCarga);
    db.execute(QStringLiteral(
        "UPDATE norax_ven.parametros SET layout_exportacao_dados = 5 WHERE codigo_empresa = 2"));
    console->cmbEmpresaCloseUp();

    // Another user undid it a moment ago: the list no longer has it, nothing else changes.
    PGconn* outro = testDb->connect(QString(), 2);
    // Runs on a separate connection, so the console's list knows nothing of it. The temporary byte
    // array behind constData lives until the whole call expression ends, which is long enough for
    // PQexec.
    PGresult* r = PQexec(outro, QStringLiteral("CALL norax_ven.pkg_romaneio_desfazer_roteirizados(%1)")
                                    .arg(qlonglong(retornoA))
                                    .toUtf8()
                                    .constData());
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK);
    PQclear(r);
    PQfinish(outro);
    const qlonglong depoisDoOutro = pedidosEmCarga();
    EXPECT_EQ(depoisDoOutro, 2);
    script.messages.clear();
    // The list has not been read again since the other session's undo, so the row is still there
    // to be focused.
    focaRetorno(*console, retornoA);
    console->btnExcluirRotaClick();
    // The question carries no date or file name this time, because the row that held them is gone.
    // The undo still ends with the normal closing message, and the list read afterwards shows
    // return B alone.
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("Deseja desfazer a rota importada pelo sistema "
                                                          "(retorno %1)?")
                                               .arg(qlonglong(retornoA)),
                                           concluido}));
    EXPECT_EQ(listados(*console), QList<double>{retornoB});
    EXPECT_EQ(pedidosEmCarga(), depoisDoOutro);
}

// After an undo the focus stays where it was, not on the first row, so that a second click cannot
// take another return; a routine that fails tells its own reason.
TEST_F(Roteirizados, UndoKeepsTheFocusAndTellsTheRoutinesOwnReason) {
    auto console = abre();
    script.files = {QStringLiteral(ROT_SOURCE_DIR "/db/demo/retorno_roadnet_exemplo.txt")};
    console->B_ProcessarRetornoClick();
    ASSERT_EQ(listados(*console).size(), 3);
    const double importado = listados(*console).last();
    // Gives 0 when no row is focused, so a lost focus fails the comparison with a return's id
    // instead of reading the model at a negative row.
    const auto focado = [&] {
        const int row = console->cxGridRota->focusedRow();
        return row < 0 ? 0.0
                       : console->cxGridRota->model()
                             ->value(row, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"))
                             .toDouble();
    };

    // Undone: the focus goes to the row that took its place, not back to the first one.
    focaRetorno(*console, importado);
    const QString perguntaImportado = pergunta(importado);
    script.messages.clear();
    console->btnExcluirRotaClick();
    EXPECT_EQ(script.texts(), (QStringList{perguntaImportado, concluido}));
    EXPECT_EQ(listados(*console), (QList<double>{retornoA, retornoB}));
    // The undone return was at index 2 of three rows. Two rows remain, so the focus falls to index
    // 1, which holds return B.
    EXPECT_EQ(focado(), retornoB);

    // Refused by the routine's own check: the focus stays on the return.
    script.messages.clear();
    // No row is focused first: the click acts on whatever the undo left focused, and the question
    // that follows must therefore name return B.
    console->btnExcluirRotaClick();
    EXPECT_EQ(script.texts(), (QStringList{pergunta(retornoB), naoDesfeita}));
    EXPECT_EQ(focado(), retornoB);

    // The routine fails on the server: its text is shown, the return's field stays empty.
    db.executeScript(QStringLiteral(
        "CREATE OR REPLACE PROCEDURE norax_ven.pkg_romaneio_desfazer_roteirizados(p_id_retorno_roteirizador "
        "numeric) LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'Romaneio 77 já faturado.'; END $$;"));
    script.messages.clear();
    focaRetorno(*console, retornoA);
    // The procedure replaced above keeps its name and parameter, so the console calls it as usual
    // and gets the raised exception.
    console->btnExcluirRotaClick();
    ASSERT_EQ(script.messages.size(), 2);
    EXPECT_EQ(script.messages[0].text, pergunta(retornoA));
    // Beginning and reason are checked apart, because the server's error may carry more text
    // around the raised sentence.
    EXPECT_TRUE(script.messages[1].text.startsWith(QStringLiteral("A rota não pode ser desfeita:\n")))
        << script.messages[1].text.toStdString();
    EXPECT_TRUE(script.messages[1].text.contains(QStringLiteral("Romaneio 77 já faturado.")))
        << script.messages[1].text.toStdString();
    EXPECT_EQ(listados(*console), (QList<double>{retornoA, retornoB}));
    EXPECT_EQ(focado(), retornoA);
    // The failed call must end its transaction too. PostgreSQL refuses further statements in a
    // failed transaction until it is rolled back, so the window's next query would fail.
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(Roteirizados, TheStoredAnswerFileOpensFromAPrivateFolder) {
    // A return without a stored file, named as a Windows path would be.
    db.execute(
        QStringLiteral("INSERT INTO norax_ven.retorno_roteirizador (codigo_empresa, data_importacao, "
                       "nome_arquivo, situacao) VALUES (2, localtimestamp(0), 'C:\\\\x\\\\sem.txt', 'F')"));
    // The extra return is inserted before this call, because abre is where the list is read.
    auto console = abre();
    ASSERT_EQ(console->cxGridRota->model()->rowCount(), 3);

    focaRetorno(*console, retornoA);
    EXPECT_TRUE(console->btnVisualizarArq->isEnabled());
    console->btnVisualizarArq->click();
    ASSERT_EQ(abertos.size(), 1);
    const QFileInfo aberto(abertos[0]);
    const QString nome = escalar(db,
                                 QStringLiteral("SELECT nome_arquivo FROM norax_ven.retorno_roteirizador "
                                                "WHERE id_retorno_roteirizador = :id"),
                                 {{QStringLiteral("id"), retornoA}})
                             .toString();
    EXPECT_EQ(aberto.fileName(), nome);
    QFile arquivo(abertos[0]);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The written file must match the stored column byte for byte, with no conversion of text or
    // line ends.
    EXPECT_EQ(arquivo.readAll(),
              escalar(db,
                      QStringLiteral("SELECT arquivo FROM norax_ven.retorno_roteirizador WHERE "
                                     "id_retorno_roteirizador = :id"),
                      {{QStringLiteral("id"), retornoA}})
                  .toByteArray());
    // Only the user can enter the folder, and its name is not a fixed one.
    const QFileInfo pasta(aberto.absolutePath());
    // Masks the read and enter bits of group and others; nothing may be left. A folder with mode
    // 700 passes, while 750 would leave two group bits and fail.
    EXPECT_EQ(pasta.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_NE(pasta.absoluteFilePath(), QDir::tempPath());

    // Opened again: the same file is replaced, not duplicated.
    console->btnVisualizarArq->click();
    // value(1) gives an empty string if the second click recorded nothing, so the comparison fails
    // instead of reading past the end.
    EXPECT_EQ(abertos.value(1), abertos[0]);

    // Row 2 is the return inserted above without file content. Its id is taken from the grid,
    // since the insert did not hand it back.
    focaRetorno(*console,
                console->cxGridRota->model()->value(2, QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toDouble());
    EXPECT_FALSE(console->btnVisualizarArq->isEnabled());
    focaRetorno(*console, retornoB);
    EXPECT_TRUE(console->btnVisualizarArq->isEnabled());
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST(ArquivoRetorno, StoredNamesLoseTheirFolders) {
    // Slash and backslash both count as separators, on whatever platform the test runs. When no
    // usable name is left, the id supplies one: "/tmp/" ends in an empty name, so with id 7 it
    // becomes "retorno_7.txt", and so do ".." and a null name.
    const struct {
        QVariant nome;
        QString seguro;
    } casos[] = {
        {QStringLiteral("retorno.txt"), QStringLiteral("retorno.txt")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:\\Roadnet\\saida\\ROTAS.TXT"), QStringLiteral("ROTAS.TXT")},
        {QStringLiteral("/tmp/"), QStringLiteral("retorno_7.txt")},
        {QStringLiteral(".."), QStringLiteral("retorno_7.txt")},
        {QVariant(), QStringLiteral("retorno_7.txt")},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ArquivoRetorno::nomeSeguro(caso.nome, 7), caso.seguro)
            << caso.nome.toString().toStdString();

    // Two viewers never share a folder.
    ArquivoRetorno um, outro;
    // Name and id are the same in both calls, so nothing but the folder can keep the two files
    // apart.
    EXPECT_NE(QFileInfo(um.grava(QStringLiteral("a.txt"), "1", 1)).absolutePath(),
              QFileInfo(outro.grava(QStringLiteral("a.txt"), "2", 1)).absolutePath());
}

TEST_F(Roteirizados, DetailsShowTheFocusedReturnAndADoubleClickOpensThem) {
    auto console = abre();
    QStringList mostradas;
    double retornoMostrado = 0;
    // No row count is -1, so a hook that did not run can be told from a window that listed
    // nothing.
    int romaneiosMostrados = -1;
    // Takes the place of the modal loop, so the test does not block. What the window shows is
    // copied out here, while the hook has it in hand.
    script.onModal = [&](QWidget* janela) {
        auto* detalhes = qobject_cast<TF_RoteirizadosDetalhes*>(janela);
        mostradas << janela->objectName();
        janela->show(); // what a modal window does first
        janela->hide();
        if (detalhes) {
            retornoMostrado = detalhes->idRetorno();
            romaneiosMostrados = detalhes->cxGridPedidosDBTableView->model()->rowCount();
        }
        return 0;
    };
    focaRetorno(*console, retornoA);
    console->btnDetalhesRota->click();
    EXPECT_EQ(mostradas, QStringList{QStringLiteral("F_RoteirizadosDetalhes")});
    EXPECT_EQ(retornoMostrado, retornoA);
    EXPECT_EQ(romaneiosMostrados, 2);

    focaRetorno(*console, retornoB);
    // Emits the grid's signal directly for row 1, the row of return B, which was focused just
    // before. One load is expected now, where return A gave two, so the kept window must have read
    // its data again.
    emit console->cxGridRota->rowDoubleClicked(1);
    EXPECT_EQ(retornoMostrado, retornoB);
    EXPECT_EQ(romaneiosMostrados, 1);
    // One details window, kept by the console.
    EXPECT_EQ(console->findChildren<TF_RoteirizadosDetalhes*>().size(), 1);
}

TEST_F(Roteirizados, AClickOnTheInconsistenciesShowsTheWholeTextInAPopUp) {
    auto console = abre();
    focaRetorno(*console, retornoB);
    console->btnExcluirRotaClick(); // refused: the reasons go to the return's inconsistencies
    const QString texto = escalar(db,
                                  QStringLiteral("SELECT inconsistencias FROM norax_ven.retorno_roteirizador "
                                                 "WHERE id_retorno_roteirizador = :id"),
                                  {{QStringLiteral("id"), retornoB}})
                              .toString();
    // Several lines are needed for the check below to show that the pop-up keeps the line breaks.
    ASSERT_TRUE(texto.contains(u'\n'));

    const QModelIndex celula = console->cxGridRota->viewIndex(1, QStringLiteral("inconsistencias"));
    ASSERT_TRUE(celula.isValid());
    QTreeView* view = console->cxGridRota->view();
    // Item views receive mouse events on their viewport, and visualRect is given in its
    // coordinates, so the click lands in the middle of the cell.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(celula).center());
    QPlainTextEdit* popup = nullptr;
    // The console gives no pointer to the pop-up, so it is looked up by object name among the
    // top-level windows. A hidden one is passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("popupTexto") && w->isVisible())
            popup = w->findChild<QPlainTextEdit*>(QStringLiteral("edtTexto"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->toPlainText(), texto);
    EXPECT_TRUE(popup->isReadOnly());
    EXPECT_EQ(popup->window()->width(), 800);
}

} // namespace
