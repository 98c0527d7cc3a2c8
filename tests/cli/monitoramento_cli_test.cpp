// The load actions of the command-line tool for Trafegus (demo company 6) and Pathfind (demo company
// 7), against the demo's own fake services: the trip goes, is resolved and cancelled.
#include "pathfind_simulado.h"
#include "support/test_database.h"
#include "trafegus_simulado.h"

#include <QProcess>
#include <QTemporaryDir>
#include <httplib.h>
#include <thread>

namespace {

// Standard output is not kept, since these actions are judged by exit code, messages and the state
// of the load.
struct Saida {
    int codigo = -1;
    QStringList err;
};

// Hosts both fake services in the test process, each on its own port and thread, while the tool
// runs as a child and reaches them through the addresses stored in the database.
class MonitoramentoCli : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        trafegusSimulado().monta(trafegus);
        pathfindSimulado().monta(pathfind);
        // Both ports are bound before the threads start, so the addresses written to the database
        // below are already settled.
        const int portaTrafegus = trafegus.bind_to_any_port("127.0.0.1");
        const int portaPathfind = pathfind.bind_to_any_port("127.0.0.1");
        threads.emplace_back([this] { trafegus.listen_after_bind(); });
        threads.emplace_back([this] { pathfind.listen_after_bind(); });
        carregaDemo(*testDb, home.path());
        db.execute(
            QStringLiteral("update norax_mat.integracao_api set url = :url where id_integracao_api = 60"),
            {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/api/v1").arg(portaTrafegus)}});
        // The base path differs between the two services: this one ends in /api, the one above in
        // /api/v1.
        db.execute(
            QStringLiteral("update norax_mat.integracao_api set url = :url where id_integracao_api = 70"),
            {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/api").arg(portaPathfind)}});
    }
    // Both servers are stopped before any join, because each thread stays in its listening loop
    // until then. The threads must be joined before the vector is destroyed, or the program would
    // terminate.
    void TearDown() override {
        trafegus.stop();
        pathfind.stop();
        for (auto& t : threads)
            t.join();
        DatabaseTest::TearDown();
    }

    // Runs one monitoring action on one load. The company decides which of the two services is
    // involved: 6 for Trafegus, 7 for Pathfind.
    Saida roda(const QString& empresa, const QString& acao, const QString& romaneio) {
        QProcess p;
        p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"),
                {QStringLiteral("--banco"), testDb->conninfo(QStringLiteral("logistica")),
                 QStringLiteral("--empresa"), empresa, QStringLiteral("monitoramento"), acao,
                 QStringLiteral("--romaneio"), romaneio});
        EXPECT_TRUE(p.waitForFinished(120000));
        Saida s;
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.err = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return s;
    }
    // Packs two facts into one text: the monitoring status and whether a Trafegus trip id is
    // stored. Status 2 with an id reads "2|true"; a load never sent reads "0|false".
    QString situacao(const QString& romaneio) {
        return escalar(db, QStringLiteral(
                               "select status_monitoramento || '|' || (id_viagem_trafegus is not null) "
                               "from norax_ven.romaneio where sequencial_romaneio = ") +
                               romaneio)
            .toString();
    }

    QTemporaryDir home;
    httplib::Server trafegus, pathfind;
    // Declared after the servers, so the threads are destroyed first.
    std::vector<std::thread> threads;
};

// Takes load 96001 from sending to cancelling; the sending alone already leaves it at status 2
// with a trip id.
TEST_F(MonitoramentoCli, TheTrafegusTripIsSentMadeEffectiveAndCancelled) {
    const Saida envia = roda(QStringLiteral("6"), QStringLiteral("enviar"), QStringLiteral("96001"));
    EXPECT_EQ(envia.codigo, 0) << envia.err.join(u'\n').toStdString();
    EXPECT_TRUE(envia.err.contains(QStringLiteral("sucesso: Viagem enviado com sucesso!")));
    EXPECT_EQ(situacao(QStringLiteral("96001")), QStringLiteral("2|true"));
    // A second send is refused: the trip is already effective.
    EXPECT_EQ(roda(QStringLiteral("6"), QStringLiteral("enviar"), QStringLiteral("96001")).codigo, 1);

    const Saida cancela = roda(QStringLiteral("6"), QStringLiteral("cancelar"), QStringLiteral("96001"));
    EXPECT_EQ(cancela.codigo, 0) << cancela.err.join(u'\n').toStdString();
    // Cancelling moves the status to 3 but keeps the trip id.
    EXPECT_EQ(situacao(QStringLiteral("96001")), QStringLiteral("3|true"));
}

// Load 97001 goes to status 2 on sending, 3 on resolving and back to 0 on cancelling. The second
// half stays "false" throughout, since the Trafegus id is not used here.
TEST_F(MonitoramentoCli, ThePathfindTripIsReleasedQueriedAndReverted) {
    EXPECT_EQ(roda(QStringLiteral("7"), QStringLiteral("enviar"), QStringLiteral("97001")).codigo, 0);
    EXPECT_EQ(situacao(QStringLiteral("97001")), QStringLiteral("2|false"));
    const Saida resolve = roda(QStringLiteral("7"), QStringLiteral("resolver"), QStringLiteral("97001"));
    EXPECT_EQ(resolve.codigo, 0);
    EXPECT_TRUE(resolve.err.contains(QStringLiteral("sucesso: Processo de Liberação de Viagem Concluído")))
        << resolve.err.join(u'\n').toStdString();
    // Status 3 is reached here by a completed release, while in the Trafegus test the same number
    // follows a cancellation, so it can't be read without knowing the service.
    EXPECT_EQ(situacao(QStringLiteral("97001")), QStringLiteral("3|false"));
    EXPECT_EQ(roda(QStringLiteral("7"), QStringLiteral("cancelar"), QStringLiteral("97001")).codigo, 0);
    EXPECT_EQ(situacao(QStringLiteral("97001")), QStringLiteral("0|false"));
}

// The addresses in the database stay valid but nobody answers there. Each send must exit 1 and
// leave the load at "0|false", so that it can be sent again later.
TEST_F(MonitoramentoCli, AnUnreachableServiceEndsWithAnErrorAndTheLoadAsItWas) {
    trafegus.stop();
    pathfind.stop();
    EXPECT_EQ(roda(QStringLiteral("6"), QStringLiteral("enviar"), QStringLiteral("96001")).codigo, 1);
    EXPECT_EQ(situacao(QStringLiteral("96001")), QStringLiteral("0|false"));
    EXPECT_EQ(roda(QStringLiteral("7"), QStringLiteral("enviar"), QStringLiteral("97001")).codigo, 1);
    EXPECT_EQ(situacao(QStringLiteral("97001")), QStringLiteral("0|false"));
}

} // namespace
