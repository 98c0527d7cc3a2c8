/*
 * Takes the module through its life against a PostgreSQL test database: load, binding to the
 * host's connection, opening the console, unload. The fixture plays the host: it opens the
 * connection and loads the module, then unloads it before closing the connection that the data
 * module only borrows. DBSync comes first wherever a test goes on to use the console or the global
 * data module. Messages and modal windows are caught by a ScriptedInteraction and the workstation
 * clock is replaced, so no test waits for a user or depends on the machine's time.
 */
#include "console/integracao_pedidos_roteirizacao_window.h"
#include "host/data_module_library.h"
#include "host/erro_dialog.h"
#include "module/module_lifecycle.h"
#include "platform/workstation_clock.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <libpq-fe.h>

namespace {

// The module bound to a host connection, as erp-host binds it.
class ModuleLifecycle : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        host = testDb->connect();
        modulo::carrega();
    }
    void TearDown() override {
        // LibExit has to come before PQfinish, because Database1 holds the host's handle without
        // owning it. It also runs after tests that already called it, so a repeated call must do
        // no harm.
        modulo::LibExit();
        relogio::substitui({});
        PQfinish(host);
        DatabaseTest::TearDown();
    }
    // Numbers the rows 1, 2, ... in list order, the order in which params() is expected to return
    // them. The writer adopts the host's handle, so DBSync reads the rows over the same session
    // that wrote them.
    void writeSessionRows(const QList<QPair<QString, QString>>& rows) {
        db::Database writer;
        writer.adopt(host);
        int order = 0;
        for (const auto& [name, value] : rows)
            insere(writer, QStringLiteral("norax.norax_session"),
                   {{QStringLiteral("name"), name},
                    {QStringLiteral("c_value"), value},
                    {QStringLiteral("n_value"), ++order}});
    }

    PGconn* host = nullptr;
};

TEST_F(ModuleLifecycle, DBSyncTakesTheParameterListAndLanguageFromTheSessionRows) {
    writeSessionRows({{QStringLiteral("*BDE*USER NAME"), QStringLiteral("fulano")},
                      {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3")}});
    modulo::DBSync(host);
    ASSERT_NE(DataModule_Library, nullptr);
    // The "*BDE*" prefix is cut and each row becomes NAME=value: "*BDE*LANGUAGE" with "3" gives
    // "LANGUAGE=3", which also sets the active language.
    EXPECT_EQ(DataModule_Library->params(),
              QStringList({QStringLiteral("USER NAME=fulano"), QStringLiteral("LANGUAGE=3")}));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 3);
    EXPECT_EQ(DataModule_Library->Database1.handle(), host);
    EXPECT_FALSE(DataModule_Library->Database1.ownsConnection());

    // Rows are consumed: a second DBSync without new rows empties the list.
    modulo::DBSync(host);
    EXPECT_TRUE(DataModule_Library->params().isEmpty());
    // Without a LANGUAGE row the language goes back to 1 instead of keeping the 3 of the earlier
    // sync.
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 1);
}

TEST_F(ModuleLifecycle, AdoptingTheHostsHandleRunsNoSessionSetUp) {
    db::Database writer;
    writer.adopt(host);
    // Set-up of an own connection would switch to norax_user and, with no company given, to
    // company 1. Finding postgres and 5 afterwards shows that none of it ran.
    writer.executeScript(QStringLiteral("call norax.pkg_norax_set_empresa(5)"));
    modulo::DBSync(host);
    db::Database& database = DataModule_Library->Database1;
    EXPECT_EQ(escalar(database, QStringLiteral("select current_user")).toString(),
              QStringLiteral("postgres"));
    EXPECT_EQ(escalar(database, QStringLiteral("select norax.pkg_norax_get_empresa()")).toInt(), 5);
}

TEST_F(ModuleLifecycle, ModalConsoleOpensOnlyWithinThreeHoursOfTheServerClock) {
    modulo::DBSync(host);
    const QDateTime server =
        escalar(DataModule_Library->Database1, QStringLiteral("select localtimestamp(0)")).toDateTime();
    struct Case {
        int minutes; // workstation minus server
        bool opens;
    };
    // The limit is 180 minutes in both directions. Staying one minute off it absorbs the seconds
    // that the server's clock moves on between the query above and the check in abreConsole.
    for (const Case c : {Case{179, true}, Case{-179, true}, Case{181, false}, Case{-181, false}}) {
        ScriptedInteraction script;
        relogio::substitui([&] { return server.addSecs(c.minutes * 60); });
        modulo::abreConsole(true);
        if (c.opens) {
            EXPECT_EQ(script.modalWindows, QStringList{QStringLiteral("F_IntegracaoPedidosRoteirizacao")})
                << c.minutes;
            EXPECT_TRUE(script.messages.isEmpty()) << c.minutes;
        } else {
            EXPECT_TRUE(script.modalWindows.isEmpty()) << c.minutes;
            EXPECT_EQ(
                script.texts(UserInteraction::Kind::Warning),
                QStringList{QStringLiteral("Data/hora do servidor é muito diferente do computador local.")})
                << c.minutes;
        }
        // After a modal call the window no longer exists.
        EXPECT_TRUE(F_IntegracaoPedidosRoteirizacao.isNull()) << c.minutes;
    }
}

TEST_F(ModuleLifecycle, ModelessConsoleNeverReadsTheClock) {
    modulo::DBSync(host);
    ScriptedInteraction script;
    // A clock decades off would certainly trip the modal check, so the absence of messages shows
    // that the modeless path does not make it.
    relogio::substitui([] { return QDateTime(QDate(1990, 1, 1), QTime(0, 0)); });
    modulo::abreConsole(false);
    ASSERT_FALSE(F_IntegracaoPedidosRoteirizacao.isNull());
    EXPECT_TRUE(F_IntegracaoPedidosRoteirizacao->isVisible());
    EXPECT_TRUE(script.messages.isEmpty());
    F_IntegracaoPedidosRoteirizacao->close();
    // No event loop runs in the test, so the deferred deletion that follows close() has to be
    // delivered by hand before the global can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(F_IntegracaoPedidosRoteirizacao.isNull());
}

TEST_F(ModuleLifecycle, LibExitClearsEachGlobalBeforeDestroyingIt) {
    modulo::DBSync(host);
    ASSERT_NE(F_Erro, nullptr);
    bool clearedFirst = false;
    // destroyed is emitted while the object is being torn down, so the lambda sees a null F_Erro
    // only if LibExit cleared the global before the delete.
    QObject::connect(F_Erro, &QObject::destroyed, [&] { clearedFirst = F_Erro == nullptr; });
    modulo::LibExit();
    EXPECT_TRUE(clearedFirst);
    EXPECT_EQ(DataModule_Library, nullptr);
}

// Before any DBSync the data module opens a connection of its own and sets the session up.
TEST_F(ModuleLifecycle, OwnConnectionRunsTheAfterConnectSteps) {
    // Roles belong to the whole server, not to one database; the process id keeps parallel test
    // runs from creating the same name.
    const QString role = QStringLiteral("proprio_%1").arg(QCoreApplication::applicationPid());
    db.executeScript(QStringLiteral("create role %1 login in role norax_user").arg(role));
    struct Case {
        QString company;
        int expected;
    };
    // A company that is not a number and a missing one both end as company 1.
    for (const Case& c : {Case{QStringLiteral("DEFAULT COMPANY=4"), 4},
                          Case{QStringLiteral("DEFAULT COMPANY=x"), 1}, Case{QString(), 1}}) {
        TDataModule_Library module;
        QStringList params{QStringLiteral("SERVER NAME=") + testDb->conninfo(),
                           QStringLiteral("USER NAME=") + role};
        if (!c.company.isEmpty())
            params << c.company;
        module.setParams(params);
        EXPECT_EQ(escalar(module.Database1, QStringLiteral("select current_user")).toString(),
                  QStringLiteral("norax_user"));
        EXPECT_EQ(escalar(module.Database1, QStringLiteral("select norax.pkg_norax_get_empresa()")).toInt(),
                  c.expected);
        // The text parses only under a day-first date style; read month-first, 31 would be no
        // month and the query would fail.
        EXPECT_EQ(escalar(module.Database1, QStringLiteral("select '31/01/2024'::date")).toDate(),
                  QDate(2024, 1, 31));
        EXPECT_TRUE(module.Database1.ownsConnection());
    }
    db.executeScript(QStringLiteral("drop role %1").arg(role));
}

// The library is loaded from a constructor: an error escaping there would end the host's process.
TEST_F(ModuleLifecycle, AnUnreadableTranslationFileFailsTheLoadCleanlyAndTheFirstCallTellsWhy) {
    modulo::LibExit(); // loaded by SetUp from the test program's folder
    QTemporaryDir pasta;
    // A folder by the file's name exists but cannot be read as a file.
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("traducaodevexpress.ini")));
    ScriptedInteraction script;
    // The load keeps its error instead of throwing or showing it, and the first DBSync below
    // reports it.
    EXPECT_NO_THROW(modulo::carrega(pasta.path()));
    EXPECT_TRUE(script.messages.isEmpty()); // nothing is shown while the host loads us

    modulo::DBSync(host);
    const QStringList erros = script.texts(UserInteraction::Kind::Error);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.first().startsWith(QStringLiteral("Não foi possível ler ")));
    EXPECT_TRUE(erros.first().contains(QStringLiteral("traducaodevexpress.ini")));
    // Told once; the module goes on working with the grid's own captions.
    modulo::DBSync(host);
    EXPECT_EQ(script.messages.size(), 1);
    EXPECT_EQ(DataModule_Library->Database1.handle(), host);
}

TEST(ModuleExports, ExactlyTheThreeEntryPoints) {
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QStringLiteral(ROT_LIB_DIR "/libroteirizacao.so")});
    ASSERT_TRUE(nm.waitForFinished());
    QStringList names;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        names << line.section(u' ', -1);
    // nm's order is not relied on; the expected names are in sorted order too. Any further
    // exported symbol makes the lists differ.
    names.sort();
    EXPECT_EQ(names,
              QStringList({QStringLiteral("DBSync"), QStringLiteral("Ex_F_IntegracaoPedidosRoteirizacao"),
                           QStringLiteral("LibExit")}));
}

} // namespace
