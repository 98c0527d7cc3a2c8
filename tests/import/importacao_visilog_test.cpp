/*
 * Drives the import of Visilog route answers against a real test database and checks what the user
 * is told, what the call returns and which rows are left behind. Small builders turn plates, codes
 * and orders into the service's JSON, and a shared fixture seeds vehicles and orders, runs the
 * import and reads the tables back as text. The cases go from partly refused routes, through
 * unreadable answers and a failing service, to statement counts, two imports running at once and a
 * process killed midway. For the last two, tests disabled in normal runs serve as child processes,
 * which get their database, and in one case their answer, from environment variables. Parent and
 * child must therefore agree on variable names, application names and output prefixes.
 */
#include "contador_libpq.h"
#include "import/cliente_visilog.h"
#include "import/importacao_visilog.h"
#include "import/importacao_visilog_rotas_window.h"
#include "platform/grid/data_grid_widget.h"
#include "support/filhos_concorrentes.h"
#include "support/morte_aleatoria.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"
#include "support/visilog_falso.h"

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <cstdio>

namespace {

// The tests compare these texts whole, so they must match the importer's wording letter for
// letter. The third is a prefix, and the reason for the failure follows it.
const QString Sucesso = QStringLiteral("Arquivo importado com sucesso!");
const QString ComInconsistencias = QStringLiteral(
    "Os pedidos listados não foram importados, existe(m) inconsistência(s) nos dados! Favor verique.");
const QString Falha = QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ");
using Kind = UserInteraction::Kind;

// A route of the answer: its plate, code and orders as (PED_DOC, PED_ROTA_SEQ).
QString rota(const QString& placa, const QString& codigo, const QList<QPair<int, int>>& pedidos) {
    // PED_ROTA is the code without its first character and is written unquoted: "R10" gives 10. A
    // code with no digits after its first letter would make the JSON invalid.
    QStringList lista;
    for (const auto& [pedido, sequencia] : pedidos)
        lista << QStringLiteral("{\"PED_DOC\":%1,\"PED_ROTA_SEQ\":%2,\"PED_ROTA\":%3,\"PED_CLIENTE\":\"x\"}")
                     .arg(pedido)
                     .arg(sequencia)
                     .arg(codigo.mid(1));
    // The three texts go into one arg call, which replaces the markers in a single pass, so a
    // percent sign inside a plate or an order is not taken for another marker.
    return QStringLiteral(
               "{\"ROT_PLACA\":\"%1\",\"ROT_CODROTA\":\"%2\",\"ROT_KM\":12.5,\"ROT_LISTPED\":[%3]}")
        .arg(placa, codigo, lista.join(u','));
}

// The pieces are joined without being checked, so a test can put a malformed route beside a valid
// one. An empty list gives "[]".
QString resposta(const QStringList& rotas) {
    return u'[' + rotas.join(u',') + u']';
}

// Shared ground for the tests below: seeded rows, an importer built anew for each import, and
// readers that fold a whole result into one number or one line of text.
class ImportacaoVisilogTest : public DatabaseTest {
protected:
    // The base class runs first because the script needs its open database.
    void SetUp() override {
        DatabaseTest::SetUp();
        // The seed holds one row for each way a lookup can go. Vehicle 10's owner has the tax
        // number of carrier 31, vehicle 11's owner matches no carrier, and vehicle 12 is inactive.
        // Orders 1001 to 1010 belong to company 1, with delivery order 77 and a monitoring route
        // that the import must leave alone. Order 2001 belongs to company 2, so an import for
        // company 1 refuses it.
        db.executeScript(QStringLiteral(
            "INSERT INTO norax_ven.entidade (id_entidade, cpf_cnpj) VALUES (201, '58.111.222/0001-30');"
            "INSERT INTO norax_ven.transportadora (sequencial_transportadora, razao_social, id_entidade)"
            " VALUES (31, 'Rápido', 201);"
            "INSERT INTO norax_fro.proprietario (codigo_proprietario, descricao, cnpj_cpf)"
            " VALUES (2, 'Rápido', '58.111.222/0001-30'), (3, 'Agregado', '321');"
            "INSERT INTO norax_fro.equipamento (codigo_equipamento, numero_placa, codigo_proprietario)"
            " VALUES (10, 'ABC-1234', 2), (11, 'XYZ 9876', 3);"
            "INSERT INTO norax_fro.equipamento (codigo_equipamento, numero_placa, ativo_inativo)"
            " VALUES (12, 'OLD-0001', 'I');"
            "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao,"
            "                              ordem_entrega, rota_monitoramento_id)"
            " SELECT g, 1, 1, 'L', 77, 'R' || g FROM generate_series(1001, 1010) g;"
            "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao)"
            " VALUES (2001, 2, 1, 'L');"));
    }

    // Imports for company 1 and passes the result on: above zero when the import succeeded, 0 when
    // orders or routes were refused, -1 when the answer could not be used. The importer stays in
    // the fixture so that a test can read its list of reasons afterwards, and the next call
    // replaces it.
    double importa(const QString& texto, const QVariant& frete = QStringLiteral("2")) {
        importador = std::make_unique<ImportacaoVisilog>(db, progresso, frete);
        return importador->processaRetorno(texto, 1);
    }
    // A null value comes back as 0, as with any invalid or null QVariant turned into a number.
    qlonglong conta(const QString& sql, const db::Params& params = {}) {
        return escalar(db, sql, params).toLongLong();
    }
    QString texto(const QString& sql, const db::Params& params = {}) {
        return escalar(db, sql, params).toString();
    }
    // An order without a load reads as 0, because the null column converts to 0. The result
    // therefore cannot tell "no load" from a stored load 0.
    double romaneioDoPedido(double pedido) {
        return escalar(db,
                       QStringLiteral(
                           "SELECT sequencial_romaneio FROM norax_ven.pedido WHERE sequencial_pedido = :p"),
                       {{QStringLiteral("p"), pedido}})
            .toDouble();
    }
    // Folds the stored reasons into one line, in the order they were inserted. concat_ws skips
    // nulls, so a row without company and date ends after its description, as in "1003|-|fica",
    // while a null plate is made visible as "-". The last field is "t" when the row carries
    // today's date.
    QString inconsistenciasGravadas() {
        return texto(QStringLiteral("SELECT string_agg(concat_ws('|', sequencial_pedido, coalesce(placa, "
                                    "'-'), descricao_inconsistencia,"
                                    "                            codigo_empresa, data_importacao = "
                                    "date_trunc('day', localtimestamp)),"
                                    "                  ';' ORDER BY id_inconsistencia) FROM "
                                    "norax_ven.retorno_roteirizador_inconsis"));
    }
    // Counts whole tables, so it holds only for a test that has put no rows of its own in them.
    // EXPECT rather than ASSERT lets one run report every table that kept something.
    void confereNadaGravado() {
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_pedido")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_inconsis")), 0);
        EXPECT_EQ(conta(QStringLiteral(
                      "SELECT count(*) FROM norax_ven.pedido WHERE sequencial_romaneio IS NOT NULL")),
                  0);
    }

    // The importer is not handed this object, yet the messages it shows are collected here.
    ScriptedInteraction interacao;
    NoProgress progresso;
    // Declared last and so destroyed first, before the progress object that was passed to its
    // constructor.
    std::unique_ptr<ImportacaoVisilog> importador;
};

// Two routes, one fully valid and one with a cancelled order: the valid orders are kept, the cancelled
// one is stored as a reason, and the import says it was not complete.
TEST_F(ImportacaoVisilogTest, KeepsWhatPassedAndStoresTheReasonsOfWhatDidNot) {
    // Order 1005 is cancelled before the import, so the second route has one order that passes and
    // one that does not.
    db.executeScript(
        QStringLiteral("UPDATE norax_ven.pedido SET situacao = 'C' WHERE sequencial_pedido = 1005"));
    // The plates are written differently from the seeded ones: ABC1234 finds vehicle ABC-1234, and
    // XYZ-9876 finds "XYZ 9876". The load and its links keep the spelling of the answer, as the
    // expected rows below show.
    const QString answer =
        resposta({rota(QStringLiteral("ABC1234"), QStringLiteral("R10"), {{1001, 1}, {1002, 2}, {1003, 3}}),
                  rota(QStringLiteral("XYZ-9876"), QStringLiteral("R11"), {{1004, 1}, {1005, 2}})});
    // A partial import returns 0 even though both loads and four links are stored, so 0 does not
    // mean that nothing was written.
    EXPECT_EQ(importa(answer), 0);
    EXPECT_EQ(interacao.texts(), QStringList{ComInconsistencias});
    // The same single text under Kind::Error shows that the message was raised as an error and
    // that no other message came with it.
    EXPECT_EQ(interacao.texts(Kind::Error), QStringList{ComInconsistencias});
    EXPECT_EQ(importador->ContadorInconsistencias(), 1);
    EXPECT_FALSE(db.inTransaction());

    // Orders 1001 and 1004 stand for their routes: each route gets a load of its own, so the two
    // numbers must differ.
    const double a = romaneioDoPedido(1001), b = romaneioDoPedido(1004);
    EXPECT_EQ(romaneioDoPedido(1003), a);
    EXPECT_EQ(romaneioDoPedido(1005), 0);
    // The id of the answer's header row goes into the expected links below, where one arg call
    // fills all four %1 markers.
    const double id =
        escalar(db, QStringLiteral("SELECT id_retorno_roteirizador FROM norax_ven.retorno_roteirizador"))
            .toDouble();
    EXPECT_EQ(
        texto(QStringLiteral("SELECT concat_ws('|', codigo_empresa, nome_arquivo, situacao, arquivo IS NULL,"
                             " data_importacao > localtimestamp - interval '1 hour')"
                             " FROM norax_ven.retorno_roteirizador")),
        QStringLiteral("1|WSVisilog.txt|F|t|t"));
    // The carrier of vehicle 10's owner (same tax number); vehicle 11's owner is none.
    EXPECT_EQ(
        texto(QStringLiteral(
            "SELECT string_agg(concat_ws('|', tipo_transporte, coalesce(frete, '-'), codigo_modalidade_frete,"
            "  km_final, valor_pedagio, codigo_veiculo, placa_veiculo, coalesce(sequencial_transportadora, "
            "-1),"
            "  liberado, local_expedicao, usuario_visto, data IS NOT NULL), ';' ORDER BY sequencial_romaneio)"
            " FROM norax_ven.romaneio")),
        QStringLiteral("TE|-|2|0.000|0.00|10|ABC1234|31|1|L|postgres|t;TE|-|2|0.000|0.00|11|XYZ-9876|-1|1|L|"
                       "postgres|t"));
    // The last delivery is loaded first.
    EXPECT_EQ(
        texto(QStringLiteral(
            "SELECT string_agg(concat_ws('|', id_retorno_roteirizador, sequencial_pedido, placa,"
            " ordem_carregamento, codigo_rota_visilog), ';' ORDER BY sequencial_pedido)"
            " FROM norax_ven.retorno_roteirizador_pedido")),
        QStringLiteral("%1|1001|ABC1234|3|10;%1|1002|ABC1234|2|10;%1|1003|ABC1234|1|10;%1|1004|XYZ-9876|2|11")
            .arg(id));
    // The loading order is the route's size minus the delivery sequence plus one: of three orders,
    // delivery 1 is loaded third and delivery 3 first. Order 1004 gets 2 although 1005 was
    // refused, because the refused order still counts in its route. The delivery order 77 and the
    // monitoring route keep their seeded values.
    EXPECT_EQ(texto(QStringLiteral(
                  "SELECT string_agg(concat_ws('|', sequencial_pedido, sequencial_romaneio IS NOT NULL,"
                  " ordem_carregamento, ordem_entrega, usuario_inclusao_romaneio,"
                  " data_inclusao_romaneio IS NOT NULL, rota_monitoramento_id), ';'"
                  " ORDER BY sequencial_pedido) FROM norax_ven.pedido WHERE sequencial_pedido < 1005")),
              QStringLiteral(
                  "1001|t|3|77|postgres|t|R1001;1002|t|2|77|postgres|t|R1002;1003|t|1|77|postgres|t|R1003;"
                  "1004|t|2|77|postgres|t|R1004"));
    EXPECT_NE(a, b);
    EXPECT_EQ(inconsistenciasGravadas(),
              QStringLiteral("1005|XYZ-9876|O pedido está cancelado ou reprovado.|1|t"));
    ASSERT_EQ(importador->inconsistencias().size(), 1);
    // The reason kept in memory names the load of the refused order's route, the one 1004 was
    // linked to, although 1005 itself was not linked.
    EXPECT_EQ(importador->inconsistencias().first().sequencialRomaneio, b);
}

TEST_F(ImportacaoVisilogTest, ARouteWithoutPlateIsListedAndItsOrdersAreNotExamined) {
    // Reading the sequence uses up a value, so the next number the import can draw is this one
    // plus one.
    const double proximo =
        escalar(db, QStringLiteral("SELECT nextval('norax_ven.sq_romaneio')")).toDouble() + 1;
    // Order 9999 does not exist. If the orders of the plateless route were examined, it would add
    // a reason of its own to the single one expected below.
    EXPECT_EQ(importa(resposta({rota(QString(), QStringLiteral("R7"), {{1001, 1}, {9999, 2}}),
                                rota(QStringLiteral("ABC-1234"), QStringLiteral("R8"), {{1002, 1}})})),
              0);
    // The reason concerns the route and not an order, so it is stored with order 0 and without a
    // plate.
    EXPECT_EQ(inconsistenciasGravadas(), QStringLiteral("0|-|Placa não Cadastrada para a Rota: R7|1|t"));
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 1);
    EXPECT_EQ(romaneioDoPedido(1001), 0);
    EXPECT_EQ(romaneioDoPedido(1002), proximo + 1); // the plateless route used a load number
    // The reason keeps the number drawn for the plateless route, although no load row with that
    // number is stored.
    EXPECT_EQ(
        conta(QStringLiteral("SELECT sequencial_romaneio FROM norax_ven.retorno_roteirizador_inconsis")),
        proximo);
}

TEST_F(ImportacaoVisilogTest, AnUnknownPlateStillLinksTheOrdersToALoadWithoutVehicle) {
    // OLD-0001 is in the vehicle table but inactive, and the import treats it like a plate that is
    // not registered.
    const double id =
        importa(resposta({rota(QStringLiteral("OLD-0001"), QStringLiteral("R1"), {{1001, 1}})}));
    ASSERT_GT(id, 0);
    EXPECT_EQ(interacao.texts(), QStringList{Sucesso});
    // The load is made with vehicle 0, the plate as the answer gave it, and no carrier.
    EXPECT_EQ(texto(QStringLiteral("SELECT concat_ws('|', codigo_veiculo, placa_veiculo,"
                                   " coalesce(sequencial_transportadora, -1)) FROM norax_ven.romaneio")),
              QStringLiteral("0|OLD-0001|-1"));
    EXPECT_GT(romaneioDoPedido(1001), 0);
    // The missing vehicle is stored as a reason but refuses no order, so the import still counts
    // as a full success.
    EXPECT_EQ(inconsistenciasGravadas(), QStringLiteral("0|OLD-0001|Veículo não cadastrado.|1|t"));
    EXPECT_TRUE(importador->inconsistencias().isEmpty()); // the window is not shown
}

TEST_F(ImportacaoVisilogTest, ARouteWhoseOrdersAllFailLeavesNoLoadAndItsReasonsReplaceOlderOnes) {
    // Load -5 exists as a row, which is what makes order 1002 count as already linked. The older
    // reasons cover both outcomes: the two of order 2001, which is in the answer, must go, while
    // that of 1003, which is not, must stay.
    db.executeScript(QStringLiteral(
        "INSERT INTO norax_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (-5, 1);"
        "UPDATE norax_ven.pedido SET sequencial_romaneio = -5 WHERE sequencial_pedido = 1002;"
        "INSERT INTO norax_ven.retorno_roteirizador_inconsis (sequencial_pedido, descricao_inconsistencia)"
        " VALUES (2001, 'de antes'), (2001, 'de antes também'), (1003, 'fica');"));
    EXPECT_EQ(
        importa(resposta({rota(QStringLiteral("ABC-1234"), QStringLiteral("R1"), {{2001, 1}, {1002, 2}})})),
        0);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 1); // the one made above
    // The header row of the answer is kept even though none of its orders was linked.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_pedido")), 0);
    // The stored rows follow the order of the answer, 2001 before 1002, while the list in memory
    // checked below is sorted by order number.
    EXPECT_EQ(inconsistenciasGravadas(),
              QStringLiteral("1003|-|fica;2001|ABC-1234|O pedido não é da empresa selecionada.|1|t;"
                             "1002|ABC-1234|O pedido já está vinculado ao romaneio -5.|1|t"));
    // The window's list: this import's reasons, by order.
    QStringList lista;
    for (const Inconsistencia& i : importador->inconsistencias())
        lista << QString::number(i.sequencialPedido);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(lista, (QStringList{QStringLiteral("1002"), QStringLiteral("2001")}));
}

// The checks let an order on load 0 or on a load that no longer exists through; the update links it.
TEST_F(ImportacaoVisilogTest, AnOrderOnLoadZeroOrOnALoadThatNoLongerExistsIsLinked) {
    // No load 0 or 999999 has been created, so neither value ties the order to an existing load,
    // unlike the -5 of the previous test.
    db.executeScript(QStringLiteral(
        "UPDATE norax_ven.pedido SET sequencial_romaneio = 0 WHERE sequencial_pedido = 1001;"
        "UPDATE norax_ven.pedido SET sequencial_romaneio = 999999 WHERE sequencial_pedido = 1002;"));
    const double id =
        importa(resposta({rota(QStringLiteral("ABC-1234"), QStringLiteral("R1"), {{1001, 1}, {1002, 2}})}));
    // On failure the stored reasons are printed, since they tell which check refused the orders.
    ASSERT_GT(id, 0) << inconsistenciasGravadas().toStdString();
    EXPECT_EQ(interacao.texts(), QStringList{Sucesso});
    // The table starts empty and the answer has one route, so the query meets a single row and
    // needs no filter.
    const double novo = conta(QStringLiteral("SELECT sequencial_romaneio FROM norax_ven.romaneio"));
    EXPECT_EQ(romaneioDoPedido(1001), novo);
    EXPECT_EQ(romaneioDoPedido(1002), novo);
}

TEST_F(ImportacaoVisilogTest, AnEmptyDefaultFreightLeavesTheModalityEmpty) {
    // A null text as the default freight must end as NULL in the load, not as 0 or some other
    // modality.
    ASSERT_GT(
        importa(resposta({rota(QStringLiteral("ABC-1234"), QStringLiteral("R1"), {{1001, 1}})}), QString()),
        0);
    EXPECT_EQ(conta(QStringLiteral(
                  "SELECT count(*) FROM norax_ven.romaneio WHERE codigo_modalidade_frete IS NULL")),
              1);
}

TEST_F(ImportacaoVisilogTest, AnAnswerThatCannotBeReadStoresNothingAndSaysWhy) {
    // Each answer breaks one level of the expected shape: not JSON, not a list, a route that is no
    // object, a missing field, a list of the wrong type, an order number that is no number. Routes
    // and orders are counted from 1 in the messages. The fourth case puts a valid route before the
    // broken one, and that route must not be stored either.
    const struct {
        QString resposta;
        QString erro;
    } casos[] = {
        {QStringLiteral("Serviço indisponível"),
         QStringLiteral("a resposta do serviço Visilog não é JSON: \"Serviço indisponível\"")},
        {QString(), QStringLiteral("a resposta do serviço Visilog não é JSON: \"\"")},
        {QStringLiteral("{\"ROT_PLACA\":\"ABC-1234\"}"),
         QStringLiteral(
             "a resposta do serviço Visilog não é uma lista de rotas: \"{\"ROT_PLACA\":\"ABC-1234\"}\"")},
        {resposta({rota(QStringLiteral("ABC-1234"), QStringLiteral("R1"), {{1001, 1}}),
                   QStringLiteral("{\"ROT_PLACA\":\"ABC-1234\",\"ROT_CODROTA\":\"R2\"}")}),
         QStringLiteral("A rota 2 não tem \"ROT_LISTPED\".")},
        {QStringLiteral("[{\"ROT_CODROTA\":\"R2\",\"ROT_LISTPED\":[]}]"),
         QStringLiteral("A rota 1 não tem \"ROT_PLACA\".")},
        {QStringLiteral("[{\"ROT_PLACA\":\"ABC-1234\",\"ROT_LISTPED\":{}}]"),
         QStringLiteral("A rota 1: \"ROT_LISTPED\" não é uma lista de pedidos.")},
        {QStringLiteral(
             "[{\"ROT_PLACA\":\"ABC-1234\",\"ROT_LISTPED\":[{\"PED_ROTA_SEQ\":1,\"PED_ROTA\":1}]}]"),
         QStringLiteral("O pedido 1 da rota 1 não tem \"PED_DOC\".")},
        {QStringLiteral(
             "[{\"ROT_PLACA\":\"ABC-1234\",\"ROT_LISTPED\":[{\"PED_DOC\":\"10x\",\"PED_ROTA_SEQ\":1}]}]"),
         QStringLiteral("O pedido 1 da rota 1, \"PED_DOC\": \"10x\" não é um número válido.")},
        {QStringLiteral("[7]"), QStringLiteral("A rota 1 não é um objeto.")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.resposta.toStdString());
        // Messages pile up in the fixture, so the previous case's text has to go before this
        // case's list is compared.
        interacao.messages.clear();
        // -1 sets an unusable answer apart from the 0 of an import that refused some orders.
        EXPECT_EQ(importa(caso.resposta), -1);
        EXPECT_EQ(interacao.texts(), QStringList{Falha + caso.erro});
        confereNadaGravado();
    }
    EXPECT_FALSE(db.inTransaction());
}

// The service failing in every way: the call ends with the reason, and nothing of the routes is
// stored, not even the route the answer got right before its wrong values.
TEST_F(ImportacaoVisilogTest, EveryServiceFailureEndsWithItsReasonAndStoresNothing) {
    VisilogFalso servico;
    const QString certa =
        resposta({rota(QStringLiteral("ABC-1234"), QStringLiteral("R1"), {{1001, 1}, {1002, 2}}),
                  rota(QStringLiteral("XYZ 9876"), QStringLiteral("R2"), {{1003, 1}})});
    // The first route is valid. The second has a number as plate, a null code and an object where
    // the order list belongs, and the reason expected for it is the one about the list.
    const QString tiposErrados = QStringLiteral(
        "[{\"ROT_PLACA\":\"ABC-1234\",\"ROT_CODROTA\":\"R1\",\"ROT_LISTPED\":[{\"PED_DOC\":1001,"
        "\"PED_ROTA_SEQ\":1,\"PED_ROTA\":1}]},{\"ROT_PLACA\":9876,\"ROT_CODROTA\":null,"
        "\"ROT_LISTPED\":{\"PED_DOC\":null,\"PED_ROTA_SEQ\":\"1\"}}]");
    const QString consulta = QStringLiteral("Não foi possível consultar o serviço Visilog: ");
    // The port stays open as %1, because the refused connection uses a different port from the
    // fake service.
    const QString endereco = QStringLiteral("http://127.0.0.1:%1") + VisilogFalso::Caminho;
    struct Caso {
        FalhaServico falha;
        QString erro;        // of the service call, or of the import when the call answered
        bool inicio = false; // the error starts with `erro`
        // In seconds, as the "1 segundos" of the expected text shows. The endless body gets 20, so
        // that the 64 MB limit is reached before the time runs out.
        int tempoLimite = 1;
    };
    const Caso casos[] = {
        {FalhaServico::ConexaoRecusada, consulta + QStringLiteral("Falha na comunicação com ") + endereco,
         true},
        {FalhaServico::SemResposta,
         consulta + QStringLiteral("O serviço em %1 não respondeu em 1 segundos.").arg(servico.endereco())},
        {FalhaServico::CorteNoCorpo, consulta + QStringLiteral("Falha na comunicação com ") + endereco, true},
        {FalhaServico::Erro500Html, QStringLiteral("O serviço Visilog respondeu com o código HTTP 500.")},
        {FalhaServico::CorpoTruncado, QStringLiteral("A resposta do serviço Visilog está incompleta: "),
         true},
        {FalhaServico::TiposErrados,
         Falha + QStringLiteral("A rota 2: \"ROT_LISTPED\" não é uma lista de pedidos.")},
        {FalhaServico::CorpoSemFim,
         consulta + QStringLiteral("A resposta do serviço em %1 passou de 64 MB e foi abandonada.")
                        .arg(servico.endereco()),
         false, 20},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(nomeFalha(caso.falha));
        interacao.messages.clear();
        // Nothing listens on the closed port, so the refused connection never reaches the fake
        // service.
        const int porta = caso.falha == FalhaServico::ConexaoRecusada ? portaFechada() : servico.porta();
        // Wrong types are a fault of the content and not of the transfer: that body is delivered
        // whole, with no failure set. The other cases send a correct answer and spoil its
        // delivery, so their errors cannot come from the routes.
        servico.responde(
            {200,
             VisilogFalso::envelopeResultado(caso.falha == FalhaServico::TiposErrados ? tiposErrados : certa),
             caso.falha == FalhaServico::TiposErrados ? std::nullopt : std::optional(caso.falha)});
        const ClienteVisilog cliente(endereco.arg(porta), VisilogFalso::Namespace, caso.tempoLimite);
        QString erro;
        // A failure shows itself in one of two ways. Either the call throws and the import never
        // starts, or it returns a text that the import then refuses with -1 and a message. Both
        // end in erro, so one comparison serves all cases.
        try {
            const QString rotas = cliente.getRotasPer({}, {}, {}, {}, QStringLiteral("01/03/2025"),
                                                      QStringLiteral("31/03/2025"));
            EXPECT_EQ(importa(rotas), -1);
            // value(0) gives an empty text when no message was shown, which fails the comparison
            // below instead of reading past the end of the list.
            erro = interacao.texts().value(0);
        } catch (const ErroServicoVisilog& e) {
            erro = QString::fromUtf8(e.what());
        }
        // Some cases fix just the beginning of the text, because the rest depends on the network
        // error or on where the body was cut. The port is filled in only where the text has a %1,
        // since arg on a text without a marker prints a warning.
        if (caso.inicio)
            EXPECT_TRUE(
                erro.startsWith(caso.erro.contains(QStringLiteral("%1")) ? caso.erro.arg(porta) : caso.erro))
                << erro.toStdString();
        else
            EXPECT_EQ(erro, caso.erro);
        confereNadaGravado();
        EXPECT_FALSE(db.inTransaction());
    }
}

// A hostile answer: a value nested a hundred thousand levels deep, or a list where one value is
// expected. Each is refused with its reason; nothing is written out or stored.
TEST_F(ImportacaoVisilogTest, AListOrObjectForOneValueAndADeepNestingAreRefused) {
    // The brackets balance, so the text is valid JSON and its depth alone can be the reason for
    // refusing it.
    const QString fundo = QString(100000, u'[') + QString(100000, u']');
    const QString aninhamento =
        QStringLiteral("a resposta do serviço Visilog aninha listas e objetos em mais de 64 níveis.");
    // The deep value stands once in a field the import reads and once in "X", which it does not
    // use. Both give the same reason, so the bound covers the whole answer and not just the known
    // fields.
    const struct {
        QString resposta;
        QString erro;
    } casos[] = {
        {QStringLiteral("[{\"ROT_PLACA\":\"ABC-1234\",\"ROT_CODROTA\":\"R1\",\"ROT_LISTPED\":"
                        "[{\"PED_DOC\":%1,\"PED_ROTA_SEQ\":1,\"PED_ROTA\":1}]}]")
             .arg(fundo),
         aninhamento},
        {QStringLiteral("[{\"X\":%1}]").arg(fundo), aninhamento},
        {QStringLiteral("[{\"ROT_PLACA\":\"ABC-1234\",\"ROT_CODROTA\":\"R1\",\"ROT_LISTPED\":"
                        "[{\"PED_DOC\":[1001],\"PED_ROTA_SEQ\":1,\"PED_ROTA\":1}]}]"),
         QStringLiteral("O pedido 1 da rota 1, \"PED_DOC\" não é um valor simples.")},
        {QStringLiteral("[{\"ROT_PLACA\":{\"P\":\"ABC-1234\"},\"ROT_CODROTA\":\"R1\",\"ROT_LISTPED\":[]}]"),
         QStringLiteral("A rota 1, \"ROT_PLACA\" não é um valor simples.")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.erro.toStdString());
        interacao.messages.clear();
        EXPECT_EQ(importa(caso.resposta), -1);
        EXPECT_EQ(interacao.texts(), QStringList{Falha + caso.erro});
        confereNadaGravado();
    }
    // Nesting within the bound is still read.
    const QString raso = QString(60, u'[') + QString(60, u']');
    EXPECT_GT(
        importa(QStringLiteral("[{\"ROT_PLACA\":\"ABC-1234\",\"ROT_CODROTA\":\"R1\",\"X\":%1,"
                               "\"ROT_LISTPED\":[{\"PED_DOC\":1001,\"PED_ROTA_SEQ\":1,\"PED_ROTA\":1}]}]")
                    .arg(raso)),
        0)
        << interacao.texts().join(u'\n').toStdString();
}

TEST_F(ImportacaoVisilogTest, OrderNumbersWrittenAsTextAreRead) {
    // The route code is a number here and the order fields are texts, the reverse of what the
    // builder writes. A text passes as long as it is a whole number, whereas "10x" is refused in
    // an earlier test.
    ASSERT_GT(importa(QStringLiteral("[{\"ROT_PLACA\":\"ABC-1234\",\"ROT_CODROTA\":5,\"ROT_LISTPED\":"
                                     "[{\"PED_DOC\":\"1001\",\"PED_ROTA_SEQ\":\"1\",\"PED_ROTA\":\"5\"}]}]")),
              0);
    EXPECT_GT(romaneioDoPedido(1001), 0);
}

TEST_F(ImportacaoVisilogTest, TheWindowListsTheStoredReasons) {
    TF_ImportacaoVisilogRotas janela(db, progresso, QStringLiteral("2"));
    // The first route has neither plate nor orders and the second brings an order of another
    // company, so each gives one reason.
    EXPECT_EQ(janela.processaRetorno(
                  resposta({rota(QString(), QStringLiteral("R9"), {}),
                            rota(QStringLiteral("ABC-1234"), QStringLiteral("R1"), {{2001, 1}})}),
                  1),
              0);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Importação de Rotas Visilog"));
    const QAbstractItemModel* modelo = janela.cxGridInconsistencias->model();
    ASSERT_EQ(modelo->rowCount(), 2);
    // Column 0 holds the order and column 2 the reason. The reason about the route comes first: it
    // carries order 0, which sorts before 2001.
    EXPECT_EQ(modelo->index(0, 2).data().toString(), QStringLiteral("Placa não Cadastrada para a Rota: R9"));
    EXPECT_EQ(modelo->index(1, 0).data().toString(), QStringLiteral("2001"));
    EXPECT_EQ(modelo->index(1, 2).data().toString(),
              QStringLiteral("O pedido não é da empresa selecionada."));
}

// ---- two imports of the same orders at once ----

const char* const VariavelBanco = "ROT_VISILOG_CONCORRENTE_BANCO";
// Both children and the parent's helper are given this same name, so it must not be changed on one
// side alone.
const QString Aplicacao = QStringLiteral("rot_visilog_concorrente");
// Both children import this answer. Order 1001 comes before 1002, and the parent locks 1002, so a
// child can already hold 1001 when it stops at the lock.
const QString RespostaConcorrente =
    QStringLiteral("[{\"ROT_PLACA\":\"ABC-1234\",\"ROT_CODROTA\":\"R1\",\"ROT_LISTPED\":[{\"PED_DOC\":1001,"
                   "\"PED_ROTA_SEQ\":1,"
                   "\"PED_ROTA\":1},{\"PED_DOC\":1002,\"PED_ROTA_SEQ\":2,\"PED_ROTA\":1}]}]");

// Run only as a child of the test below.
// The links and the orders' updates go a route at a time: a route of eight orders costs the server
// as many statements as one of two.
TEST_F(ImportacaoVisilogTest, ARouteOfEightOrdersSendsAsManyStatementsAsOneOfTwo) {
    QList<long long> comandos;
    // The first import prepares its statements; the two after it are compared.
    for (const int quantos : {2, 2, 8}) {
        // Orders 1001 up to 1000 + quantos, delivered in that sequence, all taken from the seeded
        // range that ends at 1010.
        QList<QPair<int, int>> pedidos;
        for (int i = 1; i <= quantos; ++i)
            pedidos << qMakePair(1000 + i, i);
        interacao.messages.clear();
        // The counter is zeroed right before the import and read right after it, so the check
        // queries and the reset below are not counted.
        contador_libpq::zera();
        ASSERT_GT(importa(resposta({rota(QStringLiteral("ABC1234"), QStringLiteral("R7"), pedidos)})), 0)
            << interacao.texts().join(u'\n').toStdString();
        comandos << contador_libpq::comandos();
        // The loads of the earlier rounds stay in the table, so the highest number picks out the
        // one just made.
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.pedido"
                                       " WHERE sequencial_romaneio = (SELECT max(sequencial_romaneio)"
                                       "                               FROM norax_ven.romaneio)")),
                  quantos);
        // Without this the next round would find its orders linked to the previous load and refuse
        // them.
        db.executeScript(QStringLiteral("UPDATE norax_ven.pedido SET sequencial_romaneio = NULL"));
    }
    // Index 0 is the warm-up round that also prepares the statements. The other two differ only in
    // having two orders against eight.
    EXPECT_EQ(comandos[2], comandos[1]);
}

// The DISABLED_ prefix keeps GoogleTest from running this in a normal pass, and the parent starts
// it by its full name. Started without the database variable, it skips itself.
TEST(ImportacaoVisilogConcorrente, DISABLED_Filho) {
    db::Database database;
    if (!abreBancoDoFilho(database, VariavelBanco, Aplicacao))
        GTEST_SKIP() << "runs only as a child of TwoImportsOfTheSameOrdersAtOnceLinkEachOrderOnce";
    ScriptedInteraction interacao;
    NoProgress progresso;
    ImportacaoVisilog importacao(database, progresso, QStringLiteral("0"));
    // The parent picks these lines out by their prefixes, RESULTADO for the return value and
    // RECUSADO for each refused order. The numbers are doubles, and %.0f prints them without a
    // decimal part.
    std::printf("RESULTADO %.0f\n", importacao.processaRetorno(RespostaConcorrente, 1));
    for (const Inconsistencia& linha : importacao.inconsistencias())
        std::printf("RECUSADO %.0f|%s\n", linha.sequencialPedido,
                    linha.descricaoInconsistencia.toUtf8().constData());
    std::fflush(stdout);
}

TEST_F(ImportacaoVisilogTest, TwoImportsOfTheSameOrdersAtOnceLinkEachOrderOnce) {
    // Both imports pass the checks of order 1002 and then wait here to link it.
    db::Database bloqueio;
    // The lock needs a connection of its own, apart from the db that the helper and the checks
    // below use.
    bloqueio.open(testDb->conninfo());
    bloqueio.begin();
    // The row lock lasts as long as the transaction does. It leaves plain reads alone, so both
    // children can examine order 1002 and are held up only when they try to update it.
    bloqueio.query(
        QStringLiteral("SELECT 1 FROM norax_ven.pedido WHERE sequencial_pedido = 1002 FOR UPDATE"));

    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The children must open this test's database, where the seeded orders and the lock are.
    ambiente.insert(QString::fromLatin1(VariavelBanco), testDb->name());
    // The first child holds 1001 (linked, uncommitted), so the second waits on 1001 and the first on 1002.
    const QList<QStringList> saidas = filhosPresosNoBloqueio(
        db, bloqueio, QStringLiteral("ImportacaoVisilogConcorrente.DISABLED_Filho"), Aplicacao, ambiente);

    QList<double> resultados;
    for (const QString& resultado : linhasComPrefixo(saidas, QStringLiteral("RESULTADO ")))
        resultados << resultado.toDouble();
    QStringList recusados = linhasComPrefixo(saidas, QStringLiteral("RECUSADO "));
    // The sorted list is indexed below, so the test stops here if a child reported no result.
    ASSERT_EQ(resultados.size(), 2);
    // Which child wins is not fixed. Sorting puts the 0 of the one that was refused first.
    std::sort(resultados.begin(), resultados.end());
    EXPECT_EQ(resultados[0], 0); // the second: both orders refused, its load deleted
    EXPECT_GT(resultados[1], 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 1);
    const double romaneio =
        escalar(db, QStringLiteral("SELECT sequencial_romaneio FROM norax_ven.romaneio")).toDouble();
    // Both orders must sit on the one remaining load, not merely on some load.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.pedido WHERE sequencial_romaneio = :r"),
                    {{QStringLiteral("r"), romaneio}}),
              2);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_pedido")), 2);
    // Sorted so that the comparison does not depend on the order in which the refusals were
    // printed.
    recusados.sort();
    EXPECT_EQ(recusados,
              (QStringList{QStringLiteral("1001|O pedido já está vinculado ao romaneio %1.").arg(romaneio),
                           QStringLiteral("1002|O pedido já está vinculado ao romaneio %1.").arg(romaneio)}));
}

// ---- a process killed at a random moment of an import ----

const char* const VariavelBancoMorte = "ROT_VISILOG_INTERROMPIDA_BANCO";
// The answer also travels through the environment, since the parent builds it at run time.
const char* const VariavelRespostaMorte = "ROT_VISILOG_INTERROMPIDA_RESPOSTA";
const QString AplicacaoMorte = QStringLiteral("rot_visilog_interrompida");

// Run only as the child of the test below, which kills it.
TEST(ImportacaoVisilogInterrompida, DISABLED_Filho) {
    // The connection and the importer are set up before the start mark is printed, so what follows
    // the mark is the import itself.
    db::Database database;
    if (!abreBancoDoFilho(database, VariavelBancoMorte, AplicacaoMorte))
        GTEST_SKIP() << "runs only as the child of RandomKillsLeaveTheWholeImportOrNothing";
    ScriptedInteraction interacao;
    NoProgress progresso;
    ImportacaoVisilog importacao(database, progresso, QStringLiteral("2"));
    std::printf("%s\n", MarcaInicio);
    // Flushed at once, because a killed process never empties its output buffer and the mark would
    // be lost.
    std::fflush(stdout);
    // The result is not reported: the parent judges the outcome by the rows in the database, which
    // also works for a child that was killed.
    importacao.processaRetorno(qEnvironmentVariable(VariavelRespostaMorte), 1);
}

TEST_F(ImportacaoVisilogTest, RandomKillsLeaveTheWholeImportOrNothing) {
    // 6 routes of 20 orders.
    db.executeScript(QStringLiteral(
        "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao)"
        " SELECT g, 1, 1, 'L' FROM generate_series(10001, 10120) g;"));
    QStringList rotas;
    // Route r starts at order 10001 + r * 20. The last one, r = 5 and i = 19, gives 10120, exactly
    // the end of the range inserted above. Deliveries run from 1 to 20 within each route.
    for (int r = 0; r < 6; ++r) {
        QList<QPair<int, int>> pedidos;
        for (int i = 0; i < 20; ++i)
            pedidos.append({10001 + r * 20 + i, i + 1});
        rotas << rota(QStringLiteral("ABC-1234"), QStringLiteral("R%1").arg(r + 1), pedidos);
    }
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(VariavelBancoMorte), testDb->name());
    ambiente.insert(QString::fromLatin1(VariavelRespostaMorte), resposta(rotas));

    // The callback checks the tables and then clears them for the next round. Its argument tells
    // whether the child was killed or reached its end by itself.
    const Mortes mortes = mataAoAcaso(
        db, QStringLiteral("ImportacaoVisilogInterrompida.DISABLED_Filho"), AplicacaoMorte, ambiente,
        quantidadeMortes(), [this](bool morto) {
            // The number of loads decides which state to expect. With none, every table must be
            // empty; with any, all of the import must be there, so a count from 1 to 5 fails.
            const qlonglong romaneios = conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio"));
            if (romaneios == 0) {
                confereNadaGravado();
            } else {
                EXPECT_EQ(romaneios, 6);
                EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")), 1);
                // Six routes of 20 orders make 120 links, and the same number of orders must carry
                // a load.
                EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_pedido")),
                          120);
                EXPECT_EQ(conta(QStringLiteral(
                              "SELECT count(*) FROM norax_ven.pedido WHERE sequencial_romaneio IS NOT NULL")),
                          120);
                // All the orders are valid, so a complete import leaves no reasons.
                EXPECT_EQ(
                    conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_inconsis")), 0);
            }
            // A child that was not killed had time to finish, so an empty database is not accepted
            // from it.
            if (!morto) {
                EXPECT_EQ(romaneios, 6);
            }
            // Otherwise the next child would find its orders already linked, and the counts would
            // include the rows of this round.
            db.executeScript(
                QStringLiteral("DELETE FROM norax_ven.retorno_roteirizador_pedido;"
                               "UPDATE norax_ven.pedido SET sequencial_romaneio = NULL WHERE "
                               "sequencial_romaneio IS NOT NULL;"
                               "DELETE FROM norax_ven.romaneio; DELETE FROM norax_ven.retorno_roteirizador;"
                               "DELETE FROM norax_ven.retorno_roteirizador_inconsis;"));
        });
    // At least one child must really have been cut short, or the rounds would have shown nothing
    // about interruption.
    EXPECT_GT(mortes.interrompidas, 0);
}

} // namespace
