/*
 * Runs the command-line tool as a separate process on the demo data and checks its commands for
 * stored returns and initial loads. The fixture loads a fresh database and finds the two returns
 * of company 2, of which the first can be undone and the second is refused. Each test passes its
 * own company and command to the tool, then compares exit code, standard output and standard error
 * with the expected text. Where a command changes data or writes a file, the test also reads the
 * tables or the file, so a right message with a wrong effect still fails.
 */
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The result of one run. A code of -1 means that the process crashed, which is then told apart
// from the tool's own codes.
struct Saida {
    int codigo = -1;
    QStringList out;
    QStringList err;
};

// The demo data in a fresh database, run as the demo's ordinary login role.
class RetornosCargaCli : public DatabaseTest {
protected:
    // Sorting by id fixes which return is which: the lower id is A, the higher is B. The tests
    // depend on there being two, and a failed ASSERT in SetUp keeps the test body from running
    // with empty ids.
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
        const db::Result ids =
            db.query(QStringLiteral("SELECT id_retorno_roteirizador FROM norax_ven.retorno_roteirizador "
                                    "WHERE codigo_empresa = 2 ORDER BY 1"));
        ASSERT_EQ(ids.rowCount(), 2);
        retornoA = QString::number(ids.value(0, 0).toLongLong());
        retornoB = QString::number(ids.value(1, 0).toLongLong());
    }

    // Adds just the connection, so that each test names its company and can try the same return
    // from another one. Lines without text are dropped from both streams.
    Saida roda(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"),
                QStringList{QStringLiteral("--banco"), testDb->conninfo(QStringLiteral("logistica"))} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        Saida s;
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        s.err = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return s;
    }

    qlonglong conta(const QString& sql) { return escalar(db, sql).toLongLong(); }

    // Reads a written file the way its format needs: one byte per character and CRLF line ends, so
    // cutting a line by position matches its fixed columns. A file that does not open gives one
    // marker line instead of an empty list; otherwise a test that expects an empty file would pass
    // on a missing one.
    static QStringList linhasDe(const QString& caminho) {
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::ReadOnly))
            return {QStringLiteral("<não abre>")};
        return QString::fromLatin1(arquivo.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    QTemporaryDir home;
    QString retornoA, retornoB;
};

TEST_F(RetornosCargaCli, DetailsPrintOneLinePerOrderWithItsLoadUnderTheGridCaptions) {
    const Saida s = roda({"--empresa", "2", "retornos", "detalhes", retornoA});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    // The captions and four orders.
    ASSERT_EQ(s.out.size(), 5);
    EXPECT_EQ(s.out[0], QStringLiteral("Romaneio\tData Saída\tHora Saída\tPlaca\tModelo\tProprietário\t"
                                       "Pedido\tEmissão\tCliente\tValor\tOrdem"));
    // Keeps plate, model, order, customer and position (columns 3, 4, 6, 8 and 10) and leaves out
    // load numbers, dates and values.
    QStringList resumo;
    for (const QString& linha : s.out.mid(1)) {
        // Empty fields are kept in this split, so a line has 11 columns even when one has no
        // value.
        const QStringList c = linha.split(u'\t');
        ASSERT_EQ(c.size(), 11) << linha.toStdString();
        resumo << QStringList{c[3], c[4], c[6], c[8], c[10]}.join(u'|');
    }
    // The last column is the position within the load, so it starts again at 1 for the second
    // vehicle.
    EXPECT_EQ(resumo,
              (QStringList{"GHI-9012|Mercedes-Benz Accelo 1016|20021|Restaurante Sabor Mineiro Ltda|1",
                           "GHI-9012|Mercedes-Benz Accelo 1016|20022|Hipermercado Araújo S.A.|2",
                           "GHI-9012|Mercedes-Benz Accelo 1016|20023|Atacadão Triângulo Distribuição Ltda|3",
                           "QWE 5678|Mercedes-Benz Accelo 1016|20024|Supermercado Bom Preço Ltda|1"}));
}

// The steps share one database and their order counts: the refusals come first, while both returns
// are still there to be counted, then the undo that works, then the same undo again.
TEST_F(RetornosCargaCli, UndoTellsTheOutcomeAndFailsWhenRefused) {
    Saida s = roda({"--empresa", "2", "retornos", "desfazer", retornoB});
    EXPECT_EQ(s.codigo, 1);
    // The date and the file name of the question are read from the row after the refused run, so
    // this also needs the return to have survived it.
    const db::Result b =
        db.query(QStringLiteral("SELECT data_importacao, nome_arquivo FROM "
                                "norax_ven.retorno_roteirizador WHERE id_retorno_roteirizador = :id"),
                 {{QStringLiteral("id"), retornoB}});
    EXPECT_EQ(s.err, (QStringList{
                         QStringLiteral("confirmação: Deseja desfazer a rota importada pelo sistema "
                                        "(retorno %1, importado em %2, arquivo \"%3\")? [Sim]")
                             .arg(retornoB,
                                  b.value(0, 0).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                                  b.value(0, 1).toString()),
                         "informação: A rota não pode ser desfeita, verifique o motivo no campo "
                         "inconsistências."}));
    // The reason for the refusal is printed on standard output, while the messages go to standard
    // error.
    EXPECT_TRUE(s.out.join(u'\n').contains(QStringLiteral("carregamento já iniciado")))
        << s.out.join(u'\n').toStdString();

    // Another company's return is not reachable from company 1.
    s = roda({"--empresa", "1", "retornos", "desfazer", retornoA});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.err,
              QStringList{QStringLiteral("erro: O retorno %1 não existe na empresa 1.").arg(retornoA)});
    // Neither the refused undo nor the attempt from company 1 removed a return.
    EXPECT_EQ(
        conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador WHERE codigo_empresa = 2")),
        2);

    s = roda({"--empresa", "2", "retornos", "desfazer", retornoA});
    EXPECT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    // The question is the first line, so the outcome is the second. value(1) gives an empty text
    // instead of failing hard when there are fewer lines.
    EXPECT_EQ(s.err.value(1), QStringLiteral("informação: Processo desfazer rota concluído."));
    // Undoing also has to free the orders: 20021 to 20024 are the four that the details list for
    // this return.
    EXPECT_EQ(
        conta(QStringLiteral("SELECT count(*) FROM norax_ven.pedido WHERE sequencial_pedido BETWEEN 20021 "
                             "AND 20024 AND sequencial_romaneio IS NOT NULL")),
        0);

    s = roda({"--empresa", "2", "retornos", "desfazer", retornoA});
    EXPECT_EQ(s.codigo, 1);
    // Comparing the whole list shows that the question is not asked for a return that is gone. The
    // wording is the same as for a return of another company.
    EXPECT_EQ(s.err,
              QStringList{QStringLiteral("erro: O retorno %1 não existe na empresa 2.").arg(retornoA)});
}

TEST_F(RetornosCargaCli, StoredAnswerFileIsWrittenWhereAsked) {
    const QString destino = home.filePath(QStringLiteral("copia.txt"));
    const Saida s = roda({"--empresa", "2", "retornos", "arquivo", retornoA, "--saida", destino});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    EXPECT_EQ(s.out, QStringList{destino});
    QFile copia(destino);
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    // The file is compared byte for byte with the stored one. It is opened without text mode, so
    // line ends are not converted before the comparison.
    EXPECT_EQ(copia.readAll(), escalar(db,
                                       QStringLiteral("SELECT arquivo FROM norax_ven.retorno_roteirizador "
                                                      "WHERE id_retorno_roteirizador = :id"),
                                       {{QStringLiteral("id"), retornoA.toDouble()}})
                                   .toByteArray());
}

TEST_F(RetornosCargaCli, InitialLoadsPrintTheFilesTheyWrote) {
    const QString pasta = home.path() + QStringLiteral("/roteirizacao/empresa_01/");
    // An entry is a family or a family/group pair. Here 1/1 and 4 end up as families 1 and 4 with
    // groups 1 and 2, and the two lists are applied separately, not pair by pair.
    Saida s = roda({"--empresa", "1", "carga-inicial", "produtos", "--codigos", "1/1,4"});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    ASSERT_EQ(s.out.size(), 1);
    EXPECT_TRUE(s.out[0].startsWith(pasta + QStringLiteral("REMESSA_PRODUTO-"))) << s.out[0].toStdString();
    // Families 1 and 4 with groups 1 and 2 (the groups of family 4): the two cheeses of family 1
    // group 1, the ham and sausage of family 4, and also family 1's group 2 yoghurt; by description.
    QStringList codigos;
    // The code takes the first 15 characters of a line, padded with blanks.
    for (const QString& linha : linhasDe(s.out[0]))
        codigos << linha.left(15).trimmed();
    EXPECT_EQ(codigos, (QStringList{"10003", "10011", "10010", "10001", "10002"}));
    EXPECT_EQ(s.err,
              (QStringList{QStringLiteral(
                               "confirmação: Deseja gerar a carga inicial dos produtos selecionados? [Sim]"),
                           QStringLiteral("informação: Arquivo gerado com sucesso!")}));

    s = roda({"--empresa", "1", "carga-inicial", "veiculos", "--codigos", "2,1"});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    EXPECT_EQ(s.err.value(0),
              QStringLiteral("confirmação: Deseja gerar a carga inicial dos veículos selecionados? [Sim]"));
    ASSERT_EQ(s.out.size(), 1);
    EXPECT_TRUE(s.out[0].startsWith(pasta + QStringLiteral("REMESSA_VEICULO-")));
    QStringList placas;
    // In the vehicle file the plate fills the first 20 characters.
    for (const QString& linha : linhasDe(s.out[0]))
        placas << linha.left(20).trimmed();
    EXPECT_EQ(placas, (QStringList{"QWE5678", "RTA-1234"}));

    s = roda({"--empresa", "1", "carga-inicial", "clientes"});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    ASSERT_EQ(s.out.size(), 1);
    EXPECT_TRUE(s.out[0].startsWith(pasta + QStringLiteral("REMESSA_CLIENTE-")));
    EXPECT_FALSE(linhasDe(s.out[0]).isEmpty());
    // A period without orders writes an empty file.
    s = roda({"--empresa", "1", "--de", "01/01/2001", "--ate", "31/01/2001", "carga-inicial", "clientes"});
    ASSERT_EQ(s.codigo, 0);
    // If the tool printed no path, value(0) would be empty, the file would not open and the marker
    // line would make this fail.
    EXPECT_TRUE(linhasDe(s.out.value(0)).isEmpty());
}

// Code 1 stands for a valid command that the layout or the data refuses, such as vehicle 99, which
// is not in the list. Code 2 stands for a command line that is wrong in itself, and those messages
// begin with the program's name instead of "erro:".
TEST_F(RetornosCargaCli, RefusalsAndBadUsage) {
    const struct {
        QStringList args;
        int codigo;
        QString erro; // first line of standard error
    } casos[] = {
        {{"--empresa", "2", "carga-inicial", "veiculos", "--todos"},
         1,
         "erro: A carga inicial de veiculos não existe no layout 5 (Integração Pedidos Roadnet)."},
        {{"--empresa", "3", "carga-inicial", "produtos", "--todos"},
         1,
         "erro: A carga inicial de produtos não existe no layout 2 (Integração Pedidos - Visilog)."},
        {{"--empresa", "1", "carga-inicial", "veiculos", "--codigos", "1,99"},
         1,
         "erro: Código(s) fora da lista de veículos ativos: 99."},
        {{"--empresa", "1", "carga-inicial", "veiculos"},
         2,
         "roteirizacao: carga-inicial veiculos: use --todos ou --codigos"},
        {{"--empresa", "1", "carga-inicial", "produtos", "--codigos", "a"},
         2,
         "roteirizacao: --codigos: código inválido \"a\""},
        {{"--empresa", "1", "retornos", "arquivo", "1"},
         2,
         "roteirizacao: --saida CAMINHO vale só para (e é obrigatório em) retornos arquivo"},
        {{"--empresa", "1", "retornos", "apagar", "1"},
         2,
         "roteirizacao: retornos: use detalhes, desfazer, arquivo ou rota seguido do número do retorno"},
        {{"--empresa", "1", "pedidos", "pendentes", "--codigos", "1"},
         2,
         "roteirizacao: --saida e --codigos valem só para retornos e carga-inicial"},
    };
    for (const auto& caso : casos) {
        // Adds the arguments to each failure inside the loop, since the line number is the same
        // for every case.
        SCOPED_TRACE(caso.args.join(u' ').toStdString());
        const Saida s = roda(caso.args);
        EXPECT_EQ(s.codigo, caso.codigo);
        EXPECT_EQ(s.err.value(0), caso.erro);
    }
    // Checked once after the loop: not one of the refused commands created the export folder.
    EXPECT_FALSE(QDir(home.path() + QStringLiteral("/roteirizacao")).exists());
}

TEST_F(RetornosCargaCli, CrossDockingOfARoutedLoad) {
    // Order 20021 is in the three-order load that can still be changed, and order 20025 is in a
    // load whose loading has started.
    const QString romaneio = escalar(db, QStringLiteral("SELECT sequencial_romaneio FROM norax_ven.pedido "
                                                        "WHERE sequencial_pedido = 20021"))
                                 .toString();
    const QString iniciado = escalar(db, QStringLiteral("SELECT sequencial_romaneio FROM norax_ven.pedido "
                                                        "WHERE sequencial_pedido = 20025"))
                                 .toString();
    // Gives the loading positions of the load, sorted by order number and read anew at each call.
    // "1 2 3" means that orders 20021, 20022 and 20023 load in that sequence.
    const auto ordens = [&] {
        return escalar(
                   db,
                   QStringLiteral("SELECT string_agg(ordem_carregamento::text, ' ' ORDER BY "
                                  "sequencial_pedido) FROM norax_ven.pedido WHERE sequencial_romaneio = :r"),
                   {{QStringLiteral("r"), romaneio.toDouble()}})
            .toString();
    };
    Saida s = roda({"--empresa", "2", "retornos", "cross-docking", romaneio, "desmarcar"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.err, QStringList{QStringLiteral("erro: A empresa 2 não trabalha com cross-docking.")});
    EXPECT_EQ(ordens(), QStringLiteral("1 2 3"));

    // Without a WHERE this turns cross-docking on for every company, so the later refusal for
    // company 1 is about the load and not about the setting.
    db.execute(QStringLiteral("UPDATE norax_ven.parametros SET roteirizacao_crossdocking = 1"));
    s = roda({"--empresa", "2", "retornos", "cross-docking", romaneio, "desmarcar"});
    EXPECT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    // Unmarking turns the positions round: order 20021 goes from 1 to 3, 20022 stays at 2 and
    // 20023 goes from 3 to 1.
    EXPECT_EQ(ordens(), QStringLiteral("3 2 1"));

    s = roda({"--empresa", "2", "retornos", "cross-docking", iniciado, "marcar"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.err, QStringList{QStringLiteral(
                         "aviso: Não é possível selecionar um Romaneio com o carregamento já iniciado!")});

    s = roda({"--empresa", "1", "retornos", "cross-docking", romaneio, "marcar"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(
        s.err,
        QStringList{
            QStringLiteral("erro: O romaneio %1 não é um romaneio roteirizado da empresa 1.").arg(romaneio)});
    // The positions are still those left by the unmarking, so the refused call from company 1
    // changed nothing.
    EXPECT_EQ(ordens(), QStringLiteral("3 2 1"));
    // Both calls that asked for marking were refused, so no load may carry the mark.
    EXPECT_EQ(escalar(db, QStringLiteral("SELECT count(*) FROM norax_ven.romaneio WHERE cross_docking = 1"))
                  .toInt(),
              0);
}

} // namespace
