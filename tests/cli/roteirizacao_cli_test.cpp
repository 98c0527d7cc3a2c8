/*
 * Tests the command-line tool's lists, exports and imports, and the refusals for companies,
 * permissions and bad options. The tool runs as a separate process against a fresh demo database,
 * and its output is compared with the tables or with fixed texts. The export test also drives the
 * console's window on a second database loaded with the same data and compares the files byte for
 * byte, so the two ways of exporting cannot drift apart. The usage test at the end needs no
 * database and uses no fixture.
 */
#include "console/integracao_pedidos_roteirizacao_window.h"
#include "platform/grid/data_grid_widget.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <libpq-fe.h>

namespace {

// Standard output is kept as one text, so a test can check it exactly, with its final line break;
// linhas splits it where lines are wanted. The code is -1 after a crash.
struct Saida {
    int codigo = -1;
    QString out;
    QStringList err;
};

// The demo data in a fresh database, its export folders under a temporary HOME.
class Cli : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
    }

    // Adds the connection for the given login in front of the arguments. The value is prepended
    // first and the option name second, so they end up as --banco followed by the connection.
    Saida roda(QStringList args, const QString& usuario = QStringLiteral("logistica")) {
        args.prepend(testDb->conninfo(usuario));
        args.prepend(QStringLiteral("--banco"));
        return rodaSem(args);
    }

    // Runs the tool with exactly the given arguments. It is static because it uses nothing of the
    // fixture.
    static Saida rodaSem(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        Saida s;
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.out = QString::fromUtf8(p.readAllStandardOutput());
        s.err = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return s;
    }

    QTemporaryDir home;
};

QStringList linhas(const QString& texto) {
    return texto.split(u'\n', Qt::SkipEmptyParts);
}

TEST_F(Cli, ListsPrintTheGridsCaptionsAndDisplayedValues) {
    const Saida s = roda({QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("pedidos"),
                          QStringLiteral("pendentes")});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    EXPECT_TRUE(s.err.isEmpty());
    const QStringList out = linhas(s.out);
    ASSERT_GE(out.size(), 2);
    EXPECT_EQ(out[0],
              QStringLiteral("Pedido\tRomaneio\tRazão Social\tNome Fantasia\tBairro\tCidade\tVendedor\t"
                             "Setor Entrega\tEmissão\tEntrega\tPeso\tVolumes\tRegião Venda"));
    // An upper limit, not the exact number: it counts the company's orders without an integration
    // row whatever their date, while the tool may list fewer.
    const int pendentes =
        escalar(db, QStringLiteral("select count(*) from norax_ven.pedido p where p.codigo_empresa = 1 "
                                   "and not exists (select 1 from norax_ven.pedido_integracao i "
                                   "where i.sequencial_pedido = p.sequencial_pedido)"))
            .toInt();
    EXPECT_GT(out.size() - 1, 0);
    EXPECT_LE(out.size() - 1, pendentes);
    for (const QString& linha : out.mid(1)) {
        // Empty fields are kept, so the column count holds for orders with missing data.
        const QStringList campos = linha.split(u'\t');
        ASSERT_EQ(campos.size(), 13) << linha.toStdString();
        // Checks values as they are displayed: a whole order number, an issue date as dd/mm/yyyy,
        // and a weight with a decimal comma and two places, such as 1.234,50.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(campos[0]).hasMatch())
            << linha.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(campos[8]).hasMatch());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[\\d.]+,\\d\\d$")).match(campos[10]).hasMatch())
            << campos[10].toStdString();
    }

    const Saida retornos =
        roda({QStringLiteral("--empresa"), QStringLiteral("2"), QStringLiteral("retornos")});
    ASSERT_EQ(retornos.codigo, 0);
    EXPECT_EQ(linhas(retornos.out).value(0), QStringLiteral("Código\tData Importação\tInconsistências"));
}

// Maps each file below the folder to its bytes. The paths are relative, so the trees of two
// different temporary folders can be compared, and QMap sorts them, so the order in which the
// files are found does not matter.
QMap<QString, QByteArray> arquivos(const QString& pasta) {
    QMap<QString, QByteArray> out;
    QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        f.open(QIODevice::ReadOnly);
        out.insert(QDir(pasta).relativeFilePath(caminho), f.readAll());
    }
    return out;
}

TEST_F(Cli, PathfindExportWritesTheFilesTheConsoleWrites) {
    const QList<double> pedidos{10001, 10003};
    const Saida s = roda({QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("exportar"),
                          QStringLiteral("--pedidos"), QStringLiteral("10001,10003")});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    // The tool does not wait for an answer: it prints the question together with the one it took,
    // in brackets.
    EXPECT_EQ(s.err.value(0),
              QStringLiteral("confirmação: Confirma a geração dos Arquivos de Roteirização de "
                             "Remessa para os pedidos selecionados? [Sim]"));
    // Both orders must now be marked as exported, so that the files are not the only trace of the
    // run.
    EXPECT_EQ(
        escalar(db, QStringLiteral("select count(*) from norax_ven.pedido_integracao "
                                   "where situacao_integracao = 'E' and sequencial_pedido in (10001, 10003)"))
            .toInt(),
        2);

    // The same export through the console's window, on a twin database.
    TestDatabase gemeo;
    // The second database needs its own folder; with a shared one the two exports would mix and
    // the comparison would prove nothing.
    QTemporaryDir homeGemeo;
    carregaDemo(gemeo, homeGemeo.path());
    db::Database banco;
    banco.adopt(gemeo.connect(QString(), 1));
    {
        // This block ends the life of the window and of the scripted answers before the connection
        // they use is closed below.
        ScriptedInteraction script;
        TF_IntegracaoPedidosRoteirizacao console(banco);
        console.show();
        // The search has to come first, because it fills the grid whose rows are ticked next.
        console.B_LocalizarClick();
        GridModel* modelo = console.cxGridPendentes->model();
        // Ticks the rows of the same two orders that the tool was given. Order numbers are whole,
        // so comparing them as doubles is exact.
        for (int r = 0; r < modelo->rowCount(); ++r)
            if (pedidos.contains(modelo->value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble()))
                modelo->setValue(r, QStringLiteral("SELECIONADO"), 1);
        console.B_GerarClick();
        EXPECT_TRUE(script.texts(UserInteraction::Kind::Error).isEmpty());
    }
    // The handle is read before release, while the database object still has it, and is then
    // closed here by hand.
    PGconn* handle = banco.handle();
    banco.release();
    PQfinish(handle);

    const QMap<QString, QByteArray> daLinha = arquivos(home.path());
    const QMap<QString, QByteArray> doConsole = arquivos(homeGemeo.path());
    // The fixed number guards against two empty folders, which would also compare as equal.
    EXPECT_EQ(daLinha.keys().size(), 3);
    // The names are compared first, so the loop below can look up each one in both maps.
    EXPECT_EQ(daLinha.keys(), doConsole.keys());
    for (const QString& nome : daLinha.keys())
        EXPECT_EQ(daLinha[nome], doConsole[nome]) << nome.toStdString();
}

TEST_F(Cli, RoadnetImportPrintsTheIdThenRefusesTheSameFileWithItsList) {
    const QStringList args{QStringLiteral("--empresa"), QStringLiteral("2"), QStringLiteral("importar"),
                           QStringLiteral("--arquivo"),
                           QStringLiteral(ROT_SOURCE_DIR "/db/demo/retorno_roadnet_exemplo.txt")};
    const Saida primeira = roda(args);
    ASSERT_EQ(primeira.codigo, 0) << primeira.err.join(u'\n').toStdString();
    // The import has just run, so the highest id is the return it created.
    const double id =
        escalar(db, QStringLiteral("select max(id_retorno_roteirizador) from norax_ven.retorno_roteirizador"))
            .toDouble();
    // The id is turned into a whole number before printing. QString::number on a double keeps six
    // digits, so 1000000 would come out as 1e+06.
    EXPECT_EQ(primeira.out, QString::number(qlonglong(id)) + u'\n');
    EXPECT_EQ(primeira.err,
              QStringList({QStringLiteral("confirmação: Deseja Confirmar o Processo de Retorno? [Sim]"),
                           QStringLiteral("informação: Arquivo importado com sucesso!")}));

    // The first run linked the orders to loads, so the same file is now refused order by order,
    // with code 3 and the list on standard output.
    const Saida segunda = roda(args);
    EXPECT_EQ(segunda.codigo, 3);
    const QStringList lista = linhas(segunda.out);
    ASSERT_GE(lista.size(), 2);
    EXPECT_EQ(lista[0], QStringLiteral("Pedido\tPlaca\tMensagem"));
    for (const QString& linha : lista.mid(1))
        EXPECT_TRUE(linha.contains(QStringLiteral("já está vinculado ao romaneio"))) << linha.toStdString();
    // A refused import must not leave a return behind: none has an id above the first one.
    EXPECT_EQ(
        escalar(
            db,
            QStringLiteral(
                "select count(*) from norax_ven.retorno_roteirizador where id_retorno_roteirizador > :id"),
            {{QStringLiteral("id"), id}})
            .toInt(),
        0);
}

TEST_F(Cli, RefusesCompaniesAndLayoutsItCannotServe) {
    struct Case {
        QStringList args;
        QString mensagem;
    };
    const Case cases[] = {
        {{QStringLiteral("--empresa"), QStringLiteral("99"), QStringLiteral("retornos")},
         QStringLiteral("erro: A empresa 99 não está liberada para o usuário logistica.")},
        {{QStringLiteral("--empresa"), QStringLiteral("3"), QStringLiteral("exportar"),
          QStringLiteral("--todos")},
         QStringLiteral(
             "erro: A exportação do layout 7 (nenhum roteirizador) não está disponível na linha de "
             "comando.")},
        {{QStringLiteral("--empresa"), QStringLiteral("3"), QStringLiteral("importar"),
          QStringLiteral("--arquivo"), QStringLiteral("/tmp/x.txt")},
         QStringLiteral("erro: A importação do layout 7 (nenhum roteirizador) não está disponível na linha "
                        "de comando.")},
        {{QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("exportar"),
          QStringLiteral("--pedidos"), QStringLiteral("123")},
         QStringLiteral("erro: Pedido(s) fora da lista de pendentes da empresa no período: 123.")},
    };
    // A code no routing program has.
    db.execute(QStringLiteral(
        "UPDATE norax_ven.parametros SET layout_exportacao_dados = 7 WHERE codigo_empresa = 3"));
    // Each refusal has code 1, its message on standard error and nothing on standard output, so a
    // script that reads the output gets no half result.
    for (const Case& c : cases) {
        const Saida s = roda(c.args);
        EXPECT_EQ(s.codigo, 1) << c.args.join(u' ').toStdString();
        // Looks for the message anywhere among the lines, since other messages may come before it.
        EXPECT_TRUE(s.err.contains(c.mensagem)) << s.err.join(u'\n').toStdString();
        EXPECT_TRUE(s.out.isEmpty());
    }
}

// The demo grants the superuser, who owns the permission function, every company: a login without
// permission rows must still see none.
TEST_F(Cli, ALoginWithoutPermissionRowsIsRefusedEveryCompany) {
    // Roles belong to the whole PostgreSQL server and not to one database, so the process id keeps
    // two test runs at the same time from creating the same name.
    const QString usuario = QStringLiteral("sem_empresa_%1").arg(QCoreApplication::applicationPid());
    // The new login gets the rights of the group role, so it can connect and read, but it has no
    // permission row for a company.
    db.executeScript(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE norax_user").arg(usuario));
    for (const QString& empresa : {QStringLiteral("1"), QStringLiteral("2")}) {
        const Saida s = roda({QStringLiteral("--empresa"), empresa, QStringLiteral("retornos")}, usuario);
        EXPECT_EQ(s.codigo, 1) << empresa.toStdString();
        EXPECT_EQ(s.err, QStringList{QStringLiteral("erro: A empresa %1 não está liberada para o usuário %2.")
                                         .arg(empresa, usuario)});
        EXPECT_TRUE(s.out.isEmpty());
    }
    // The role would outlive the test database, so it is dropped by hand.
    db.executeScript(QStringLiteral("DROP ROLE %1").arg(usuario));
}

// None of these command lines names a database, so the usage error has to come without one. They
// cover a missing or unknown command, a missing or malformed number, options that exclude each
// other or do not fit the command, an empty file name and a date that does not exist (31/02/2024).
TEST(CliUsage, BadOptionsExitWithTwoAndTheUsage) {
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("retornos")},
        {QStringLiteral("--empresa"), QStringLiteral("x"), QStringLiteral("retornos")},
        {QStringLiteral("--empresa"), QStringLiteral("1")},
        {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("voar")},
        {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("pedidos")},
        {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("pedidos"),
         QStringLiteral("todos")},
        {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("exportar")},
        {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("exportar"),
         QStringLiteral("--todos"), QStringLiteral("--pedidos"), QStringLiteral("1")},
        {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("exportar"),
         QStringLiteral("--pedidos"), QStringLiteral("1,a")},
        {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("importar"),
         QStringLiteral("x.txt")},
        {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("importar"),
         QStringLiteral("--arquivo=")},
        {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("--de"),
         QStringLiteral("31/02/2024"), QStringLiteral("retornos")},
        {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("--reenviar"),
         QStringLiteral("retornos")},
        {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("--nada"),
         QStringLiteral("retornos")},
    };
    for (const QStringList& args : cases) {
        QProcess p;
        p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"), args);
        // Stops the whole test at the first run that hangs, since the exit code of an unfinished
        // process means nothing.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 2) << args.join(u' ').toStdString();
        // The usage text goes to standard error, and the arguments are added to the failure to
        // tell the cases apart.
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("uso: roteirizacao")))
            << args.join(u' ').toStdString();
    }
}

} // namespace
