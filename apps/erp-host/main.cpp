// A small stand-in for the ERP: connects, sets the session up as the ERP does, loads the module and
// calls its three exports in order.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <libpq-fe.h>

namespace {

using DBSyncFn = void (*)(void*, PGconn*, void*);
using ConsoleFn = void (*)(void*, unsigned char);
using LibExitFn = void (*)();

// Values travel as text parameters, so nothing is spliced into the SQL. With no lengths given,
// libpq reads each one up to its terminating zero. The pointers refer into `params`, whose arrays
// live until the call ends. A statement may answer with or without rows, so both statuses count as
// success.
bool exec(PGconn* conn, const char* sql, std::initializer_list<QByteArray> params = {}) {
    std::vector<const char*> values;
    for (const QByteArray& p : params)
        values.push_back(p.constData());
    PGresult* res = PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "erp-host: %s", PQerrorMessage(conn));
    PQclear(res);
    return ok;
}

// The rows the module reads at DBSync. The password is never written: the module's own connection
// takes it from the workstation's password file.
bool writeSessionRows(PGconn* conn, const QString& language, const QString& company) {
    const QByteArray server = QStringLiteral("host=%1 port=%2 dbname=%3")
                                  .arg(QString::fromUtf8(PQhost(conn)), QString::fromUtf8(PQport(conn)),
                                       QString::fromUtf8(PQdb(conn)))
                                  .toUtf8();
    const QList<QPair<QByteArray, QByteArray>> rows = {
        {"*BDE*SERVER NAME", server},
        {"*BDE*USER NAME", PQuser(conn)},
        {"*BDE*LANGUAGE", language.toUtf8()},
        {"*BDE*DEFAULT COMPANY", company.toUtf8()},
    };
    // Numbers the rows from 1 in list order: the server row gets n_value 1, the company row 4. The
    // first insert that fails ends the loop, and main then gives up.
    int order = 0;
    for (const auto& [name, value] : rows) {
        if (!exec(conn, "insert into norax.norax_session (name, c_value, n_value) values ($1, $2, $3)",
                  {name, value, QByteArray::number(++order)}))
            return false;
    }
    return true;
}

void captureLater(const QString& file, int delayMs) {
    // The timer fires inside whichever event loop is running by then, a modal window's own or
    // app.exec() in main, so it has to be scheduled before the console opens. The name is captured
    // by value because this function has returned by the time the lambda runs.
    QTimer::singleShot(delayMs, [file] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window) {
            // A modeless console is not an active modal widget, so the last visible top-level
            // window is taken instead.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    window = w;
        }
        if (!window)
            return;
        window->grab().save(file);
        std::fprintf(stderr, "erp-host: picture of \"%s\" saved to %s\n", qPrintable(window->windowTitle()),
                     qPrintable(file));
        // Under Qt's default, closing the last window also lets app.exec() return, which ends a
        // --nao-modal run.
        window->close();
    });
}

} // namespace

int main(int argc, char** argv) {
    // Has to exist before dlopen below: the module's constructor function runs during loading and
    // counts on it.
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in ERP host for the routing integration module"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("banco"),
                      QStringLiteral("libpq connection string (default: PG* environment)"),
                      QStringLiteral("conninfo")});
    parser.addOption({QStringLiteral("empresa"), QStringLiteral("company of the session (default 1)"),
                      QStringLiteral("codigo"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("idioma"),
                      QStringLiteral("1 Portuguese, 2 Spanish, 3 English (default 1)"), QStringLiteral("n"),
                      QStringLiteral("1")});
    parser.addOption(
        {QStringLiteral("nao-modal"), QStringLiteral("open the console modeless and wait until it closes")});
    parser.addOption(
        {QStringLiteral("modulo"), QStringLiteral("path of libroteirizacao.so"), QStringLiteral("arquivo"),
         QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/libroteirizacao.so"))});
    parser.addOption({QStringLiteral("captura"),
                      QStringLiteral("save a picture of the console to a PNG file and close it"),
                      QStringLiteral("arquivo.png")});
    parser.process(app);

    // An empty string leaves the settings to libpq's environment variables and defaults. A failed
    // connection still yields an object that holds the message and has to be released with
    // PQfinish.
    PGconn* conn = PQconnectdb(parser.value(QStringLiteral("banco")).toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "erp-host: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return 1;
    }
    const QString company = parser.value(QStringLiteral("empresa"));
    if (!exec(conn, "call norax.set_nls_parameters()") ||
        !exec(conn, "call norax.pkg_norax_set_empresa($1)", {company.toUtf8()}) ||
        !writeSessionRows(conn, parser.value(QStringLiteral("idioma")), company)) {
        PQfinish(conn);
        return 1;
    }

    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a later call;
    // RTLD_LOCAL keeps the module's symbols from serving libraries loaded afterwards.
    void* module = dlopen(parser.value(QStringLiteral("modulo")).toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "erp-host: %s\n", dlerror());
        PQfinish(conn);
        return 1;
    }
    // The plain names work because the exports are extern "C". dlsym knows no types, so the
    // aliases above must be kept in step with the module's signatures by hand.
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(module, "DBSync"));
    auto console = reinterpret_cast<ConsoleFn>(dlsym(module, "Ex_F_IntegracaoPedidosRoteirizacao"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(module, "LibExit"));
    if (!dbSync || !console || !libExit) {
        std::fprintf(stderr, "erp-host: the module lacks an export\n");
        return 1;
    }

    if (parser.isSet(QStringLiteral("captura")))
        captureLater(parser.value(QStringLiteral("captura")), 2000);

    int rc = 0;
    try {
        dbSync(nullptr, conn, nullptr);
        const bool modal = !parser.isSet(QStringLiteral("nao-modal"));
        console(nullptr, modal ? 1 : 0);
        // A modeless console needs an event loop from the host; a modal one is over when the call
        // returns.
        if (!modal)
            rc = app.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "erp-host: %s\n", error.what());
        rc = 1;
    }
    // Runs after a caught exception too, and before PQfinish, because the module was handed this
    // connection in DBSync.
    libExit();
    PQfinish(conn);
    // The module's Qt objects are gone; unloading it is safe now.
    dlclose(module);
    return rc;
}
