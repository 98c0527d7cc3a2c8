/*
 * Runs the built command-line tool as a child process and checks what `importar` does for company
 * 1, which reads a return file, and company 3, which asks the Visilog web service. The fixture
 * loads the demo data and points the configured service address at a fake server living in the
 * test process, so the child's requests can be scripted and inspected. Each test then compares
 * three things: the exit code, the lines on standard output and standard error, and the rows left
 * in the database. The fake's reply has to be set before the run, since the child asks for it
 * while the test waits.
 */
#include "support/test_database.h"
#include "support/visilog_falso.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// What one run left behind, with the two streams kept apart because the tests expect results on
// one and messages on the other.
struct Saida {
    int codigo = -1;
    QStringList out;
    QStringList err;
};

// Expected as the first standard error line of the runs that get as far as importing; usage errors
// are checked without it.
const QString Confirmacao = QStringLiteral("confirmação: Deseja Confirmar o Processo de Retorno? [Sim]");

// `roteirizacao importar` for the PathFind (1) and Visilog (3) companies of the demo.
class CliImportar : public DatabaseTest {
protected:
    // The base set-up comes first because it provides the database that the demo is loaded into.
    // The update has to follow the demo load, as it changes a row of the loaded configuration.
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
        db.execute(
            QStringLiteral("UPDATE norax.config_norax SET endereco_servico_visilog = :e,"
                           " namespace_servico_visilog = :n"),
            {{QStringLiteral("e"), visilog.endereco()}, {QStringLiteral("n"), VisilogFalso::Namespace}});
    }

    Saida roda(const QStringList& args) {
        QProcess p;
        // The database option goes in front of the caller's arguments, so each test passes only
        // the company, the command and its options.
        p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"),
                QStringList{QStringLiteral("--banco"), testDb->conninfo(QStringLiteral("logistica"))} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        Saida s;
        // A crash gives -1, which no test expects, so it can't be mistaken for one of the tool's
        // own exit codes.
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Empty parts are dropped, so the final newline adds no extra entry. Blank lines are
        // therefore invisible here, and the indexes in the tests count non-empty lines only.
        s.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        s.err = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return s;
    }
    // Highest return record id as text, so it can be compared directly with a line the tool
    // printed. An unchanged value between two runs shows that the second added no newer record.
    QString ultimoRetorno() {
        return escalar(db, QStringLiteral("SELECT max(id_retorno_roteirizador)::bigint::text"
                                          "  FROM norax_ven.retorno_roteirizador"))
            .toString();
    }

    QTemporaryDir home;
    VisilogFalso visilog;
};

// Imports the same file twice: the first run prints the id of the new return record, the second
// refuses the orders because they now belong to a load.
TEST_F(CliImportar, PathFindImportsTheFileThenRefusesItAgainWithTheList) {
    const QStringList args{QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("importar"),
                           QStringLiteral("--arquivo"),
                           QStringLiteral(ROT_SOURCE_DIR "/db/demo/retorno_pathfind_exemplo.txt")};
    const Saida primeira = roda(args);
    ASSERT_EQ(primeira.codigo, 0) << primeira.err.join(u'\n').toStdString();
    EXPECT_EQ(primeira.out, QStringList{ultimoRetorno()});
    EXPECT_EQ(primeira.err,
              (QStringList{Confirmacao, QStringLiteral("informação: Arquivo importado com sucesso!")}));

    const Saida segunda = roda(args);
    EXPECT_EQ(segunda.codigo, 3);
    // One header line and five refused orders.
    ASSERT_EQ(segunda.out.size(), 6);
    EXPECT_EQ(segunda.out[0], QStringLiteral("Pedido\tPlaca\tMensagem"));
    // Only the start of the line is compared, because it ends with a load number that depends on
    // the database.
    EXPECT_TRUE(
        segunda.out[1].startsWith(QStringLiteral("10002\tRTA 1234\tO pedido já está vinculado ao romaneio ")))
        << segunda.out[1].toStdString();
    // The refused run left no newer return record: the highest id is still the one printed by the
    // first run.
    EXPECT_EQ(ultimoRetorno(), primeira.out.value(0));
}

// One route carries a good order and a cancelled one. The run must end with 3 and list the refused
// order, yet still save the good one.
TEST_F(CliImportar, VisilogImportsThePeriodsRoutesAndListsWhatItRefusedWhileKeepingTheRest) {
    // 30018 is cancelled in the demo.
    visilog.respondeRotas(
        QStringLiteral("[{\"ROT_PLACA\":\"FKT-1A23\",\"ROT_CODROTA\":\"9\",\"ROT_LISTPED\":["
                       "{\"PED_DOC\":30001,\"PED_ROTA_SEQ\":1,\"PED_ROTA\":9},{\"PED_DOC\":30018,\"PED_ROTA_"
                       "SEQ\":2,\"PED_ROTA\":9}]}]"));
    const Saida s = roda({QStringLiteral("--empresa"), QStringLiteral("3"), QStringLiteral("--de"),
                          QStringLiteral("01/03/2025"), QStringLiteral("--ate"), QStringLiteral("31/03/2025"),
                          QStringLiteral("importar")});
    EXPECT_EQ(s.codigo, 3) << s.err.join(u'\n').toStdString();
    EXPECT_EQ(s.out, (QStringList{QStringLiteral("Pedido\tPlaca\tMensagem"),
                                  QStringLiteral("30018\tFKT-1A23\tO pedido está cancelado ou reprovado.")}));
    EXPECT_EQ(s.err, (QStringList{Confirmacao,
                                  QStringLiteral("erro: Os pedidos listados não foram importados, "
                                                 "existe(m) inconsistência(s) nos dados! Favor verique.")}));
    // Order 30001 shared its route with the refused 30018 but still got a load, on vehicle code 4.
    EXPECT_EQ(escalar(db, QStringLiteral(
                              "SELECT r.codigo_veiculo FROM norax_ven.pedido p"
                              "  JOIN norax_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio"
                              " WHERE p.sequencial_pedido = 30001"))
                  .toInt(),
              4);

    const QList<VisilogFalso::Requisicao> recebidas = visilog.requisicoes();
    // Stops here unless exactly one request came in, since the next lines read the first entry.
    ASSERT_EQ(recebidas.size(), 1);
    QStringList datas;
    QXmlStreamReader leitor(recebidas[0].corpo);
    // Collects the text of the elements whose name starts with "date", in document order.
    // Malformed XML also ends the loop, because the reader reports the end after an error; the
    // comparison below then fails on the missing dates.
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isStartElement() && leitor.name().startsWith(QStringLiteral("date")))
            datas << leitor.readElementText();
    }
    // The period reaches the service in the day/month/year form typed on the command line, start
    // before end.
    EXPECT_EQ(datas, (QStringList{QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025")}));
}

TEST_F(CliImportar, VisilogWithoutRoutesOrWithoutServiceSaysSo) {
    // A reply with an empty list is not a failure: the run exits 0 with a warning and prints
    // nothing on standard output.
    visilog.respondeRotas(QStringLiteral("T0[]"));
    const Saida vazia = roda({QStringLiteral("--empresa"), QStringLiteral("3"), QStringLiteral("importar")});
    EXPECT_EQ(vazia.codigo, 0);
    EXPECT_TRUE(vazia.out.isEmpty());
    EXPECT_EQ(
        vazia.err,
        (QStringList{Confirmacao, QStringLiteral("aviso: Não foi Encontrada rotas Ativas nesse Período!")}));

    // A refusal by the service, unlike an empty answer, ends with 1, and the service's own text is
    // carried into the error line.
    visilog.respondeFalha(QStringLiteral("Usuário ou senha inválidos."));
    const Saida falha = roda({QStringLiteral("--empresa"), QStringLiteral("3"), QStringLiteral("importar")});
    EXPECT_EQ(falha.codigo, 1);
    EXPECT_EQ(falha.err,
              (QStringList{Confirmacao,
                           QStringLiteral(
                               "erro: O serviço Visilog recusou a consulta: Usuário ou senha inválidos.")}));
    // The password never reaches the terminal.
    EXPECT_FALSE((falha.err + vazia.err).join(u'\n').contains(QStringLiteral("\"demo\"")));
    // Covers both runs above: neither the empty answer nor the refusal may leave a return record
    // for company 3.
    EXPECT_EQ(escalar(db, QStringLiteral(
                              "SELECT count(*) FROM norax_ven.retorno_roteirizador WHERE codigo_empresa = 3"))
                  .toInt(),
              0);
}

// Checks both directions of the rule: company 1 without a file and company 3 with one are both
// usage errors, exit 2, with the reason and the usage text.
TEST_F(CliImportar, AFileIsNeededExactlyWhereTheLayoutReadsOne) {
    const struct {
        QStringList args;
        QString motivo;
    } casos[] = {
        {{QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("importar")},
         QStringLiteral("precisa de --arquivo CAMINHO")},
        {{QStringLiteral("--empresa"), QStringLiteral("3"), QStringLiteral("importar"),
          QStringLiteral("--arquivo"), QStringLiteral("/tmp/rotas.txt")},
         QStringLiteral("importa do serviço Visilog, sem --arquivo")},
    };
    for (const auto& caso : casos) {
        const Saida s = roda(caso.args);
        EXPECT_EQ(s.codigo, 2) << caso.args.join(u' ').toStdString();
        EXPECT_TRUE(s.err.join(u'\n').contains(caso.motivo)) << s.err.join(u'\n').toStdString();
        EXPECT_TRUE(s.err.join(u'\n').contains(QStringLiteral("uso: roteirizacao")));
    }
    // The wrong arguments were turned down before the service was contacted.
    EXPECT_TRUE(visilog.requisicoes().isEmpty());
}

} // namespace
