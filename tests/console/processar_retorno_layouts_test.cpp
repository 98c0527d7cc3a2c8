/*
 * Runs the console window's return-processing click end to end against a demo database, with user
 * dialogs scripted and the route service replaced by a local fake. Every test opens the console
 * for one company, prepares either a file to choose or a service reply, clicks, and then compares
 * the messages shown, the grid row count and the stored rows. The scripted interaction and the
 * fake service also record what happened, so the tests can check which windows opened and what was
 * requested. The company must be set before the console is built, and the file or reply must be
 * ready before the click.
 */
#include "console/integracao_pedidos_roteirizacao_window.h"
#include "import/cliente_visilog.h"
#include "import/importacao_pathfind_rotas_window.h"
#include "import/importacao_visilog_rotas_window.h"
#include "platform/grid/data_grid_widget.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"
#include "support/visilog_falso.h"

#include <QDateEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

const QString Confirmacao = QStringLiteral("Deseja Confirmar o Processo de Retorno?");
const QString Sucesso = QStringLiteral("Arquivo importado com sucesso!");

// "&Processar Retorno" of the demo's PathFind (1) and Visilog (3) companies.
class ProcessarRetornoDemo : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
        // The fake's address is known only at run time, so it is written into the configuration
        // here. The UPDATE changes only rows that already exist, so it follows the demo load.
        db.execute(
            QStringLiteral("UPDATE norax.config_norax SET endereco_servico_visilog = :e,"
                           " namespace_servico_visilog = :n"),
            {{QStringLiteral("e"), visilog.endereco()}, {QStringLiteral("n"), VisilogFalso::Namespace}});
    }

    // Selects the company on the shared connection before the window is constructed, then runs the
    // search so that row counts taken afterwards have a baseline. The caller owns the window,
    // which is destroyed before the fixture's members.
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> abre(int empresa) {
        db.execute(QStringLiteral("call norax.pkg_norax_set_empresa(:e)"), {{QStringLiteral("e"), empresa}});
        auto console = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(db);
        console->show();
        console->B_LocalizarClick();
        return console;
    }
    qlonglong conta(const QString& sql) { return escalar(db, sql).toLongLong(); }
    // Returns the text of the first element whose local name matches, ignoring any namespace
    // prefix. The reader is also at its end after a parse error, so malformed XML gives the
    // "<ausente>" marker too, while an element that is present but empty gives an empty string.
    QString parametroSoap(const QByteArray& corpo, const QString& nome) {
        QXmlStreamReader leitor(corpo);
        while (!leitor.atEnd()) {
            leitor.readNext();
            if (leitor.isStartElement() && leitor.name() == nome)
                return leitor.readElementText();
        }
        return QStringLiteral("<ausente>");
    }

    QTemporaryDir home;
    ScriptedInteraction script;
    VisilogFalso visilog;
};

TEST_F(ProcessarRetornoDemo, PathFindImportsTheDemoFileWithItsTollsAndPolylines) {
    auto console = abre(1);
    // Later checks are relative to this count, so rows already in the demo data do not matter. The
    // test never searches again, so the extra row must come from the click itself.
    const int antes = console->cxGridRota->model()->rowCount();
    script.files = {QStringLiteral(ROT_SOURCE_DIR "/db/demo/retorno_pathfind_exemplo.txt")};
    console->B_ProcessarRetornoClick();
    EXPECT_EQ(script.texts(), (QStringList{Confirmacao, Sucesso}));
    EXPECT_TRUE(script.modalWindows.isEmpty());
    EXPECT_EQ(console->cxGridRota->model()->rowCount(), antes + 1);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio WHERE polyline_roteirizador IS NOT NULL"
                             " AND codigo_empresa = 1")),
        2);
    // Company 1 posts tolls (type 1): only the first route has one.
    EXPECT_EQ(
        escalar(db, QStringLiteral(
                        "SELECT string_agg(valor_despesa::text, ',') FROM norax_fro.item_lancamento_despesa"))
            .toString(),
        QStringLiteral("18.60"));
    EXPECT_EQ(
        conta(QStringLiteral("SELECT count(*) FROM norax_ven.pedido WHERE sequencial_romaneio IS NOT NULL"
                             " AND sequencial_pedido BETWEEN 10001 AND 10005")),
        5);
    // Catches an importer that was created as a child of the console but never shown, which the
    // modal window list would miss.
    EXPECT_TRUE(console->findChildren<TF_ImportacaoPathFindRotas*>().isEmpty());

    // Again: every order is in a load now, so the importer lists them and nothing more is stored.
    script.messages.clear();
    script.files = {QStringLiteral(ROT_SOURCE_DIR "/db/demo/retorno_pathfind_exemplo.txt")};
    // Stays at -1 if no modal opens or if it is of another type, which keeps those cases apart
    // from an importer with an empty list.
    int listadas = -1;
    script.onModal = [&](QWidget* janela) {
        auto* importador = qobject_cast<TF_ImportacaoPathFindRotas*>(janela);
        listadas = importador ? importador->cxGridInconsistencias->model()->rowCount() : -1;
        return 0;
    };
    console->B_ProcessarRetornoClick();
    // Only the messages were cleared, so this list covers both clicks: the first import opened no
    // window and the second opened exactly one.
    EXPECT_EQ(script.modalWindows, QStringList{QStringLiteral("F_ImportacaoPathFindRotas")});
    EXPECT_EQ(listadas, 5);
    EXPECT_EQ(console->cxGridRota->model()->rowCount(), antes + 1);
}

// The monitoring layout only when the company monitors its trips with Pathfind.
TEST_F(ProcessarRetornoDemo, PathFindReadsTheMonitoringLayoutOnlyForTripsMonitoredByPathfind) {
    // Fixed-width header: 26 characters of text, 49 spaces and 15 characters of numbers make the
    // 90 asserted below.
    const QString cabecalho =
        QStringLiteral("HEADER RTA 1234ROTA 01  01") + QString(49, u' ') + QStringLiteral("   10.00   0.00");
    ASSERT_EQ(cabecalho.size(), 90);
    // Columns matter here, so each field is padded to its width. Counting from 1, the route id
    // fills columns 10 to 34, order 10001 is right-aligned in 71 to 85, and POI-1 starts at 87.
    const QString detalhe = QStringLiteral("PF0000001") + QStringLiteral("ROUTE-77").leftJustified(25) +
                            QStringLiteral("RTA-1234 001") + QStringLiteral("1001").rightJustified(15) +
                            QString(9, u' ') + QStringLiteral("10001").rightJustified(15) + u' ' +
                            QStringLiteral("POI-1").leftJustified(15) +
                            QStringLiteral("   -23.544610 -46.634590");
    const QString caminho = home.filePath(QStringLiteral("monitorado.txt"));
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // Latin-1 writes one byte per character, so byte offsets equal the columns built above. The
    // file is closed before the click so that buffered data is on disk when it is read.
    arquivo.write((cabecalho + QStringLiteral("\r\n") + detalhe + QStringLiteral("\r\n")).toLatin1());
    arquivo.close();

    // Monitoring is switched on in both cases, so the layout letter alone decides the result. The
    // "T" case is rejected, which leaves order 10001 free for the "P" case to import from the same
    // file.
    const struct {
        const char* layout;
        bool monitorado;
    } casos[] = {{"T", false}, {"P", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.layout);
        db.execute(QStringLiteral("UPDATE norax_ven.parametros SET utiliza_monitoramento_viagem = 1,"
                                  " layout_integracao = :l WHERE codigo_empresa = 1"),
                   {{QStringLiteral("l"), QString::fromLatin1(caso.layout)}});
        auto console = abre(1);
        script.messages.clear();
        script.files = {caminho};
        console->B_ProcessarRetornoClick();
        if (caso.monitorado) {
            EXPECT_EQ(script.texts(), (QStringList{Confirmacao, Sucesso}));
            // In SQL, joining with a null gives null, so this also fails if just one of the two
            // columns was left unfilled.
            EXPECT_EQ(
                escalar(db, QStringLiteral("SELECT rota_monitoramento_id || '|' || rota_monitoramento_poi"
                                           "  FROM norax_ven.pedido WHERE sequencial_pedido = 10001"))
                    .toString(),
                QStringLiteral("ROUTE-77|POI-1"));
        } else {
            // Read as the standard layout, the order's positions hold no number.
            ASSERT_EQ(script.texts().size(), 2);
            EXPECT_TRUE(script.texts()[1].startsWith(
                QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: Linha 2: ")));
        }
    }
}

TEST_F(ProcessarRetornoDemo, VisilogAsksTheServiceForTheConsolesPeriodAndImportsTheRoutes) {
    // The reply has "T1" ahead of the JSON array, so the import must cope with that prefix. It
    // holds one route, 301, with orders 30001 and 30002, hence the single new grid row expected
    // below.
    visilog.respondeRotas(
        QStringLiteral("T1[{\"ROT_PLACA\":\"KLM-3456\",\"ROT_CODROTA\":\"301\",\"ROT_LISTPED\":["
                       "{\"PED_DOC\":30001,\"PED_ROTA_SEQ\":1,\"PED_ROTA\":301},{\"PED_DOC\":30002,\"PED_"
                       "ROTA_SEQ\":2,\"PED_ROTA\":301}]}]"));
    auto console = abre(3);
    console->edtDataInicial->setDate(QDate(2025, 3, 1));
    // Today's date comes from the database, so it follows the server's clock and time zone, not
    // those of the test process.
    const QDate hoje = escalar(db, QStringLiteral("SELECT current_date")).toDate();
    console->edtDataFinal->setDate(hoje);
    const int antes = console->cxGridRota->model()->rowCount();
    console->B_ProcessarRetornoClick();
    EXPECT_EQ(script.texts(), (QStringList{Confirmacao, Sucesso}));
    EXPECT_TRUE(script.fileDialogs.isEmpty());
    EXPECT_TRUE(script.modalWindows.isEmpty());

    const QList<VisilogFalso::Requisicao> recebidas = visilog.requisicoes();
    ASSERT_EQ(recebidas.size(), 1);
    // Compared as exact text, so key order and the unquoted account number count as well as the
    // values.
    EXPECT_EQ(parametroSoap(recebidas[0].corpo, QStringLiteral("SeacAut")),
              QStringLiteral("[{\"AUT_CONTA\":212,\"AUT_LOCAL\":\"001\",\"AUT_SENHA\":\"demo\","
                             "\"AUT_USUARIO\":\"pinhao.demo\"}]"));
    // 1 March tells the day from the month: swapped, it would read 03/01/2025.
    EXPECT_EQ(parametroSoap(recebidas[0].corpo, QStringLiteral("dateI")), QStringLiteral("01/03/2025"));
    EXPECT_EQ(parametroSoap(recebidas[0].corpo, QStringLiteral("dateF")),
              hoje.toString(QStringLiteral("dd/MM/yyyy")));

    EXPECT_EQ(console->cxGridRota->model()->rowCount(), antes + 1);
    // Vehicle 6 (KLM 3456) belongs to the carrier Transportadora Rápido Paulista (1).
    EXPECT_EQ(
        escalar(db, QStringLiteral(
                        "SELECT concat_ws('|', codigo_veiculo, placa_veiculo, sequencial_transportadora,"
                        " tipo_transporte) FROM norax_ven.romaneio WHERE codigo_empresa = 3"))
            .toString(),
        QStringLiteral("6|KLM-3456|1|TE"));
    EXPECT_TRUE(console->findChildren<TF_ImportacaoVisilogRotas*>().isEmpty());
}

TEST_F(ProcessarRetornoDemo, VisilogWithoutRoutesOnlyWarnsAndAFailedCallLeavesNoWindow) {
    auto console = abre(3);
    // Covers an empty array both bare and behind a prefix; the second value is "T []" once
    // trimmed.
    for (const QString& vazio : {QStringLiteral("[]"), QStringLiteral("T [] ").trimmed()}) {
        script.messages.clear();
        visilog.respondeRotas(vazio);
        console->B_ProcessarRetornoClick();
        EXPECT_EQ(
            script.texts(),
            (QStringList{Confirmacao, QStringLiteral("Não foi Encontrada rotas Ativas nesse Período!")}));
        EXPECT_EQ(script.texts(UserInteraction::Kind::Warning).size(), 1);
    }
    // Checked after the loop, since the window list is not cleared between replies and so covers
    // both.
    EXPECT_TRUE(script.modalWindows.isEmpty());
    EXPECT_EQ(
        conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador WHERE codigo_empresa = 3")),
        0);

    // The service's own refusal goes on to the error dialog; the importer window is gone.
    visilog.respondeFalha(QStringLiteral("Usuário ou senha inválidos."));
    // The exception leaves the click handler, so the importer has to be destroyed while the stack
    // unwinds; the next check finds it if it is still a child of the console.
    EXPECT_THROW(console->B_ProcessarRetornoClick(), ErroServicoVisilog);
    EXPECT_TRUE(console->findChildren<TF_ImportacaoVisilogRotas*>().isEmpty());
    EXPECT_EQ(
        conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador WHERE codigo_empresa = 3")),
        0);
}

} // namespace
