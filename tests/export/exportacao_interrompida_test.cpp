#include "export/exportacao_remessa.h"
#include "remessa_fixture.h"
#include "support/filhos_concorrentes.h"
#include "support/scripted_interaction.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

namespace {

const char* const VariavelBanco = "ROT_EXPORTACAO_INTERROMPIDA_BANCO";
// How many kills the test makes; more by hand, e.g. ROT_EXPORTACAO_MORTES=150.
const char* const VariavelMortes = "ROT_EXPORTACAO_MORTES";
const QString Aplicacao = QStringLiteral("rot_exportacao_interrompida");

// Run only as the child of the test below, which kills it: the PathFind export of every order.
TEST(ExportacaoInterrompida, DISABLED_Filho) {
    db::Database database;
    if (!abreBancoDoFilho(database, VariavelBanco, Aplicacao))
        GTEST_SKIP()
            << "runs only as the child of AKilledExportLeavesItsOrdersBookedWithCompleteFilesOrNotAtAll";
    ScriptedInteraction interacao;
    NoProgress progresso;
    const db::Result linhas =
        database.query(QStringLiteral("SELECT 1 AS selecionado, sequencial_pedido, situacao FROM "
                                      "norax_ven.pedido ORDER BY sequencial_pedido"));
    QList<int> todas;
    for (int l = 0; l < linhas.rowCount(); ++l)
        todas << l;
    const db::Result parametros =
        database.query(QStringLiteral("SELECT * FROM norax_ven.parametros WHERE codigo_empresa = 1"));
    ExportacaoRemessa exportacao(database, progresso, parametros);
    std::printf("RESULTADO %d\n", exportacao.geraArquivosRemessa({linhas, todas}) ? 1 : 0);
    std::fflush(stdout);
}

class ExportacaoInterrompidaTest : public RemessaTest {
protected:
    void SetUp() override {
        RemessaTest::SetUp();
        // Enough orders for the export to take a while: copies of order 1001 and its three items.
        db.executeScript(QStringLiteral(R"(
INSERT INTO norax_ven.pedido
SELECT (jsonb_populate_record(NULL::norax_ven.pedido,
                              to_jsonb(p) || jsonb_build_object('sequencial_pedido', g, 'numero_pedido', g))).*
  FROM norax_ven.pedido p, generate_series(20001, 21000) g
 WHERE p.sequencial_pedido = 1001;
INSERT INTO norax_ven.item_pedido
SELECT (jsonb_populate_record(NULL::norax_ven.item_pedido,
                              to_jsonb(i) || jsonb_build_object('sequencial_pedido', g,
                                                                'sequencial_item_pedido', g * 10 + i.sequencial_item_pedido))).*
  FROM norax_ven.item_pedido i, generate_series(20001, 21000) g
 WHERE i.sequencial_pedido = 1001;
)"));
    }

    // Runs the child; kills it after `espera` ms unless negative. Returns its output, or what the
    // kill left, and how long it ran.
    QByteArray executaFilho(int espera, qint64* duracao = nullptr) {
        QProcess filho;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QString::fromLatin1(VariavelBanco), testDb->name());
        filho.setProcessEnvironment(ambiente);
        filho.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer relogio;
        relogio.start();
        filho.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=ExportacaoInterrompida.DISABLED_Filho")});
        EXPECT_TRUE(filho.waitForStarted());
        if (!filho.waitForFinished(espera < 0 ? 60000 : espera)) {
            EXPECT_GE(espera, 0) << "the export did not end";
            filho.kill(); // SIGKILL
            EXPECT_TRUE(filho.waitForFinished(60000));
        }
        if (duracao)
            *duracao = relogio.elapsed();
        // The server ends the killed session's transaction once it finds the client gone.
        while (escalar(db,
                       QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = :app"),
                       {{QStringLiteral("app"), Aplicacao}})
                   .toInt() > 0)
            QThread::msleep(10);
        return filho.readAll();
    }

    // The files under their own names (not the temporary ones), by name, with their bytes.
    QMap<QString, std::string> arquivosPublicados() {
        QMap<QString, std::string> arquivos;
        QDirIterator it(diretorio, QDir::Files);
        while (it.hasNext()) {
            const QString caminho = it.next();
            if (!it.fileName().startsWith(u'.'))
                arquivos.insert(it.fileName(), conteudo(caminho));
        }
        return arquivos;
    }

    void limpa() {
        db.execute(QStringLiteral("DELETE FROM norax_ven.pedido_integracao"));
        QDir(diretorio).removeRecursively();
    }
};

// Whatever the moment of the kill, the orders are either all booked, with the name of an order
// file that is there complete beside the complete client and product files, or none is booked;
// and no file is left half-written under its own name.
TEST_F(ExportacaoInterrompidaTest, AKilledExportLeavesItsOrdersBookedWithCompleteFilesOrNotAtAll) {
    const int mortes =
        qEnvironmentVariableIsSet(VariavelMortes) ? qEnvironmentVariableIntValue(VariavelMortes) : 20;
    const int pedidos = escalar(db, QStringLiteral("SELECT count(*) FROM norax_ven.pedido")).toInt();

    // One export to its end: the files every complete export writes, and how long one takes.
    qint64 duracao = 0;
    const QByteArray saida = executaFilho(-1, &duracao);
    ASSERT_TRUE(saida.contains("RESULTADO 1")) << saida.toStdString();
    const QMap<QString, std::string> completos = arquivosPublicados();
    ASSERT_EQ(completos.size(), 3) << QStringList(completos.keys()).join(u' ').toStdString();

    int nadaReservado = 0, reservadosCompletos = 0, falhas = 0;
    QRandomGenerator aleatorio(QRandomGenerator::global()->generate());
    for (int morte = 0; morte < mortes; ++morte) {
        limpa();
        const int espera = int(aleatorio.bounded(qint64(duracao) + 1));
        executaFilho(espera);

        const db::Result reservas = db.query(QStringLiteral(
            "SELECT count(*) AS reservados, count(DISTINCT nome_arquivo) AS arquivos, "
            "count(*) FILTER (WHERE nome_arquivo IS NULL) AS sem_arquivo, min(nome_arquivo) AS arquivo "
            "FROM norax_ven.pedido_integracao"));
        const int reservados = reservas.value(0, QStringLiteral("reservados")).toInt();
        const QMap<QString, std::string> publicados = arquivosPublicados();
        bool correto = true;
        // A file under its own name is as a complete export writes it.
        for (auto it = publicados.cbegin(); it != publicados.cend(); ++it) {
            if (!completos.contains(it.key()) || completos.value(it.key()) != it.value()) {
                ADD_FAILURE() << "kill " << morte << " after " << espera << " ms: " << it.key().toStdString()
                              << " is not complete";
                correto = false;
            }
        }
        if (reservados > 0) {
            const QString arquivo = reservas.value(0, QStringLiteral("arquivo")).toString();
            const bool completo =
                reservados == pedidos && reservas.value(0, QStringLiteral("arquivos")).toInt() == 1 &&
                reservas.value(0, QStringLiteral("sem_arquivo")).toInt() == 0 && publicados.size() == 3 &&
                publicados.contains(QFileInfo(arquivo).fileName());
            if (!completo) {
                ADD_FAILURE() << "kill " << morte << " after " << espera << " ms: " << reservados
                              << " orders booked, file " << arquivo.toStdString() << ", " << publicados.size()
                              << " files";
                correto = false;
            }
        }
        if (!correto)
            ++falhas;
        else if (reservados > 0)
            ++reservadosCompletos;
        else
            ++nadaReservado;
    }
    std::printf("%d kills: %d left nothing booked, %d left every order booked with complete files, %d "
                "left something else\n",
                mortes, nadaReservado, reservadosCompletos, falhas);
    EXPECT_EQ(falhas, 0);
}

} // namespace
