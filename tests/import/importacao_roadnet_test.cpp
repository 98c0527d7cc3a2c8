/*
 * Checks the import of a Roadnet return file against a PostgreSQL test database, from parsing one
 * semicolon-separated line to the stored loads, links and order updates. Most tests write a small
 * file, run it through importa() and then compare the result, the messages shown and the tables.
 * The result carries the outcome: the id of the stored return when all went well, 0 when orders
 * were refused, -1 when an error was reported. The last tests start child processes on the same
 * database and hold locks from a second connection to stop them at a known point.
 */
#include "host/clausula_in.h"
#include "import/importacao_roadnet.h"
#include "support/filhos_concorrentes.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>

namespace {

// The messages are compared as whole texts, so a change of wording in the importer has to be made
// here too.
const QString Sucesso = QStringLiteral("Arquivo importado com sucesso!");
const QString ComInconsistencias = QStringLiteral(
    "Os pedidos listados não foram importados, existe(m) inconsistência(s) nos dados! Favor verique.");
// Just the beginning of the message: the importer appends the error itself, for example "Linha 2:
// ..." for a line it cannot read.
const QString Falha = QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ");
using Kind = UserInteraction::Kind;

// Records what the importer reports about its progress. The total starts at -1, which tells an
// import that did not call start() from one that started with 0 lines. Nothing resets terminos, so
// it adds up over all imports of a test, and a test with several imports compares it with their
// number.
class RegistroProgresso : public Progress {
public:
    void start(const QString&, int total) override { this->total = total; }
    void step(int position) override { ultimo = position; }
    void finish() override { ++terminos; }
    int total = -1, ultimo = 0, terminos = 0;
};

class ImportacaoRoadnetTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(pasta.isValid());
        // The three vehicles cover the plate lookup: 10 is written with a hyphen, 11 without one,
        // and 12 is inactive. Tests rely on "ABC 1234" finding vehicle 10 and on OLD-0001 being
        // refused for as long as vehicle 12 has the state 'I'.
        insere(db, QStringLiteral("norax_fro.equipamento"),
               {{QStringLiteral("codigo_equipamento"), 10},
                {QStringLiteral("numero_placa"), QStringLiteral("ABC-1234")}});
        insere(db, QStringLiteral("norax_fro.equipamento"),
               {{QStringLiteral("codigo_equipamento"), 11},
                {QStringLiteral("numero_placa"), QStringLiteral("XYZ9876")}});
        insere(db, QStringLiteral("norax_fro.equipamento"),
               {{QStringLiteral("codigo_equipamento"), 12},
                {QStringLiteral("numero_placa"), QStringLiteral("OLD-0001")},
                {QStringLiteral("ativo_inativo"), QStringLiteral("I")}});
        // Orders 1001..1060 of company 1, ready; 2001 of company 2.
        db.executeScript(QStringLiteral(
            "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao,"
            "                              rota_monitoramento_id, rota_monitoramento_codigo, "
            "rota_monitoramento_poi)"
            " SELECT g, 1, 1, 'L', 'R' || g, 'C' || g, 'P' || g FROM generate_series(1001, 1060) g;"
            "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao)"
            " VALUES (2001, 2, 1, 'L');"));
    }

    // Each entry becomes one line ended by CR LF, in Latin-1. An empty list gives a file of zero
    // bytes, while an empty entry gives a blank line, and the importer treats the two differently:
    // the first is a valid import without loads, the second an unreadable line.
    QString arquivo(const QString& nome, const QStringList& linhas) {
        const QString caminho = pasta.filePath(nome);
        QFile file(caminho);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString& linha : linhas)
            file.write(linha.toLatin1() + "\r\n");
        return caminho;
    }
    // Imports for company 1 with a new importer each time, so refusals of an earlier import are
    // gone after the call. The importer stays in the fixture because tests read its refusals
    // afterwards; a test that wants to reuse it calls processaRetorno on it directly.
    double importa(const QString& caminho, const QVariant& fretePadrao = QStringLiteral("3")) {
        importador = std::make_unique<ImportacaoRoadnet>(db, progresso, fretePadrao);
        return importador->processaRetorno(caminho, 1);
    }
    // The server's clock cut to the second, read apart from any transaction's start.
    QDateTime relogioServidor() {
        // clock_timestamp() moves on during a transaction, while now() stays at its start. The cut
        // suits stamps that are themselves cut to the second: a stamp of 10:00:05 lies between
        // bounds read at 10:00:05.3 and 10:00:05.9, which without the cut would exclude it. A
        // stamp kept with its fraction, such as 10:00:05.7, would fall after the upper bound of
        // 10:00:05.
        return escalar(db, QStringLiteral("SELECT date_trunc('second', clock_timestamp())::timestamp"))
            .toDateTime();
    }
    // Reads the first value of the query as an integer, so it also serves for a single column such
    // as ordem_entrega or a sequence's last_value. A null QVariant converts to 0, so an expected 0
    // does not tell null from zero.
    qlonglong conta(const QString& sql, const db::Params& params = {}) {
        return escalar(db, sql, params).toLongLong();
    }
    // Returns the numbers stored under one key, in ascending order. Comparing the result with
    // loads listed in file order therefore also checks that later routes got higher load numbers.
    // A number stored twice would appear twice and break the comparison.
    QList<double> chave(int numero) {
        const db::Result linhas = db.query(
            QStringLiteral("SELECT numero FROM norax.clausula_in WHERE chave = :chave ORDER BY numero"),
            {{QStringLiteral("chave"), numero}});
        QList<double> valores;
        for (const QVariantList& linha : linhas.rows())
            valores << linha.value(0).toDouble();
        return valores;
    }
    // An order without a load gives 0, the same as an order on load 0, because a null QVariant
    // converts to 0.0.
    double romaneioDoPedido(double pedido) {
        return escalar(db,
                       QStringLiteral(
                           "SELECT sequencial_romaneio FROM norax_ven.pedido WHERE sequencial_pedido = :p"),
                       {{QStringLiteral("p"), pedido}})
            .toDouble();
    }
    // Checks that an import left no trace: no load, no return, no link, none of the five load
    // columns filled on an order, and key lists 1 and 2 empty. It counts whole tables, so it fits
    // just those tests that have put no load or return there themselves. The checks are EXPECTs,
    // so one leftover does not hide the others.
    void confereNadaGravado() {
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_pedido")), 0);
        EXPECT_EQ(conta(QStringLiteral(
                      "SELECT count(*) FROM norax_ven.pedido WHERE sequencial_romaneio IS NOT NULL"
                      "    OR ordem_carregamento IS NOT NULL OR ordem_entrega IS NOT NULL"
                      "    OR usuario_inclusao_romaneio IS NOT NULL OR data_inclusao_romaneio IS NOT NULL")),
                  0);
        EXPECT_TRUE(chave(1).isEmpty());
        EXPECT_TRUE(chave(2).isEmpty());
    }
    // Gives each refusal as "order|plate|reason" in the importer's order, so a test can compare
    // the whole list at once. An import must have run first, since the importer does not exist
    // before. Plate and reason go into one arg() call, which fills both places in a single pass,
    // so a percent sign inside the plate is not taken for a placeholder.
    QStringList mensagensInconsistencia() const {
        QStringList textos;
        for (const Inconsistencia& linha : importador->inconsistencias())
            textos << QStringLiteral("%1|%2|%3")
                          .arg(linha.sequencialPedido)
                          .arg(linha.placa, linha.descricaoInconsistencia);
        return textos;
    }

    QTemporaryDir pasta;
    ScriptedInteraction interacao;
    RegistroProgresso progresso;
    std::unique_ptr<ImportacaoRoadnet> importador;
};

TEST(LinhaRetornoRoadnet, ReadsTrimmedFieldsWithThePointAsDecimalSeparator) {
    // The rows show what is tolerated: blanks around a field, a comma or a point in the distance,
    // a date without leading zeros, fields after the sixth, an empty plate, and numbers with a
    // sign or an exponent, so "1e2" is 100 and "+2" is 2. The date is not compared; a row passes
    // on it by not raising.
    const struct {
        QString linha;
        QString placa;
        double distancia, sequencia, pedido, rota;
    } casos[] = {
        {QStringLiteral("ABC-1234;12,5;3;2024-01-30;1001;7"), QStringLiteral("ABC-1234"), 12.5, 3, 1001, 7},
        {QStringLiteral(" ABC 1234 ; 12.5 ; 3 ;2024-1-5; 1001 ; 7 ;extra;x"), QStringLiteral("ABC 1234"),
         12.5, 3, 1001, 7},
        {QStringLiteral("XYZ9876;0;10;2024-02-29;2001;0"), QStringLiteral("XYZ9876"), 0, 10, 2001, 0},
        {QStringLiteral(";1e2;+2;9999-12-31;1.0;-1"), QString(), 100, 2, 1, -1},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha.toStdString());
        const LinhaRetornoRoadnet lida = leLinhaRetornoRoadnet(caso.linha);
        EXPECT_EQ(lida.placa, caso.placa);
        EXPECT_DOUBLE_EQ(lida.distancia, caso.distancia);
        EXPECT_DOUBLE_EQ(lida.sequencia, caso.sequencia);
        EXPECT_DOUBLE_EQ(lida.pedido, caso.pedido);
        EXPECT_DOUBLE_EQ(lida.rota, caso.rota);
    }
}

TEST(LinhaRetornoRoadnet, RefusesWhatIsNotANumberOrACalendarDate) {
    const struct {
        QString linha;
        QString erro;
    } casos[] = {
        {QStringLiteral("ABC;1;1;2024-02-30;1001;1"),
         QStringLiteral("\"2024-02-30\" não é uma data válida.")},
        {QStringLiteral("ABC;1;1;30/01/2024;1001;1"),
         QStringLiteral("\"30/01/2024\" não é uma data válida.")},
        {QStringLiteral("ABC;1;1;2024-01;1001;1"), QStringLiteral("\"2024-01\" não é uma data válida.")},
        {QStringLiteral("ABC;1;1;2024-01-30-1;1001;1"),
         QStringLiteral("\"2024-01-30-1\" não é uma data válida.")},
        {QStringLiteral("ABC;1;1,5;2024-01-30;1001;1"), QStringLiteral("\"1,5\" não é um número válido.")},
        {QStringLiteral("ABC;1.000,5;1;2024-01-30;1001;1"),
         QStringLiteral("\"1.000.5\" não é um número válido.")},
        {QStringLiteral("ABC;1;1;2024-01-30;P1001;1"), QStringLiteral("\"P1001\" não é um número válido.")},
        {QStringLiteral("ABC;1;1;2024-01-30;1001"), QStringLiteral("\"\" não é um número válido.")},
        {QStringLiteral("ABC;1;1;2024-01-30;1001;nan"), QStringLiteral("\"nan\" não é um número válido.")},
        {QStringLiteral("sem separador"), QStringLiteral("\"\" não é um número válido.")},
        {QString(), QStringLiteral("\"\" não é um número válido.")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha.toStdString());
        // The failure inside the try is reached when the line was accepted. The message is
        // compared as UTF-8 because it contains accented letters.
        try {
            leLinhaRetornoRoadnet(caso.linha);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& erro) {
            EXPECT_EQ(QString::fromUtf8(erro.what()), caso.erro);
        }
    }
}

// No lines means no routes and no refusals, so the import counts as successful: it returns a real
// id and stores the return with situation 'F', but makes no load and leaves key list 2 empty.
TEST_F(ImportacaoRoadnetTest, AnEmptyFileCommitsAReturnWithoutLoads) {
    const QString caminho = arquivo(QStringLiteral("vazio.txt"), {});
    const double id = importa(caminho);

    ASSERT_GT(id, 0);
    EXPECT_EQ(interacao.texts(), QStringList{Sucesso});
    // The same single text under the Information kind shows that the one message given was not an
    // error.
    EXPECT_EQ(interacao.texts(Kind::Information), QStringList{Sucesso});
    const db::Result retorno = db.query(QStringLiteral(
        "SELECT id_retorno_roteirizador, codigo_empresa, nome_arquivo, situacao, arquivo, inconsistencias,"
        "       data_importacao BETWEEN localtimestamp(0) - interval '1 hour' AND localtimestamp(0) AS hoje"
        "  FROM norax_ven.retorno_roteirizador"));
    ASSERT_EQ(retorno.rowCount(), 1);
    EXPECT_EQ(retorno.value(0, QStringLiteral("id_retorno_roteirizador")).toDouble(), id);
    EXPECT_EQ(retorno.value(0, QStringLiteral("codigo_empresa")).toDouble(), 1);
    EXPECT_EQ(retorno.value(0, QStringLiteral("nome_arquivo")).toString(), QStringLiteral("vazio.txt"));
    EXPECT_EQ(retorno.value(0, QStringLiteral("situacao")).toString(), QStringLiteral("F"));
    // Both checks are needed: a null value would also convert to an empty QByteArray and pass the
    // comparison below, so the null check is what proves that an empty file is stored as zero
    // bytes and not as NULL.
    EXPECT_FALSE(retorno.value(0, QStringLiteral("arquivo")).isNull());
    EXPECT_EQ(retorno.value(0, QStringLiteral("arquivo")).toByteArray(), QByteArray());
    EXPECT_TRUE(retorno.value(0, QStringLiteral("inconsistencias")).isNull());
    EXPECT_TRUE(retorno.value(0, QStringLiteral("hoje")).toBool());
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 0);
    EXPECT_TRUE(chave(2).isEmpty());
}

// Every column of the return, load, link and order records, from a file of two routes.
TEST_F(ImportacaoRoadnetTest, CreatesOneLoadPerRouteWithEveryRecordOfTheImport) {
    // The first route lists order 1002, with sequence 2, before 1001, with sequence 1, and its
    // lines differ in distance and in the way the plate is written. This lets the test tell file
    // order from sequence order, and the first line's values from the second's: the load must get
    // 12.5 km, not 99.
    const QStringList linhas = {
        QStringLiteral("ABC 1234;12,5;2;2024-01-30;1002;1"),
        QStringLiteral("ABC-1234;99;1;2024-01-30;1001;1"),
        QStringLiteral("XYZ9876;7.25;1;2024-01-31;1003;2"),
    };
    const QString caminho = arquivo(QStringLiteral("retorno.txt"), linhas);
    // As the ERP works: logged in as a user, under the group role. The user is who logged in.
    db.executeScript(QStringLiteral("SET ROLE norax_user"));
    // The two clock readings enclose the import, and every date it writes is compared with this
    // window further down.
    const QDateTime antes = relogioServidor();
    const double id = importa(caminho);
    const QDateTime depois = relogioServidor();
    ASSERT_GT(id, 0) << interacao.texts().join(u'\n').toStdString();
    EXPECT_EQ(interacao.texts(), QStringList{Sucesso});
    // Progress counts the lines of the file: three announced, the last step at 3, and one finish.
    EXPECT_EQ(progresso.total, 3);
    EXPECT_EQ(progresso.ultimo, 3);
    EXPECT_EQ(progresso.terminos, 1);

    QFile bytes(caminho);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    // The stored file must match byte by byte, line endings included, and not as text put together
    // again from the lines.
    EXPECT_EQ(escalar(db, QStringLiteral("SELECT arquivo FROM norax_ven.retorno_roteirizador")).toByteArray(),
              bytes.readAll());

    const double primeiro = romaneioDoPedido(1001);
    const double segundo = romaneioDoPedido(1003);
    EXPECT_EQ(romaneioDoPedido(1002), primeiro);
    EXPECT_NE(primeiro, segundo);
    // chave() sorts its result, so this also shows that the second route's load has the higher
    // number.
    EXPECT_EQ(chave(2), (QList<double>{primeiro, segundo}));
    EXPECT_EQ(chave(3), QList<double>{1003}); // the orders of the latest load

    // SET ROLE changes current_user to norax_user but leaves session_user as the login, here
    // postgres. Finding norax_user in a record would mean that the role was stored instead of the
    // person's login.
    const QString usuario = QStringLiteral("postgres");
    const db::Params janela{{QStringLiteral("antes"), antes}, {QStringLiteral("depois"), depois}};
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador"
                                   " WHERE data_importacao BETWEEN :antes AND :depois"),
                    janela),
              1);
    // A copy takes the extra parameter, because janela is used again below for a query that has no
    // :r.
    db::Params doRomaneio = janela;
    doRomaneio.set(QStringLiteral("r"), primeiro);
    const db::Result romaneio =
        db.query(QStringLiteral("SELECT r.*, r.data BETWEEN :antes AND :depois AS data_da_importacao,"
                                "       r.data_saida BETWEEN :antes AND :depois AS saida_da_importacao"
                                "  FROM norax_ven.romaneio r"
                                " WHERE r.sequencial_romaneio = :r"),
                 doRomaneio);
    ASSERT_EQ(romaneio.rowCount(), 1);
    // Both sides are compared as text, so the number type the database layer returns does not
    // matter: 1.0 becomes "1", 12.5 stays "12.5" and a true boolean becomes "true". The freight
    // modality "3" is the default that importa() passes, and vehicle 10 was found from "ABC 1234".
    const QList<QPair<QString, QVariant>> colunas = {
        {QStringLiteral("codigo_empresa"), 1.0},
        {QStringLiteral("exportacao"), 0.0},
        {QStringLiteral("tipo_transporte"), "PR"},
        {QStringLiteral("expedido"), 0.0},
        {QStringLiteral("liberado"), 1.0},
        {QStringLiteral("valor_frete"), 0.0},
        {QStringLiteral("local_expedicao"), "L"},
        {QStringLiteral("possui_romaneio_transbordo"), 0.0},
        {QStringLiteral("codigo_modalidade_frete"), "3"},
        {QStringLiteral("frete"), "E"},
        {QStringLiteral("km_final"), 12.5},
        {QStringLiteral("km_inicial"), 0.0},
        {QStringLiteral("vale"), 0.0},
        {QStringLiteral("sobra"), 0.0},
        {QStringLiteral("em_expedicao"), 0.0},
        {QStringLiteral("impresso_faturamento"), 0.0},
        {QStringLiteral("impresso_estoque"), 0.0},
        {QStringLiteral("nao_possui_bo"), 0.0},
        {QStringLiteral("nao_possui_cheque"), 0.0},
        {QStringLiteral("pagar_descarga"), 0.0},
        {QStringLiteral("pagar_entrega"), 0.0},
        {QStringLiteral("despesa_adicional_frete"), 0.0},
        {QStringLiteral("expedicao_palm"), 0.0},
        {QStringLiteral("usuario_visto"), usuario},
        {QStringLiteral("codigo_veiculo"), 10.0},
        {QStringLiteral("valor_pedagio"), 0.0},
        {QStringLiteral("data_da_importacao"), true},
        {QStringLiteral("saida_da_importacao"), true},
    };
    for (const auto& [coluna, valor] : colunas) {
        SCOPED_TRACE(coluna.toStdString());
        EXPECT_EQ(romaneio.value(0, coluna).toString(), valor.toString());
    }
    EXPECT_EQ(
        escalar(db, QStringLiteral("SELECT km_final FROM norax_ven.romaneio WHERE sequencial_romaneio = :r"),
                {{QStringLiteral("r"), segundo}})
            .toDouble(),
        7.25);
    EXPECT_EQ(escalar(db,
                      QStringLiteral(
                          "SELECT codigo_veiculo FROM norax_ven.romaneio WHERE sequencial_romaneio = :r"),
                      {{QStringLiteral("r"), segundo}})
                  .toDouble(),
              11);

    // Sorted by the link's own id, the rows come in the order they were written, which is the
    // order of the file: 1002 before 1001. The plate is kept as each line spells it, with a blank
    // in the first and a hyphen in the second, and the loading order is the sequence read from the
    // line.
    const db::Result vinculos = db.query(QStringLiteral(
        "SELECT id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento, sequencial_pedido"
        "  FROM norax_ven.retorno_roteirizador_pedido ORDER BY id_retorno_roteirizador_pedido"));
    ASSERT_EQ(vinculos.rowCount(), 3);
    const QStringList esperados = {QStringLiteral("ABC 1234|2|1002"), QStringLiteral("ABC-1234|1|1001"),
                                   QStringLiteral("XYZ9876|1|1003")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vinculos.value(i, QStringLiteral("id_retorno_roteirizador")).toDouble(), id);
        EXPECT_EQ(vinculos.value(i, QStringLiteral("codigo_empresa")).toDouble(), 1);
        EXPECT_EQ(QStringLiteral("%1|%2|%3")
                      .arg(vinculos.value(i, QStringLiteral("placa")).toString())
                      .arg(vinculos.value(i, QStringLiteral("ordem_carregamento")).toDouble())
                      .arg(vinculos.value(i, QStringLiteral("sequencial_pedido")).toDouble()),
                  esperados[i]);
    }

    // The delivery sequence was adjusted afterwards: 1..n per load; the loading order stays as read.
    const db::Result pedidos = db.query(
        QStringLiteral(
            "SELECT p.sequencial_pedido, p.ordem_carregamento, p.ordem_entrega, p.usuario_inclusao_romaneio,"
            "       p.data_inclusao_romaneio BETWEEN :antes AND :depois AS data_da_importacao,"
            "       p.rota_monitoramento_id || p.rota_monitoramento_codigo || p.rota_monitoramento_poi AS "
            "rota"
            "  FROM norax_ven.pedido p"
            " WHERE p.sequencial_pedido IN (1001, 1002, 1003) ORDER BY p.sequencial_pedido"),
        janela);
    // Each text is order, loading order, delivery order and the three route columns joined. The
    // route columns still hold the values seeded in SetUp, which shows that the import leaves them
    // alone; in SQL a single NULL among them would make the whole joined text NULL.
    const QStringList ordens = {QStringLiteral("1001|1|1|R1001C1001P1001"),
                                QStringLiteral("1002|2|2|R1002C1002P1002"),
                                QStringLiteral("1003|1|1|R1003C1003P1003")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QStringLiteral("%1|%2|%3|%4")
                      .arg(pedidos.value(i, QStringLiteral("sequencial_pedido")).toDouble())
                      .arg(pedidos.value(i, QStringLiteral("ordem_carregamento")).toDouble())
                      .arg(pedidos.value(i, QStringLiteral("ordem_entrega")).toDouble())
                      .arg(pedidos.value(i, QStringLiteral("rota")).toString()),
                  ordens[i]);
        EXPECT_EQ(pedidos.value(i, QStringLiteral("usuario_inclusao_romaneio")).toString(), usuario);
        EXPECT_TRUE(pedidos.value(i, QStringLiteral("data_da_importacao")).toBool());
    }
    EXPECT_EQ(
        conta(QStringLiteral("SELECT count(*) FROM norax_ven.pedido WHERE sequencial_romaneio IS NOT NULL")),
        3);
}

// A load starts where the route differs from that of the line before, and earlier routes are not
// looked up again. With routes 1, 1, 2, 1 the orders 1001 and 1002 share a load, 1003 gets the
// second, and 1004 a third although its route is 1 again.
TEST_F(ImportacaoRoadnetTest, RoutesOneTwoOneMakeThreeLoads) {
    const double id =
        importa(arquivo(QStringLiteral("rotas.txt"), {
                                                         QStringLiteral("ABC-1234;10;1;2024-01-30;1001;1"),
                                                         QStringLiteral("ABC-1234;10;2;2024-01-30;1002;1"),
                                                         QStringLiteral("XYZ9876;20;1;2024-01-30;1003;2"),
                                                         QStringLiteral("ABC-1234;30;1;2024-01-30;1004;1"),
                                                     }));
    ASSERT_GT(id, 0);
    const double a = romaneioDoPedido(1001), b = romaneioDoPedido(1003), c = romaneioDoPedido(1004);
    EXPECT_EQ(romaneioDoPedido(1002), a);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 3);
    // count(DISTINCT) skips NULL, so the 57 seeded orders that are not in the file add nothing to
    // the three loads.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(DISTINCT sequencial_romaneio) FROM norax_ven.pedido")), 3);
    EXPECT_EQ(chave(2), (QList<double>{a, b, c}));
    // The third load takes its 30 km from its own first line, not the 10 km of the earlier load
    // with the same route number.
    EXPECT_EQ(
        escalar(db, QStringLiteral("SELECT km_final FROM norax_ven.romaneio WHERE sequencial_romaneio = :r"),
                {{QStringLiteral("r"), c}})
            .toDouble(),
        30);
}

// After success key list 2 holds exactly the new loads and the host adjusts each of them once.
TEST_F(ImportacaoRoadnetTest, AdjustsTheSequenceOfEachNewLoadOnceAfterTheCommit) {
    // The real procedure is renamed and a wrapper put under its name, which notes each call and
    // then runs the original. Replacing it outright would lose the adjustment that the delivery
    // orders below depend on. The flag is worked out at the moment of the call: it is true once a
    // return with its file exists, so it shows the order of the steps.
    db.executeScript(QStringLiteral(
        "CREATE TABLE public.ajustes (romaneio numeric, importacao_visivel boolean);"
        "ALTER PROCEDURE norax_ven.pkg_romaneio_ajusta_sequencia_pedidos(numeric)"
        "  RENAME TO pkg_romaneio_ajusta_sequencia_pedidos_original;"
        "CREATE PROCEDURE norax_ven.pkg_romaneio_ajusta_sequencia_pedidos(p numeric) LANGUAGE plpgsql AS $$"
        "BEGIN INSERT INTO public.ajustes SELECT p, EXISTS (SELECT 1 FROM norax_ven.retorno_roteirizador"
        "                                                   WHERE arquivo IS NOT NULL);"
        "      CALL norax_ven.pkg_romaneio_ajusta_sequencia_pedidos_original(p); END $$;"));
    InsereClausulaIn(db, 2, 999.0); // left by an earlier import
    const double id =
        importa(arquivo(QStringLiteral("ajuste.txt"), {
                                                          QStringLiteral("ABC-1234;10;30;2024-01-30;1001;5"),
                                                          QStringLiteral("ABC-1234;10;10;2024-01-30;1002;5"),
                                                          QStringLiteral("XYZ9876;20;7;2024-01-30;1003;9"),
                                                      }));
    ASSERT_GT(id, 0);
    const QList<double> novos = {romaneioDoPedido(1001), romaneioDoPedido(1003)};
    // The 999 left under key 2 is gone, so the import clears the list before it fills it. An entry
    // left there would also show up as a third adjustment in the count below.
    EXPECT_EQ(chave(2), novos);
    const db::Result ajustes =
        db.query(QStringLiteral("SELECT romaneio, importacao_visivel FROM public.ajustes ORDER BY romaneio"));
    ASSERT_EQ(ajustes.rowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ajustes.value(i, QStringLiteral("romaneio")).toDouble(), novos[i]);
        EXPECT_TRUE(
            ajustes.value(i, QStringLiteral("importacao_visivel")).toBool()); // after the file was stored
    }
    // Within the load the sequences 30 and 10 become the positions 2 and 1, so order 1002 is
    // delivered first. The load of 1003 has one order, whose sequence 7 becomes 1. The loading
    // order of 1001 stays at 30.
    EXPECT_EQ(
        conta(QStringLiteral("SELECT ordem_entrega FROM norax_ven.pedido WHERE sequencial_pedido = 1002")),
        1);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT ordem_entrega FROM norax_ven.pedido WHERE sequencial_pedido = 1001")),
        2);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT ordem_entrega FROM norax_ven.pedido WHERE sequencial_pedido = 1003")),
        1);
    EXPECT_EQ(conta(QStringLiteral(
                  "SELECT ordem_carregamento FROM norax_ven.pedido WHERE sequencial_pedido = 1001")),
              30);
}

TEST_F(ImportacaoRoadnetTest, AnUnreadableLineFailsTheWholeImport) {
    // Each bad line is placed second, between two good ones, and lines are counted from 1, hence
    // "Linha 2". A blank line is an error and is not skipped. Quoted text is cut after 60
    // characters and marked with "...": the 61 digits of the last case are the shortest text that
    // gets cut.
    const struct {
        QString linha;
        QString erro;
    } casos[] = {
        {QStringLiteral("ABC-1234;10;2;2024-02-30;1002;1"),
         QStringLiteral("Linha 2: \"2024-02-30\" não é uma data válida.")},
        {QStringLiteral("ABC-1234;10;2;30/01/2024;1002;1"),
         QStringLiteral("Linha 2: \"30/01/2024\" não é uma data válida.")},
        {QString(), QStringLiteral("Linha 2: \"\" não é um número válido.")},
        {QStringLiteral("ABC-1234 10 2 2024-01-30 1002 1"),
         QStringLiteral("Linha 2: \"\" não é um número válido.")},
        {QStringLiteral("ABC-1234;10;2;2024-01-30;x1002;1"),
         QStringLiteral("Linha 2: \"x1002\" não é um número válido.")},
        // A whole line of something else in one field: the message quotes its start only.
        {QStringLiteral("ABC-1234;10;2;2024-01-30;") + QString(5000, u'9') + u'x' + QStringLiteral(";1"),
         QStringLiteral("Linha 2: \"") + QString(60, u'9') + QStringLiteral("...\" não é um número válido.")},
        {QStringLiteral("ABC-1234;10;2;") + QString(61, u'2') + QStringLiteral(";1002;1"),
         QStringLiteral("Linha 2: \"") + QString(60, u'2') + QStringLiteral("...\" não é uma data válida.")},
    };
    // Counts the imports as well as naming the files. Since the progress recorder adds up over the
    // whole test, terminos must equal n after each round, which proves that progress is also
    // finished when an import fails.
    int n = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha.toStdString());
        interacao.messages.clear();
        const QString caminho = arquivo(QStringLiteral("ruim%1.txt").arg(++n),
                                        {QStringLiteral("ABC-1234;10;1;2024-01-30;1001;1"), caso.linha,
                                         QStringLiteral("ABC-1234;10;3;2024-01-30;1003;1")});
        EXPECT_EQ(importa(caminho), -1);
        EXPECT_EQ(interacao.texts(), QStringList{Falha + caso.erro});
        EXPECT_EQ(interacao.texts(Kind::Error).size(), 1);
        EXPECT_EQ(progresso.terminos, n);
        confereNadaGravado();
    }
    // A transaction left open by a failed import would keep its locks and swallow whatever this
    // connection does next.
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(ImportacaoRoadnetTest, OneOrderOfAnotherCompanyAmongGoodOnesStoresNothing) {
    QStringList linhas;
    // Orders 1001 to 1050 in five routes of ten: i = 22 gives order 1023 with sequence 23 in route
    // 3.
    for (int i = 0; i < 50; ++i)
        linhas << QStringLiteral("ABC-1234;10;%1;2024-01-30;%2;%3").arg(i + 1).arg(1001 + i).arg(1 + i / 10);
    // The foreign order goes between 1023 and 1024 and carries route 3 like its neighbours, so it
    // does not split the route. It is one refusal among 50 valid orders, with valid lines before
    // and after it.
    linhas.insert(23, QStringLiteral("ABC-1234;10;99;2024-01-30;2001;3"));
    // A reason from an earlier import already exists for the same order. The refused import has to
    // bring it back unchanged, which is checked at the end.
    insere(db, QStringLiteral("norax_ven.retorno_roteirizador_inconsis"),
           {{QStringLiteral("sequencial_pedido"), 2001},
            {QStringLiteral("descricao_inconsistencia"), QStringLiteral("de antes")}});

    EXPECT_EQ(importa(arquivo(QStringLiteral("outra.txt"), linhas)), 0);
    EXPECT_EQ(interacao.texts(), QStringList{ComInconsistencias});
    EXPECT_EQ(interacao.texts(Kind::Error), QStringList{ComInconsistencias});
    EXPECT_EQ(importador->ContadorInconsistencias(), 1);
    EXPECT_EQ(mensagensInconsistencia(),
              QStringList{QStringLiteral("2001|ABC-1234|O pedido não é da empresa selecionada.")});
    // The refusal still carries the number of the load its route had been given, although the
    // rollback has removed that load.
    EXPECT_GT(importador->inconsistencias().first().sequencialRomaneio, 0);
    confereNadaGravado();
    // The order's earlier reason is back with the rollback.
    EXPECT_EQ(escalar(db, QStringLiteral(
                              "SELECT descricao_inconsistencia FROM norax_ven.retorno_roteirizador_inconsis"))
                  .toString(),
              QStringLiteral("de antes"));
}

// The plate is looked up once for the route, so the refusal is listed once, with 0 as its order
// number. The counter works differently: it rises for each of the three orders that cannot be
// imported. List size and counter must therefore not be taken for the same figure.
TEST_F(ImportacaoRoadnetTest, AnUnknownPlateIsListedOnceAndEveryOrderOfTheRouteCounts) {
    const QStringList linhas = {
        QStringLiteral("ABC-1234;10;1;2024-01-30;1001;1"),
        QStringLiteral("OLD-0001;10;1;2024-01-30;1002;2"), // inactive vehicle
        QStringLiteral("OLD-0001;10;2;2024-01-30;1003;2"),
        QStringLiteral("OLD-0001;10;3;2024-01-30;1004;2"),
    };
    EXPECT_EQ(importa(arquivo(QStringLiteral("placa.txt"), linhas)), 0);
    EXPECT_EQ(interacao.texts(), QStringList{ComInconsistencias});
    EXPECT_EQ(importador->ContadorInconsistencias(), 3);
    EXPECT_EQ(mensagensInconsistencia(), QStringList{QStringLiteral("0|OLD-0001|Veículo não cadastrado.")});
    confereNadaGravado();
}

TEST_F(ImportacaoRoadnetTest, APlateMetAgainInALaterRouteGetsTheSameAnswerForItsOwnLoad) {
    // Taking a number here tells which one the import's first load will get. If nextval gives 1,
    // proximo is 2 and the four routes get 2, 3, 4 and 5. The call uses up its number, and that is
    // not undone by a rollback.
    const double proximo =
        escalar(db, QStringLiteral("SELECT nextval('norax_ven.sq_romaneio')")).toDouble() + 1;
    const QStringList linhas = {
        QStringLiteral("OLD-0001;10;1;2024-01-30;1001;1"), QStringLiteral("ABC-1234;10;1;2024-01-30;1002;2"),
        QStringLiteral("OLD-0001;10;1;2024-01-30;1003;3"), QStringLiteral("OLD-0001;10;2;2024-01-30;1004;3"),
        QStringLiteral("ABC-1234;10;1;2024-01-30;1005;4"),
    };
    EXPECT_EQ(importa(arquivo(QStringLiteral("placas.txt"), linhas)), 0);
    // Three orders have no vehicle, 1001 in the first route and 1003 and 1004 in the third, while
    // the list has one row for each of the two routes.
    EXPECT_EQ(importador->ContadorInconsistencias(), 3);
    EXPECT_EQ(mensagensInconsistencia(), (QStringList{QStringLiteral("0|OLD-0001|Veículo não cadastrado."),
                                                      QStringLiteral("0|OLD-0001|Veículo não cadastrado.")}));
    ASSERT_EQ(importador->inconsistencias().size(), 2);
    EXPECT_EQ(importador->inconsistencias()[0].sequencialRomaneio, proximo);
    // The third route's load is two numbers after the first, since the valid route between them
    // also took one.
    EXPECT_EQ(importador->inconsistencias()[1].sequencialRomaneio, proximo + 2);
    confereNadaGravado();

    // The vehicle is activated: the same importer asks again on its next import.
    db.execute(
        QStringLiteral("UPDATE norax_fro.equipamento SET ativo_inativo = 'A' WHERE codigo_equipamento = 12"));
    interacao.messages.clear();
    // Called on the existing importer and not through importa(), which would make a new one. The
    // test is about the object's own memory: a "not registered" answer kept from the previous
    // import would refuse OLD-0001 again.
    const double id = importador->processaRetorno(arquivo(QStringLiteral("de_novo.txt"), linhas), 1);
    ASSERT_GT(id, 0) << interacao.texts().join(u'\n').toStdString();
    // Vehicle 12 now has the loads of routes 1 and 3, vehicle 10 those of routes 2 and 4.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio WHERE codigo_veiculo = 12")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio WHERE codigo_veiculo = 10")), 2);
    EXPECT_EQ(romaneioDoPedido(1003), romaneioDoPedido(1004));
    EXPECT_NE(romaneioDoPedido(1001), romaneioDoPedido(1003));
}

TEST_F(ImportacaoRoadnetTest, AnOrderTwiceInOneFileFailsTheSecondTimeWithTheNewLoad) {
    // The number expected for the first route's load; the message on the third line has to name
    // it.
    const double proximo =
        escalar(db, QStringLiteral("SELECT nextval('norax_ven.sq_romaneio')")).toDouble() + 1;
    const QStringList linhas = {
        QStringLiteral("ABC-1234;10;1;2024-01-30;1001;1"),
        QStringLiteral("ABC-1234;10;2;2024-01-30;1002;1"),
        QStringLiteral("XYZ9876;10;1;2024-01-30;1001;2"),
    };
    // The first line links 1001 to load proximo. The third line finds that link, made moments
    // before in the same import, and is refused. The refusal belongs to load proximo + 1, the one
    // its own route was given, while its text names the load that already holds the order.
    EXPECT_EQ(importa(arquivo(QStringLiteral("duas.txt"), linhas)), 0);
    EXPECT_EQ(
        mensagensInconsistencia(),
        QStringList{QStringLiteral("1001|XYZ9876|O pedido já está vinculado ao romaneio %1.").arg(proximo)});
    EXPECT_EQ(importador->inconsistencias().first().sequencialRomaneio, proximo + 1);
    confereNadaGravado();
}

// The checks let an order on load 0 or on a load that no longer exists through; the update links it.
TEST_F(ImportacaoRoadnetTest, AnOrderOnLoadZeroOrOnALoadThatNoLongerExistsIsLinked) {
    db.executeScript(QStringLiteral(
        "UPDATE norax_ven.pedido SET sequencial_romaneio = 0 WHERE sequencial_pedido = 1001;"
        "UPDATE norax_ven.pedido SET sequencial_romaneio = 999999 WHERE sequencial_pedido = 1002;"));
    const double id =
        importa(arquivo(QStringLiteral("orfaos.txt"), {QStringLiteral("ABC-1234;10;1;2024-01-30;1001;1"),
                                                       QStringLiteral("ABC-1234;10;2;2024-01-30;1002;1"),
                                                       QStringLiteral("ABC-1234;10;3;2024-01-30;1003;1")}));
    ASSERT_GT(id, 0) << mensagensInconsistencia().join(u'\n').toStdString();
    EXPECT_EQ(interacao.texts(), QStringList{Sucesso});
    // The file has one route, so the table has a single load and the query needs no filter.
    const double novo = conta(QStringLiteral("SELECT sequencial_romaneio FROM norax_ven.romaneio"));
    for (const double pedido : {1001, 1002, 1003})
        EXPECT_EQ(romaneioDoPedido(pedido), novo) << pedido;
}

TEST_F(ImportacaoRoadnetTest, ListsTheReasonsInFileOrderWithTheFirstFailedCheckOfEachOrder) {
    // Load -5 gives order 1004 a load that really exists, under a number well apart from those the
    // import takes from its sequence. Orders 1004 and 2001 each break two rules, to show which
    // check comes first.
    db.executeScript(
        QStringLiteral("INSERT INTO norax_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (-5, 1);"
                       "UPDATE norax_ven.pedido SET situacao = 'C' WHERE sequencial_pedido IN (1003, 1004);"
                       "UPDATE norax_ven.pedido SET sequencial_romaneio = -5 WHERE sequencial_pedido = 1004;"
                       "UPDATE norax_ven.pedido SET situacao = 'R' WHERE sequencial_pedido = 1005;"
                       "UPDATE norax_ven.pedido SET situacao = 'C' WHERE sequencial_pedido = 2001;"));
    const QStringList linhas = {
        QStringLiteral("XYZ9876;10;1;2024-01-30;1001;0"),  // before any route
        QStringLiteral("ABC-1234;10;1;2024-01-30;1002;1"), // good
        QStringLiteral("ABC-1234;10;2;2024-01-30;1003;1"), // cancelled
        QStringLiteral("ABC-1234;10;3;2024-01-30;1004;1"), // in a load, cancelled
        QStringLiteral("ABC-1234;10;4;2024-01-30;2001;1"), // another company, cancelled
        QStringLiteral("ABC-1234;10;5;2024-01-30;1005;1"), // rejected
        QStringLiteral("ABC-1234;10;6;2024-01-30;1006;0"), // route 0 after a route: a load of its own
    };
    EXPECT_EQ(importa(arquivo(QStringLiteral("motivos.txt"), linhas)), 0);
    EXPECT_EQ(importador->ContadorInconsistencias(), 5);
    // Two rows show the order of the checks: 1004 is cancelled as well as linked and is refused
    // for the link, and 2001 is cancelled as well as foreign and is refused for its company. The
    // situations 'C' and 'R' share one reason. Order 1006 is not in the list, because route 0
    // counts as a route of its own once another route has come before it.
    EXPECT_EQ(mensagensInconsistencia(),
              (QStringList{
                  QStringLiteral("1001|XYZ9876|O pedido não pertence a nenhuma rota."),
                  QStringLiteral("1003|ABC-1234|O pedido está cancelado ou reprovado."),
                  QStringLiteral("1004|ABC-1234|O pedido já está vinculado ao romaneio -5."),
                  QStringLiteral("2001|ABC-1234|O pedido não é da empresa selecionada."),
                  QStringLiteral("1005|ABC-1234|O pedido está cancelado ou reprovado."),
              }));
    // Order 1001 was refused before any route had begun, so there was no load number to give.
    EXPECT_EQ(importador->inconsistencias().first().sequencialRomaneio, 0);
    // The tables are counted one by one here, because confereNadaGravado() expects no load at all
    // and this test has inserted load -5.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 1); // the one made above
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_pedido")), 0);
}

TEST_F(ImportacaoRoadnetTest, APlateWrittenWithABlankFindsTheVehicleWrittenWithAHyphen) {
    ASSERT_GT(
        importa(arquivo(QStringLiteral("placa.txt"), {QStringLiteral("ABC 1234;10;1;2024-01-30;1001;4")})),
        0);
    // The search ignores how the plate is separated, but the link keeps the plate as the file has
    // it.
    EXPECT_EQ(escalar(db, QStringLiteral("SELECT codigo_veiculo FROM norax_ven.romaneio")).toDouble(), 10);
    EXPECT_EQ(
        escalar(db, QStringLiteral("SELECT placa FROM norax_ven.retorno_roteirizador_pedido")).toString(),
        QStringLiteral("ABC 1234"));
}

TEST_F(ImportacaoRoadnetTest, AnEmptyDefaultFreightIsWrittenAsZero) {
    // A null value, an empty text and a single blank must all give "0" and must not reach the load
    // as they are.
    for (const QVariant& frete : {QVariant(), QVariant(QString()), QVariant(QStringLiteral(" "))}) {
        // The import of the round before was committed and has linked 1001. Without this reset the
        // next round would refuse the order as already linked and return 0.
        db.executeScript(QStringLiteral("UPDATE norax_ven.pedido SET sequencial_romaneio = NULL"));
        ASSERT_GT(
            importa(arquivo(QStringLiteral("frete.txt"), {QStringLiteral("ABC-1234;10;1;2024-01-30;1001;1")}),
                    frete),
            0);
        // The loads of earlier rounds remain in the table, so the newest one is picked by its
        // number.
        EXPECT_EQ(escalar(db, QStringLiteral("SELECT codigo_modalidade_frete FROM norax_ven.romaneio"
                                             " ORDER BY sequencial_romaneio DESC LIMIT 1"))
                      .toString(),
                  QStringLiteral("0"));
    }
}

TEST_F(ImportacaoRoadnetTest, AFileThatCannotBeOpenedRaisesBeforeAnythingIsWritten) {
    // Unlike an unreadable line, which gives a message and -1, a file that cannot be opened raises
    // out of processaRetorno. The caller has to catch it, as no message has been shown.
    EXPECT_THROW(importa(pasta.filePath(QStringLiteral("nao_existe.txt"))), std::runtime_error);
    EXPECT_TRUE(interacao.messages.isEmpty());
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")), 0);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(ImportacaoRoadnetTest, AFileOverSixtyFourMegabytesIsRefusedBeforeAnythingIsWritten) {
    const QString caminho = pasta.filePath(QStringLiteral("enorme.txt"));
    QFile grande(caminho);
    ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
    // One byte over the limit, 67108865 in all. The file is enlarged without writing any content,
    // which keeps the test quick.
    ASSERT_TRUE(grande.resize(64 * 1024 * 1024 + 1));
    grande.close();
    try {
        importa(caminho);
        ADD_FAILURE() << "imported";
    } catch (const std::runtime_error& erro) {
        // The refusal comes as an exception that names the full path and not as a shown message,
        // as with a file that cannot be opened.
        EXPECT_EQ(
            QString::fromUtf8(erro.what()),
            QStringLiteral("O arquivo \"%1\" tem mais de 64 MB e não pode ser importado.").arg(caminho));
    }
    EXPECT_TRUE(interacao.messages.isEmpty());
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")), 0);
    EXPECT_FALSE(db.inTransaction());
}

// A failure after the commit is reported as a failure; what was committed stays.
TEST_F(ImportacaoRoadnetTest, AFailingAdjustmentAfterTheCommitReturnsMinusOneAndKeepsTheLoads) {
    // The replacement raises for any load, so the import's own records are complete before
    // anything fails.
    db.executeScript(
        QStringLiteral("CREATE OR REPLACE PROCEDURE "
                       "norax_ven.pkg_romaneio_ajusta_sequencia_pedidos(p_sequencial_romaneio numeric)"
                       " LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'romaneio % bloqueado', "
                       "p_sequencial_romaneio; END $$;"));
    EXPECT_EQ(
        importa(arquivo(QStringLiteral("ajuste.txt"), {QStringLiteral("ABC-1234;10;1;2024-01-30;1001;1")})),
        -1);
    ASSERT_EQ(interacao.texts().size(), 1);
    EXPECT_TRUE(interacao.texts().first().startsWith(Falha));
    EXPECT_TRUE(interacao.texts().first().contains(QStringLiteral("bloqueado")));
    // A result of -1 therefore does not mean that nothing was stored. After a line that cannot be
    // read the tables are empty; here the load and the return with its file remain, and importing
    // the same file again would find the order already linked.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 1);
    EXPECT_EQ(conta(QStringLiteral(
                  "SELECT count(*) FROM norax_ven.retorno_roteirizador WHERE arquivo IS NOT NULL")),
              1);
}

// Inside a transaction the caller opened, a refused import takes back only its own work.
TEST_F(ImportacaoRoadnetTest, ARefusedImportInsideTheCallersTransactionLeavesTheCallersWork) {
    db.begin();
    // Order 1010 is not in the file, so its note can be lost just by undoing more than the
    // import's own work.
    db.execute(QStringLiteral(
        "UPDATE norax_ven.pedido SET observacao = 'do chamador' WHERE sequencial_pedido = 1010"));
    EXPECT_EQ(
        importa(arquivo(QStringLiteral("chamador.txt"), {QStringLiteral("ABC-1234;10;1;2024-01-30;1001;1"),
                                                         QStringLiteral("ABC-1234;10;2;2024-01-30;2001;1")})),
        0);
    // The refused import must not end a transaction it did not open. A full rollback would close
    // it here and take the note on order 1010 with it.
    ASSERT_TRUE(db.inTransaction());
    EXPECT_EQ(
        escalar(db, QStringLiteral("SELECT observacao FROM norax_ven.pedido WHERE sequencial_pedido = 1010"))
            .toString(),
        QStringLiteral("do chamador"));
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")), 0);
    db.commit();
}

// Inside the host's transaction: the stamps are the statements' time, not the start of the caller's
// transaction, and every statement stays under the import's savepoints, so a failure after the
// import's own work is reported with its real error and leaves the caller's transaction usable.
TEST_F(ImportacaoRoadnetTest, InsideTheCallersTransactionEveryStatementStaysUnderTheSavepoint) {
    // The round without a failure runs first. In the second the procedure is replaced inside the
    // transaction, and as PostgreSQL also rolls back such definitions, the rollback at the end of
    // the round restores the original.
    for (const bool ajusteFalha : {false, true}) {
        SCOPED_TRACE(ajusteFalha);
        interacao.messages.clear();
        db.begin();
        if (ajusteFalha)
            db.executeScript(QStringLiteral(
                "CREATE OR REPLACE PROCEDURE "
                "norax_ven.pkg_romaneio_ajusta_sequencia_pedidos(p_sequencial_romaneio numeric)"
                " LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'romaneio % bloqueado', "
                "p_sequencial_romaneio; END $$;"));
        db.execute(QStringLiteral(
            "UPDATE norax_ven.pedido SET observacao = 'do chamador' WHERE sequencial_pedido = 1010"));
        // Puts the start of the transaction in an earlier second than the lower bound. If it began
        // at 10:00:00.0, the bound is read after 10:00:01.1 and cut to 10:00:01, so a stamp taken
        // from now() would be 10:00:00 and fall outside. A wait shorter than a second could leave
        // both in the same one.
        db.executeScript(QStringLiteral("SELECT pg_sleep(1.1)"));
        const QDateTime antes = relogioServidor();
        const double resultado = importa(
            arquivo(QStringLiteral("chamador.txt"), {QStringLiteral("ABC-1234;10;2;2024-01-30;1001;1"),
                                                     QStringLiteral("ABC-1234;10;1;2024-01-30;1002;1")}));
        const QDateTime depois = relogioServidor();
        ASSERT_TRUE(db.inTransaction());
        // The caller's transaction goes on: this statement would fail in an aborted one.
        EXPECT_EQ(escalar(db, QStringLiteral(
                                  "SELECT observacao FROM norax_ven.pedido WHERE sequencial_pedido = 1010"))
                      .toString(),
                  QStringLiteral("do chamador"));
        const db::Params janela{{QStringLiteral("antes"), antes}, {QStringLiteral("depois"), depois}};
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio"
                                       " WHERE data BETWEEN :antes AND :depois"
                                       "   AND data_saida BETWEEN :antes AND :depois"),
                        janela),
                  1);
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.pedido"
                                       " WHERE data_inclusao_romaneio BETWEEN :antes AND :depois"),
                        janela),
                  2);
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador"
                                       " WHERE data_importacao BETWEEN :antes AND :depois"),
                        janela),
                  1);
        if (ajusteFalha) {
            // The message has to quote the procedure's own error. Had a later statement run in the
            // aborted transaction, PostgreSQL would have answered with its general complaint about
            // that, and "bloqueado" would be missing.
            EXPECT_EQ(resultado, -1);
            ASSERT_EQ(interacao.texts().size(), 1);
            EXPECT_TRUE(interacao.texts().first().startsWith(Falha));
            EXPECT_TRUE(interacao.texts().first().contains(QStringLiteral("bloqueado")))
                << interacao.texts().first().toStdString();
            // As after a commit of its own: the loads and the stored file stay, the adjustment does not.
            EXPECT_EQ(conta(QStringLiteral(
                          "SELECT count(*) FROM norax_ven.retorno_roteirizador WHERE arquivo IS NOT NULL")),
                      1);
            // The 2 is the sequence read from the file, still in place because the adjustment was
            // undone.
            EXPECT_EQ(conta(QStringLiteral(
                          "SELECT ordem_entrega FROM norax_ven.pedido WHERE sequencial_pedido = 1001")),
                      2);
        } else {
            EXPECT_GT(resultado, 0);
            EXPECT_EQ(interacao.texts(), QStringList{Sucesso});
            EXPECT_EQ(conta(QStringLiteral(
                          "SELECT count(*) FROM norax_ven.retorno_roteirizador WHERE arquivo IS NOT NULL")),
                      1);
            // Here the 2 is the outcome of the adjustment: 1002 has sequence 1 and goes first,
            // 1001 follows.
            EXPECT_EQ(conta(QStringLiteral(
                          "SELECT ordem_entrega FROM norax_ven.pedido WHERE sequencial_pedido = 1001")),
                      2);
        }
        db.rollback(); // the caller decides: nothing of the import stays
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 0);
    }
}

// ---- two imports of the same orders at once ----

const char* const VariavelConcorrente = "ROT_IMPORTACAO_CONCORRENTE_BANCO";
// The environment carries the database name and the file path into the child process, which shares
// no memory with the test that starts it.
const char* const VariavelArquivoConcorrente = "ROT_IMPORTACAO_CONCORRENTE_ARQUIVO";
// The child passes this name when it opens its database and the parent passes it to the helper
// that waits for the children, so both must use the same constant.
const QString AplicacaoConcorrente = QStringLiteral("rot_importacao_concorrente");

// Run only as a child of the test below: imports the file and prints its result and refusals.
TEST(ImportacaoRoadnetConcorrente, DISABLED_Filho) {
    // The DISABLED_ prefix keeps this out of a normal run. If someone runs the disabled tests by
    // hand, the environment variable is missing and the test skips itself.
    db::Database database;
    if (!abreBancoDoFilho(database, VariavelConcorrente, AplicacaoConcorrente))
        GTEST_SKIP() << "runs only as a child of TwoImportsOfTheSameOrdersAtOnceLinkEachOrderOnce";
    ScriptedInteraction interacao;
    NoProgress progresso;
    ImportacaoRoadnet importacao(database, progresso, QStringLiteral("0"));
    const double resultado = importacao.processaRetorno(qEnvironmentVariable(VariavelArquivoConcorrente), 1);
    // The words in front are a small protocol: the parent picks the lines out of the child's
    // output by the prefixes "RESULTADO " and "RECUSADO ", among whatever the test framework
    // prints. The format %.0f writes the double as a whole number without an exponent.
    std::printf("RESULTADO %.0f\n", resultado);
    for (const Inconsistencia& linha : importacao.inconsistencias())
        std::printf("RECUSADO %.0f|%s\n", linha.sequencialPedido,
                    linha.descricaoInconsistencia.toUtf8().constData());
    // Output to a pipe is held back in a buffer, so it is pushed out here for the parent to read.
    std::fflush(stdout);
}

TEST_F(ImportacaoRoadnetTest, TwoImportsOfTheSameOrdersAtOnceLinkEachOrderOnce) {
    const QString caminho =
        arquivo(QStringLiteral("mesmo.txt"), {QStringLiteral("ABC-1234;10;1;2024-01-30;1001;1")});
    // Both imports pass the checks of the order and then wait here to link it.
    db::Database bloqueio;
    // The lock needs a connection of its own, separate from db, which stays free for other queries
    // while the row is held. Plain reads are not stopped by a row lock in PostgreSQL, so the
    // children get through their checks and wait when they come to write.
    bloqueio.open(testDb->conninfo());
    bloqueio.begin();
    bloqueio.query(
        QStringLiteral("SELECT 1 FROM norax_ven.pedido WHERE sequencial_pedido = 1001 FOR UPDATE"));

    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(VariavelConcorrente), testDb->name());
    ambiente.insert(QString::fromLatin1(VariavelArquivoConcorrente), caminho);
    const QList<QStringList> saidas =
        filhosPresosNoBloqueio(db, bloqueio, QStringLiteral("ImportacaoRoadnetConcorrente.DISABLED_Filho"),
                               AplicacaoConcorrente, ambiente);

    QList<double> resultados;
    for (const QString& resultado : linhasComPrefixo(saidas, QStringLiteral("RESULTADO ")))
        resultados << resultado.toDouble();
    QStringList recusados = linhasComPrefixo(saidas, QStringLiteral("RECUSADO "));
    ASSERT_EQ(resultados.size(), 2);
    // Which child gets the row first is a matter of chance. Sorting puts the refused one, with 0,
    // in front of the imported one, whose result is a positive id.
    std::sort(resultados.begin(), resultados.end());
    EXPECT_EQ(resultados[0], 0); // refused, with its list
    EXPECT_GT(resultados[1], 0); // imported
    // The refused child had already made its own return and load when it met the lock, or would
    // have; just one of each may be left once both have ended.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 1);
    const double romaneio =
        escalar(db, QStringLiteral("SELECT sequencial_romaneio FROM norax_ven.romaneio")).toDouble();
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.pedido WHERE sequencial_romaneio = :r"),
                    {{QStringLiteral("r"), romaneio}}),
              1);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_pedido")), 1);
    // The reason names the load of the child that won. The other one can know it by looking at the
    // order again after the wait, since the order had no load when both did their checks.
    EXPECT_EQ(recusados,
              QStringList{QStringLiteral("1001|O pedido já está vinculado ao romaneio %1.").arg(romaneio)});
}

TEST_F(ImportacaoRoadnetTest, AnImportWaitsForAnExportOfItsOrdersInsteadOfDeadlocking) {
    // The answer routes 1002 before 1001; an export books them the other way round, by number.
    const QString caminho =
        arquivo(QStringLiteral("cruzado.txt"), {QStringLiteral("ABC-1234;10;1;2024-01-30;1002;1"),
                                                QStringLiteral("ABC-1234;10;1;2024-01-30;1001;2")});
    // Plays the part of the export: it holds 1001 and asks for 1002 next. An import that locked in
    // file order would hold 1002 while waiting for 1001, and each would wait for the other. The
    // test passes if the import holds nothing on 1002 while it waits, as when it locks its orders
    // by ascending number.
    db::Database exportacao;
    exportacao.open(testDb->conninfo());
    exportacao.begin();
    // Turns an endless wait for a lock into an error after ten seconds. SET LOCAL lasts until the
    // end of this transaction, so it needs the begin() before it.
    exportacao.execute(QStringLiteral("SET LOCAL lock_timeout = '10s'"));
    ASSERT_EQ(bloqueiaPedido(exportacao, 1001), QString());

    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(VariavelConcorrente), testDb->name());
    ambiente.insert(QString::fromLatin1(VariavelArquivoConcorrente), caminho);
    // Starts with a text and not empty, because empty means success: if the callback below were
    // not run, the check after it would fail.
    QString erroDaExportacao = QStringLiteral("não chegou a bloquear 1002");
    // One child is enough, as the test's own connection is the other party. The callback runs
    // while the child waits, and there the second lock is taken.
    const QList<QStringList> saidas =
        filhosPresosNoBloqueio(db, exportacao, QStringLiteral("ImportacaoRoadnetConcorrente.DISABLED_Filho"),
                               AplicacaoConcorrente, ambiente, 1, [&] {
                                   // With the import waiting, the export goes on to its next order.
                                   erroDaExportacao = bloqueiaPedido(exportacao, 1002);
                               });

    EXPECT_EQ(erroDaExportacao, QString());
    EXPECT_EQ(linhasComPrefixo(saidas, QStringLiteral("RECUSADO ")), QStringList());
    const QStringList resultados = linhasComPrefixo(saidas, QStringLiteral("RESULTADO "));
    ASSERT_EQ(resultados.size(), 1) << saidas.value(0).join(u'\n').toStdString();
    EXPECT_GT(resultados[0].toDouble(), 0);
    // The two lines have different routes, so each order has a load of its own.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 2);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT count(*) FROM norax_ven.pedido WHERE sequencial_romaneio IS NOT NULL")),
        2);
}

// ---- a process killed in the middle of an import ----

const char* const VariavelBanco = "ROT_IMPORTACAO_INTERROMPIDA_BANCO";
const char* const VariavelArquivo = "ROT_IMPORTACAO_INTERROMPIDA_ARQUIVO";
// Goes into the child's connection string, and the parent finds the child's session in
// pg_stat_activity by it.
const QString NomeAplicacao = QStringLiteral("rot_importacao_interrompida");

// Run only as the child of the test below, which kills it.
TEST(ImportacaoRoadnetInterrompida, DISABLED_Filho) {
    // Without the variable there is no parent to kill this process, and the test skips itself.
    const QString banco = qEnvironmentVariable(VariavelBanco);
    if (banco.isEmpty())
        GTEST_SKIP() << "runs only as the child of KillingTheProcessMidwayLeavesNothing";
    db::Database database;
    database.open(QStringLiteral("dbname=%1 application_name=%2").arg(banco, NomeAplicacao));
    database.executeScript(
        QStringLiteral("call norax.set_nls_parameters(); call norax.pkg_norax_set_empresa(1);"));
    ScriptedInteraction interacao;
    NoProgress progresso;
    ImportacaoRoadnet(database, progresso, QStringLiteral("0"))
        .processaRetorno(qEnvironmentVariable(VariavelArquivo), 1);
}

TEST_F(ImportacaoRoadnetTest, KillingTheProcessMidwayLeavesNothing) {
    // 80 routes of 25 orders; a load numbered as route 40's, inserted here and left uncommitted,
    // stops the child in route 40.
    db.executeScript(QStringLiteral(
        "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao)"
        " SELECT g, 1, 1, 'L' FROM generate_series(10001, 12000) g;"));
    QStringList linhas;
    // Integer division and remainder spread the orders over the routes: i = 0 is order 10001,
    // first in route 1, and i = 975 is order 10976, first in route 40. The last, i = 1999, is
    // order 12000, number 25 in route 80.
    for (int i = 0; i < 2000; ++i)
        linhas << QStringLiteral("ABC-1234;10;%1;2024-01-30;%2;%3")
                      .arg(i % 25 + 1)
                      .arg(10001 + i)
                      .arg(i / 25 + 1);
    const QString caminho = arquivo(QStringLiteral("grande.txt"), linhas);

    // The uncommitted row with number 40 makes PostgreSQL hold any other insert of that number
    // until this transaction ends, as it cannot tell yet whether the number is taken. It relies on
    // a new database whose load numbers start at 1, so that route and load number agree.
    db::Database bloqueio;
    bloqueio.open(testDb->conninfo());
    bloqueio.begin();
    bloqueio.execute(QStringLiteral(
        "INSERT INTO norax_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (40, 1)"));

    QProcess filho;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(VariavelBanco), testDb->name());
    ambiente.insert(QString::fromLatin1(VariavelArquivo), caminho);
    filho.setProcessEnvironment(ambiente);
    // Puts error output and normal output in one stream, so the failure message in the wait loop
    // shows both.
    filho.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program again, with a filter that selects the child test and the
    // switch that lets a disabled test run.
    filho.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=ImportacaoRoadnetInterrompida.DISABLED_Filho")});
    ASSERT_TRUE(filho.waitForStarted());

    // Wait until the child's import stands on that load, its transaction open.
    const QString esperando = QStringLiteral(
        "SELECT count(*) FROM pg_stat_activity WHERE application_name = :app AND wait_event_type = 'Lock'");
    const db::Params app{{QStringLiteral("app"), NomeAplicacao}};
    // Looks about every 20 ms, the time waitForFinished may take. A child that ends before it
    // meets the lock fails the test at once and shows its output. db must be outside a transaction
    // here, because PostgreSQL keeps one picture of pg_stat_activity for a whole transaction and
    // the loop would see no change.
    while (conta(esperando, app) == 0) {
        ASSERT_FALSE(filho.waitForFinished(20)) << filho.readAll().toStdString();
    }
    // Shows that the child really is in the middle: 39 loads are written but not committed, and
    // number 40 has been drawn. The sequence can be read from here because nextval takes effect
    // outside the transaction.
    EXPECT_EQ(conta(QStringLiteral("SELECT last_value FROM norax_ven.sq_romaneio")), 40);

    // Ends the process without running any of its destructors or error handling, so the import
    // cannot roll back by itself; the database server has to do it.
    filho.kill(); // SIGKILL
    ASSERT_TRUE(filho.waitForFinished(-1));
    EXPECT_EQ(filho.exitStatus(), QProcess::CrashExit);

    // Free the load's number so that the orphaned server process finds its client gone and ends.
    bloqueio.rollback();
    bloqueio.release();
    // The tables are read once the child's session has gone. Before that, zeros would prove
    // little, since uncommitted rows of another session are invisible anyway.
    while (conta(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = :app"), app) >
           0)
        QThread::msleep(20);

    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_pedido")), 0);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT count(*) FROM norax_ven.pedido WHERE sequencial_romaneio IS NOT NULL")),
        0);
    // Counts without a key, so entries left under any key list would be noticed.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax.clausula_in_dados")), 0);
}

} // namespace
