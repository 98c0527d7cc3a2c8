/*
 * Imports route return files into a PostgreSQL test database and checks the returned number, the
 * messages to the user, the listed inconsistencies and the stored rows. Small helpers write
 * fixed-width lines, the fixture puts them in a temporary file, and importa() runs one of the two
 * layouts with a new importer. A positive result is the stored import, 0 a file refused for
 * inconsistencies and -1 a failure; after the last two nothing may remain stored. Later tests
 * cover the toll expense, the number of statements sent and a process killed during the import.
 */
#include "contador_libpq.h"
#include "import/importacao_pathfind.h"
#include "import/importacao_pathfind_rotas_window.h"
#include "platform/grid/data_grid_widget.h"
#include "support/filhos_concorrentes.h"
#include "support/morte_aleatoria.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QString Sucesso = QStringLiteral("Arquivo importado com sucesso!");
const QString ComInconsistencias = QStringLiteral(
    "Os pedidos listados não foram importados, existe(m) inconsistência(s) nos dados! Favor verique.");
// Just the beginning of the message; the tests append the reason they expect.
const QString Falha = QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ");
const QString MesmoIdRoute = QStringLiteral("Atenção, todos os pedidos devem ter o mesmo idRoute.");
using Kind = UserInteraction::Kind;

QString dado(const QString& nome) {
    return QDir(QStringLiteral(ROT_TEST_DATA "/import")).filePath(nome);
}

// A fixed-width line: each text written from its 1-based position, blanks between.
QString linha(std::initializer_list<std::pair<int, QString>> campos) {
    QString texto;
    for (const auto& [posicao, valor] : campos) {
        // Fills with blanks up to the column before the field. With an empty text and position 8
        // this gives seven blanks, so the value starts at index 7.
        if (texto.size() < posicao - 1)
            texto += QString(posicao - 1 - texto.size(), u' ');
        // Overwrites exactly the length of the value and keeps what stands after it, so fields may
        // be given out of order. The line ends with its last written character; there is no
        // padding to a record length.
        texto = texto.left(posicao - 1) + valor + texto.mid(posicao - 1 + valor.size());
    }
    return texto;
}

// The last field starts at column 84 and is 7 wide, so the line has 83 + 7 = 90 characters, the
// length the import demands of a first line. rightJustified() does not cut, so a toll text longer
// than 7 would make the header too long.
QString cabecalho(const QString& placa, const QString& distancia = QStringLiteral("10"),
                  const QString& pedagio = QStringLiteral("0"),
                  const QString& entregas = QStringLiteral("1")) {
    return linha({{1, QStringLiteral("HEADER ")},
                  {8, placa},
                  {25, entregas.rightJustified(2)},
                  {76, distancia.rightJustified(8)},
                  {84, pedagio.rightJustified(7)}});
}

// Builds a detail line of the standard layout. Numbers are right-aligned in their columns: order
// 1001 fills 44 to 58 with eleven blanks and then its four digits in 55 to 58. The coordinates are
// texts so that tests can pass invalid ones.
QString detalhe(const QString& placa, int sequencia, int cliente, int pedido,
                const QString& latitude = QStringLiteral("-23.5"),
                const QString& longitude = QStringLiteral("-46.6")) {
    return linha({{8, placa},
                  {17, QString::number(sequencia).rightJustified(3, u'0')},
                  {20, QString::number(cliente).rightJustified(15)},
                  {44, QString::number(pedido).rightJustified(15)},
                  {62, latitude.rightJustified(10)},
                  {73, longitude.rightJustified(10)}});
}

// Builds a detail line of the monitoring layout, where the fields sit at other columns and the
// route's code, id and point of interest are added. The route code, the plate ABC-1234 and client
// 101 are fixed; a test that needs others must use a file or write its own line.
QString detalheMonitorado(const QString& rotaId, int sequencia, int pedido,
                          const QString& poi = QStringLiteral("POI"),
                          const QString& latitude = QStringLiteral("-23.5"),
                          const QString& longitude = QStringLiteral("-46.6")) {
    return linha({{1, QStringLiteral("PF0000001")},
                  {10, rotaId},
                  {35, QStringLiteral("ABC-1234")},
                  {44, QString::number(sequencia).rightJustified(3, u'0')},
                  {47, QString::number(101).rightJustified(15)},
                  {71, QString::number(pedido).rightJustified(15)},
                  {87, poi},
                  {105, latitude},
                  {116, longitude}});
}

class ImportacaoPathFindTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(pasta.isValid());
        // The rows the tests count on: vehicles 10 and 11 can be found by plate and 12 is
        // inactive. Orders 1001 to 1010 belong to company 1 and client 101, except 1003, which has
        // client 102 and delivery place 501. Order 2001 belongs to company 2. Updating coordinates
        // is switched off. Supplier 44 is tied to the company by the same tax number through the
        // entity row, and of the two expense types just the second needs approval.
        db.executeScript(QStringLiteral(
            "INSERT INTO norax_fro.proprietario (codigo_proprietario, descricao) VALUES (5, 'Frota');"
            "INSERT INTO norax_fro.equipamento (codigo_equipamento, numero_placa, codigo_proprietario)"
            " VALUES (10, 'ABC-1234', 5), (11, 'XYZ9876', NULL);"
            "INSERT INTO norax_fro.equipamento (codigo_equipamento, numero_placa, ativo_inativo)"
            " VALUES (12, 'OLD-0001', 'I');"
            "INSERT INTO norax_fin.cliente (codigo_cliente, razao_social, latitude, longitude)"
            " VALUES (101, 'Cliente 101', 1, 1), (102, 'Cliente 102', 2, 2);"
            "INSERT INTO norax_fin.local_entrega (sequencial_local_entrega, codigo_cliente, latitude, "
            "longitude)"
            " VALUES (501, 102, 5, 5);"
            "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao,"
            "                              rota_monitoramento_id, rota_monitoramento_codigo, "
            "rota_monitoramento_poi)"
            " SELECT g, 1, 101, 'L', 'R' || g, 'C' || g, 'P' || g FROM generate_series(1001, 1010) g;"
            "UPDATE norax_ven.pedido SET codigo_cliente = 102, sequencial_local_entrega = 501"
            " WHERE sequencial_pedido = 1003;"
            "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao)"
            " VALUES (2001, 2, 101, 'L');"
            "INSERT INTO norax_ven.parametros (codigo_empresa, frete_padrao, atualizar_coordenadas_cliente,"
            "                                  id_categoria_viagem) VALUES (1, '3', 0, 7);"
            "INSERT INTO norax_fis.empresa (codigo_empresa, razao_social, cgc)"
            " VALUES (1, 'Empresa', '12.345.678/0001-95');"
            "INSERT INTO norax_ven.entidade (id_entidade, cpf_cnpj) VALUES (1, '12.345.678/0001-95');"
            "INSERT INTO norax_mat.fornecedor (codigo_fornecedor, id_entidade) VALUES (44, 1);"
            "INSERT INTO norax_fro.tipo_despesa (sequencial_tipo_despesa, id_grupo_despesa, "
            "necessita_aprovacao)"
            " VALUES (1, 9, 0), (2, 8, 1);"));
    }

    // Writes Latin-1 text with CR LF after each line; an empty list gives an empty file. The QFile
    // closes when the function returns, so the content is on disk before the import opens the
    // path.
    QString arquivo(const QString& nome, const QStringList& linhas) {
        const QString caminho = pasta.filePath(nome);
        QFile file(caminho);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString& l : linhas)
            file.write(l.toLatin1() + "\r\n");
        return caminho;
    }
    // A new importer for each call makes the counter and the list start empty, and it stays in the
    // fixture so that the test can inspect them afterwards. The default toll type 0 means that no
    // toll expense is posted. The company is 1 in both layouts.
    double importa(const QString& caminho, bool monitoramento = false, const QVariant& tipoPedagio = 0) {
        importador = std::make_unique<ImportacaoPathFind>(db, progresso, QStringLiteral("3"));
        importador->idTipoDespesaPedagio = tipoPedagio;
        return monitoramento ? importador->processaRetorno14_6(caminho, 1)
                             : importador->processaRetorno(caminho, 1);
    }
    qlonglong conta(const QString& sql, const db::Params& params = {}) {
        return escalar(db, sql, params).toLongLong();
    }
    double romaneioDoPedido(double pedido) {
        return escalar(db,
                       QStringLiteral(
                           "SELECT sequencial_romaneio FROM norax_ven.pedido WHERE sequencial_pedido = :p"),
                       {{QStringLiteral("p"), pedido}})
            .toDouble();
    }
    QString texto(const QString& sql, const db::Params& params = {}) {
        return escalar(db, sql, params).toString();
    }
    // Counts the rows an import would add and checks that the orders are still unlinked and the
    // clients keep the latitudes 1 and 2 from SetUp. It therefore fails after a successful import
    // unless the test has cleaned up first.
    void confereNadaGravado() {
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_pedido")), 0);
        EXPECT_EQ(conta(QStringLiteral(
                      "SELECT count(*) FROM norax_ven.pedido WHERE sequencial_romaneio IS NOT NULL")),
                  0);
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_fro.lancamento_despesa")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_fro.item_lancamento_despesa")), 0);
        EXPECT_EQ(texto(QStringLiteral("SELECT string_agg(latitude::text, ',' ORDER BY codigo_cliente)"
                                       "  FROM norax_fin.cliente")),
                  QStringLiteral("1,2"));
    }
    // Gives the listed inconsistencies as "order|plate|reason", in list order. Order 0 marks an
    // entry that concerns the whole route and no single order.
    QStringList motivos() const {
        QStringList textos;
        // Plate and reason go in through one arg() call, so a percent sign in the plate is not
        // taken for a place marker.
        for (const Inconsistencia& l : importador->inconsistencias())
            textos
                << QStringLiteral("%1|%2|%3").arg(l.sequencialPedido).arg(l.placa, l.descricaoInconsistencia);
        return textos;
    }

    QTemporaryDir pasta;
    ScriptedInteraction interacao;
    NoProgress progresso;
    // Declared after progresso, which is passed to its constructor, and so destroyed before it.
    std::unique_ptr<ImportacaoPathFind> importador;
};

TEST(LinhaPathFind, ReadsTheFieldsOfEachLayoutAtTheirPositions) {
    // The plate runs straight into the route name here, so its end is known from the column and
    // not from a blank.
    const CabecalhoPathFind c = leCabecalhoPathFind(QStringLiteral(
        "HEADER ABC-1234ROTA 01  03CD SAO PAULO - ZONA OESTE                          125.50  37.80"));
    EXPECT_EQ(c.placa, QStringLiteral("ABC-1234"));
    EXPECT_EQ(c.quantidadeEntregas, 3);
    EXPECT_DOUBLE_EQ(c.distancia, 125.5);
    EXPECT_DOUBLE_EQ(c.valorPedagio, 37.8);

    const DetalhePathFind p = leDetalhePathFind(
        QStringLiteral("PED    XYZ9876  001            102                    1004   -23.496110 -46.624722"),
        LayoutDetalhePathFind::Padrao);
    EXPECT_EQ(p.placa, QStringLiteral("XYZ9876"));
    EXPECT_EQ(p.sequencia, 1);
    EXPECT_EQ(p.codigoCliente, 102);
    EXPECT_EQ(p.pedido, 1004);
    // Coordinates stay text, which keeps the digits as written, trailing zero included.
    EXPECT_EQ(p.latitude, QStringLiteral("-23.496110"));
    EXPECT_EQ(p.longitude, QStringLiteral("-46.624722"));

    // The code, the id and the plate follow each other without blanks: 9 characters, then 25, then
    // the plate from column 35. Splitting the line at blanks would join them.
    const DetalhePathFind m = leDetalhePathFind(
        QStringLiteral(
            "PF00000776571a2b3c4d5e6f7a8b9c0d1eABC-1234 002            101                    1001 "
            "POI-CLIENTE-101   -23.550520 -46.633308"),
        LayoutDetalhePathFind::Monitoramento);
    EXPECT_EQ(m.rotaCodigo, QStringLiteral("PF0000077"));
    EXPECT_EQ(m.rotaId, QStringLiteral("6571a2b3c4d5e6f7a8b9c0d1e"));
    EXPECT_EQ(m.placa, QStringLiteral("ABC-1234"));
    EXPECT_EQ(m.sequencia, 2);
    EXPECT_EQ(m.codigoCliente, 101);
    EXPECT_EQ(m.pedido, 1001);
    EXPECT_EQ(m.rotaPoi, QStringLiteral("POI-CLIENTE-101"));
    EXPECT_EQ(m.latitude, QStringLiteral("-23.550520"));
    EXPECT_EQ(m.longitude, QStringLiteral("-46.633308"));

    // Kinds, in their order: a header that also says POLY is both.
    EXPECT_TRUE(ehCabecalhoPathFind(QStringLiteral("HEADER X")));
    // These cases fit a label read from the first seven columns with blanks trimmed: one leading
    // blank still leaves HEADER, while an X in the seventh column spoils it.
    EXPECT_TRUE(ehCabecalhoPathFind(QStringLiteral(" HEADER")));
    EXPECT_FALSE(ehCabecalhoPathFind(QStringLiteral("HEADERX")));
    EXPECT_TRUE(ehPolylinePathFind(QStringLiteral("xxPOLYxx")));
    // Twelve blanks put POLY in columns 13 to 16, the last place where it counts. One blank more
    // moves it to 14 to 17, and the line is no polyline.
    EXPECT_TRUE(ehPolylinePathFind(QStringLiteral("            POLYxxxxx")));
    EXPECT_FALSE(ehPolylinePathFind(QStringLiteral("             POLYxxxx")));
    EXPECT_FALSE(ehPolylinePathFind(QStringLiteral("poly")));
}

// Every record of the standard layout from a file written by hand: two routes, a toll and a polyline
// on each, a polyline before the route's details and one after.
TEST_F(ImportacaoPathFindTest, StandardLayoutStoresLoadsTollsPolylinesAndLinks) {
    const double id = importa(dado(QStringLiteral("retorno_pathfind_padrao.txt")));
    ASSERT_GT(id, 0) << interacao.texts().join(u'\n').toStdString();
    EXPECT_EQ(interacao.texts(), QStringList{Sucesso});
    EXPECT_TRUE(importador->inconsistencias().isEmpty());

    // The file has two routes: 1002, 1003 and 1001 share the first load and 1004 is alone on the
    // second.
    const double a = romaneioDoPedido(1002), b = romaneioDoPedido(1004);
    EXPECT_EQ(romaneioDoPedido(1003), a);
    EXPECT_EQ(romaneioDoPedido(1001), a);
    EXPECT_NE(a, b);
    const QString romaneios = QStringLiteral(
        "SELECT string_agg(concat_ws('|', codigo_empresa, tipo_transporte, frete, codigo_modalidade_frete, "
        "km_final,"
        "                            valor_pedagio, codigo_veiculo, polyline_roteirizador, liberado),"
        "                  ';' ORDER BY sequencial_romaneio) FROM norax_ven.romaneio");
    EXPECT_EQ(texto(romaneios), QStringLiteral("1|PR|E|3|125.500|37.80|10|_p~iF~ps|U_ulLnnqC_mqNvxq`@|1;"
                                               "1|PR|E|3|42.000|0.00|11|a~l~Fjk~uOwHJy@P|1"));
    // The position restarts at 1 for each route and follows the lines of the file, so 1002 is
    // first and 1001 third. The one arg() call fills the four %1 markers with the same import id.
    EXPECT_EQ(
        texto(QStringLiteral(
            "SELECT string_agg(concat_ws('|', id_retorno_roteirizador, placa, ordem_carregamento,"
            " sequencial_pedido), ';' ORDER BY id_retorno_roteirizador_pedido)"
            " FROM norax_ven.retorno_roteirizador_pedido")),
        QStringLiteral("%1|ABC-1234|1|1002;%1|ABC-1234|2|1003;%1|ABC-1234|3|1001;%1|XYZ9876|1|1004").arg(id));
    // Loading order untouched; the delivery order is the host's adjustment; monitoring route untouched.
    EXPECT_EQ(texto(QStringLiteral("SELECT string_agg(concat_ws('|', sequencial_pedido,"
                                   " coalesce(ordem_carregamento::text, '-'), ordem_entrega, "
                                   "rota_monitoramento_id, rota_monitoramento_codigo,"
                                   " rota_monitoramento_poi, usuario_inclusao_romaneio,"
                                   " data_inclusao_romaneio IS NOT NULL), ';' ORDER BY sequencial_pedido)"
                                   " FROM norax_ven.pedido WHERE sequencial_romaneio IS NOT NULL")),
              QStringLiteral("1001|-|3|R1001|C1001|P1001|postgres|t;1002|-|1|R1002|C1002|P1002|postgres|t;"
                             "1003|-|2|R1003|C1003|P1003|postgres|t;1004|-|1|R1004|C1004|P1004|postgres|t"));
    // The stored file must equal the original byte for byte, line ends included, so it is compared
    // as raw bytes and not as text.
    QFile bytes(dado(QStringLiteral("retorno_pathfind_padrao.txt")));
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    EXPECT_EQ(escalar(db, QStringLiteral("SELECT arquivo FROM norax_ven.retorno_roteirizador")).toByteArray(),
              bytes.readAll());
    EXPECT_EQ(texto(QStringLiteral("SELECT nome_arquivo FROM norax_ven.retorno_roteirizador")),
              QStringLiteral("retorno_pathfind_padrao.txt"));
    // No toll expense type: nothing posted; the company does not update coordinates.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_fro.lancamento_despesa")), 0);
    EXPECT_EQ(texto(QStringLiteral("SELECT string_agg(latitude::text, ',' ORDER BY codigo_cliente)"
                                   " FROM norax_fin.cliente")),
              QStringLiteral("1,2"));
}

TEST_F(ImportacaoPathFindTest, MonitoringLayoutCarriesTheRouteOfTheFirstLineOntoTheOrders) {
    const double id = importa(dado(QStringLiteral("retorno_pathfind_monitoramento.txt")), true);
    ASSERT_GT(id, 0) << interacao.texts().join(u'\n').toStdString();
    EXPECT_EQ(
        texto(QStringLiteral("SELECT string_agg(concat_ws('|', sequencial_pedido, rota_monitoramento_id,"
                             " rota_monitoramento_codigo, rota_monitoramento_poi), ';'"
                             " ORDER BY sequencial_pedido) FROM norax_ven.pedido"
                             " WHERE sequencial_romaneio IS NOT NULL")),
        QStringLiteral("1001|6571a2b3c4d5e6f7a8b9c0d1e|PF0000077|POI-CLIENTE-101;"
                       "1002|6571a2b3c4d5e6f7a8b9c0d1e|PF0000077|POI-CLIENTE-102"));
    // The header's plate ABC 1234 finds ABC-1234; the link rows keep the detail's plate.
    EXPECT_EQ(texto(QStringLiteral("SELECT concat_ws('|', codigo_veiculo, km_final, valor_pedagio,"
                                   " polyline_roteirizador) FROM norax_ven.romaneio")),
              QStringLiteral("10|88.000|12.40|mno~Fjk~uOwHJy@P"));
    // Each entry is the plate followed directly by the position: ABC-12342 is ABC-1234 at stop 2.
    // Order 1001 is therefore the second stop and 1002 the first.
    EXPECT_EQ(
        texto(QStringLiteral("SELECT string_agg(placa || ordem_carregamento, ',' ORDER BY sequencial_pedido)"
                             " FROM norax_ven.retorno_roteirizador_pedido")),
        QStringLiteral("ABC-12342,ABC-12341"));
}

TEST_F(ImportacaoPathFindTest, MonitoringLayoutRefusesOrdersOfAnotherRouteId) {
    // The place of the foreign id decides the outcome: in the middle of the file it ends with 0
    // and the general message, on the last line with -1 and the message about the id. A, B, A
    // counts one inconsistency, which fits a comparison with the first line's id; comparing
    // neighbours would count two.
    const struct {
        QStringList ids;
        double resultado;
        QString mensagem;
    } casos[] = {
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}, 0, ComInconsistencias},
        {{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B")}, -1, MesmoIdRoute},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ids.join(u',').toStdString());
        // The messages pile up in the fixture over the imports, so they are cleared before each
        // case.
        interacao.messages.clear();
        QStringList linhas{cabecalho(QStringLiteral("ABC-1234"))};
        for (int i = 0; i < caso.ids.size(); ++i)
            linhas << detalheMonitorado(caso.ids[i], i + 1, 1001 + i);
        EXPECT_EQ(importa(arquivo(QStringLiteral("ids.txt"), linhas), true), caso.resultado);
        EXPECT_EQ(interacao.texts(Kind::Error), QStringList{caso.mensagem});
        EXPECT_EQ(importador->ContadorInconsistencias(), 1);
        EXPECT_TRUE(importador->inconsistencias().isEmpty()); // the route id is counted, not listed
        confereNadaGravado();
    }
}

TEST_F(ImportacaoPathFindTest, AFirstLineThatIsNotANinetyCharacterHeaderIsRefused) {
    const QString tamanho =
        QStringLiteral("Não foi possível importar o arquivo!\nO arquivo selecionado não é válido. "
                       "Cabeçalho com tamanho diferente de 90");
    const QString naoHeader =
        QStringLiteral("Não foi possível importar o arquivo!\nO arquivo selecionado não é um "
                       "arquivo de retorno. Cabeçalho não inicia como HEADER");
    const QString bom = cabecalho(QStringLiteral("ABC-1234"));
    // The cases below cut or lengthen this line by one character, so they mean something only if
    // it starts at exactly 90.
    ASSERT_EQ(bom.size(), 90);
    // The length is tested before the label. A detail line has 82 characters and is padded to 90
    // here to get as far as the label check, and an empty file is reported as a wrong length.
    // HEADERX replaces the first seven characters, which keeps the length at 90.
    const struct {
        QStringList linhas;
        QString mensagem;
    } casos[] = {
        {{bom.left(89), detalhe(QStringLiteral("ABC-1234"), 1, 101, 1001)}, tamanho},
        {{bom + u' ', detalhe(QStringLiteral("ABC-1234"), 1, 101, 1001)}, tamanho},
        {{}, tamanho},
        {{detalhe(QStringLiteral("ABC-1234"), 1, 101, 1001).leftJustified(90)}, naoHeader},
        {{QStringLiteral("HEADERX") + bom.mid(7)}, naoHeader},
    };
    for (const auto& caso : casos) {
        // value(0) gives an empty string for the case without lines, where first() would be
        // invalid.
        SCOPED_TRACE(caso.linhas.value(0).toStdString());
        interacao.messages.clear();
        EXPECT_EQ(importa(arquivo(QStringLiteral("cabecalho.txt"), caso.linhas)), -1);
        // A refusal shows two messages: the reason as information, then the general failure text
        // with the abort.
        EXPECT_EQ(interacao.texts(),
                  (QStringList{caso.mensagem, Falha + QStringLiteral("Operation aborted")}));
        EXPECT_EQ(interacao.texts(Kind::Information), QStringList{caso.mensagem});
        confereNadaGravado();
    }
    // A refusal must not leave a transaction open on the connection.
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(ImportacaoPathFindTest, AFieldThatIsNotANumberFailsTheWholeFile) {
    const QString bom = cabecalho(QStringLiteral("ABC-1234"));
    // The bad line is the third, after a valid header and a valid detail, so the line number
    // counts from 1 and includes the header. replace(50, 4) puts PEDX in columns 51 to 54, right
    // before the digits of 1002, and the order field reads PEDX1002. left(40) ends the line before
    // the order field at column 44, which then reads as empty. A blank line is not skipped either:
    // it fails as an empty number.
    const struct {
        QString linha;
        QString erro;
    } casos[] = {
        {cabecalho(QStringLiteral("XYZ9876"), QStringLiteral("12,5")),
         QStringLiteral("Linha 3: \"12,5\" não é um número válido.")},
        {cabecalho(QStringLiteral("XYZ9876"), QStringLiteral("10"), QStringLiteral("R$ 3")),
         QStringLiteral("Linha 3: \"R$ 3\" não é um número válido.")},
        {detalhe(QStringLiteral("ABC-1234"), 2, 101, 1002).replace(50, 4, QStringLiteral("PEDX")),
         QStringLiteral("Linha 3: \"PEDX1002\" não é um número válido.")},
        {detalhe(QStringLiteral("ABC-1234"), 2, 101, 1002).left(40),
         QStringLiteral("Linha 3: \"\" não é um número válido.")},
        {QString(), QStringLiteral("Linha 3: \"\" não é um número válido.")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha.toStdString());
        interacao.messages.clear();
        EXPECT_EQ(importa(arquivo(QStringLiteral("ruim.txt"),
                                  {bom, detalhe(QStringLiteral("ABC-1234"), 1, 101, 1001), caso.linha})),
                  -1);
        EXPECT_EQ(interacao.texts(), QStringList{Falha + caso.erro});
        confereNadaGravado();
    }
}

TEST_F(ImportacaoPathFindTest, AFileThatCannotBeOpenedIsAFailureTold) {
    EXPECT_EQ(importa(pasta.filePath(QStringLiteral("nao_existe.txt"))), -1);
    ASSERT_EQ(interacao.texts(Kind::Error).size(), 1);
    // The rest of the message depends on the operating system, so just its beginning is compared.
    EXPECT_TRUE(
        interacao.texts(Kind::Error).first().startsWith(Falha + QStringLiteral("Não foi possível abrir")));
    confereNadaGravado();
}

TEST_F(ImportacaoPathFindTest, PlatesAreComparedWithTheHyphenAsABlank) {
    // ABC1234 is not ABC-1234 for PathFind: every order of the route counts.
    EXPECT_EQ(
        importa(arquivo(QStringLiteral("placa.txt"), {cabecalho(QStringLiteral("ABC1234")),
                                                      detalhe(QStringLiteral("ABC1234"), 1, 101, 1001),
                                                      detalhe(QStringLiteral("ABC1234"), 2, 101, 1002)})),
        0);
    EXPECT_EQ(interacao.texts(), QStringList{ComInconsistencias});
    // The counter grows by one for each of the two orders, while the list names the vehicle once,
    // under order 0. Counter and list size are different things and need not agree.
    EXPECT_EQ(importador->ContadorInconsistencias(), 2);
    EXPECT_EQ(motivos(), QStringList{QStringLiteral("0|ABC1234|Veículo não cadastrado.")});
    confereNadaGravado();
}

TEST_F(ImportacaoPathFindTest, AnUnknownVehicleWithoutOrdersStillImports) {
    // OLD-0001 is in the vehicle table but inactive, and so is treated as unknown. The file has no
    // detail line, so the entry in the list does not stop the import and the load is stored with
    // no vehicle.
    const double id = importa(arquivo(QStringLiteral("sem.txt"), {cabecalho(QStringLiteral("OLD-0001"))}));
    ASSERT_GT(id, 0);
    EXPECT_EQ(interacao.texts(), QStringList{Sucesso});
    EXPECT_EQ(motivos(), QStringList{QStringLiteral("0|OLD-0001|Veículo não cadastrado.")});
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio WHERE codigo_veiculo IS NULL")),
              1);
}

TEST_F(ImportacaoPathFindTest, RefusedOrdersAreListedWithTheHeadersPlateAndNothingIsStored) {
    db.executeScript(
        QStringLiteral("UPDATE norax_ven.pedido SET situacao = 'C' WHERE sequencial_pedido = 1002"));
    EXPECT_EQ(
        importa(arquivo(QStringLiteral("motivos.txt"),
                        {cabecalho(QStringLiteral("ABC 1234"), QStringLiteral("10"), QStringLiteral("0")),
                         detalhe(QStringLiteral("QQQ0000"), 1, 101, 1001),
                         detalhe(QStringLiteral("QQQ0000"), 2, 101, 1002),
                         detalhe(QStringLiteral("QQQ0000"), 3, 101, 2001),
                         detalhe(QStringLiteral("QQQ0000"), 4, 101, 1001)})),
        0);
    // Order 1001 stands in the file twice. Its first line is accepted; the second is refused
    // because the order is already on the load this same import is building. That load is gone by
    // now, so its number is taken from the first listed entry. The plate is the header's ABC 1234
    // and not the QQQ0000 of the detail lines.
    EXPECT_EQ(motivos(),
              (QStringList{QStringLiteral("1002|ABC 1234|O pedido está cancelado ou reprovado."),
                           QStringLiteral("2001|ABC 1234|O pedido não é da empresa selecionada."),
                           QStringLiteral("1001|ABC 1234|O pedido já está vinculado ao romaneio %1.")
                               .arg(importador->inconsistencias().value(0).sequencialRomaneio)}));
    confereNadaGravado();
}

// The checks let an order on load 0 or on a load that no longer exists through; the update links it.
// "POLY" in a stop's point of interest is no polyline: only the line's label (1-16) says so.
TEST_F(ImportacaoPathFindTest, APointNamedPolySomethingIsAStopAndTheRealPolylineIsKept) {
    // The label POLYLINE ABC-123 fills columns 1 to 16 and the polyline starts at 17, so ab~cdPOLY
    // is kept whole, with its own POLY. The points of interest start at column 87, far outside the
    // label.
    const double id =
        importa(arquivo(QStringLiteral("poly.txt"),
                        {cabecalho(QStringLiteral("ABC-1234"), QStringLiteral("10"), QStringLiteral("0"),
                                   QStringLiteral("2")),
                         QStringLiteral("POLYLINE ABC-123ab~cdPOLY"),
                         detalheMonitorado(QStringLiteral("R77"), 1, 1001, QStringLiteral("POLYCLINICA")),
                         detalheMonitorado(QStringLiteral("R77"), 2, 1002, QStringLiteral("XPOLYX"))}),
                true);
    ASSERT_GT(id, 0) << interacao.texts().join(u'\n').toStdString();
    EXPECT_EQ(interacao.texts(), QStringList{Sucesso});
    EXPECT_EQ(texto(QStringLiteral("SELECT polyline_roteirizador FROM norax_ven.romaneio")),
              QStringLiteral("ab~cdPOLY"));
    EXPECT_EQ(texto(QStringLiteral("SELECT string_agg(sequencial_pedido || '|' || rota_monitoramento_poi, ';'"
                                   " ORDER BY sequencial_pedido) FROM norax_ven.pedido"
                                   " WHERE sequencial_romaneio IS NOT NULL")),
              QStringLiteral("1001|POLYCLINICA;1002|XPOLYX"));
}

// A coordinate that is not a place on Earth refuses the file before anything is stored.
TEST_F(ImportacaoPathFindTest, ACoordinateThatIsNotANumberInRangeRefusesTheLine) {
    // With the update switched on, an accepted coordinate would be written to the client, so a
    // refusal has something to prevent.
    db.executeScript(QStringLiteral("UPDATE norax_ven.parametros SET atualizar_coordenadas_cliente = 1"));
    // The bounds belong to the range: 90 and -180 are imported, -90.5 and 180.01 are not. NaN and
    // Infinity would pass a plain conversion to a number, and -1e400 is too large for a double. A
    // decimal comma is no number here.
    const struct {
        bool monitoramento;
        QString latitude, longitude, erro; // empty erro: imported
    } casos[] = {
        {false, QStringLiteral("NaN"), QStringLiteral("-46.6"),
         QStringLiteral("Latitude \"NaN\" não é um número entre -90 e 90.")},
        {false, QStringLiteral("-23.5"), QStringLiteral("Infinity"),
         QStringLiteral("Longitude \"Infinity\" não é um número entre -180 e 180.")},
        {false, QStringLiteral("-90.5"), QStringLiteral("-46.6"),
         QStringLiteral("Latitude \"-90.5\" não é um número entre -90 e 90.")},
        {false, QStringLiteral("-23.5"), QStringLiteral("180.01"),
         QStringLiteral("Longitude \"180.01\" não é um número entre -180 e 180.")},
        {false, QStringLiteral("-23,5"), QStringLiteral("-46.6"),
         QStringLiteral("Latitude \"-23,5\" não é um número entre -90 e 90.")},
        {true, QStringLiteral("nan"), QStringLiteral("-46.6"),
         QStringLiteral("Latitude \"nan\" não é um número entre -90 e 90.")},
        {true, QStringLiteral("-23.5"), QStringLiteral("-1e400"),
         QStringLiteral("Longitude \"-1e400\" não é um número entre -180 e 180.")},
        {false, QStringLiteral("90"), QStringLiteral("-180"), {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE((caso.latitude + u'/' + caso.longitude).toStdString());
        interacao.messages.clear();
        const QString linha =
            caso.monitoramento
                ? detalheMonitorado(QStringLiteral("R1"), 2, 1002, QStringLiteral("POI"), caso.latitude,
                                    caso.longitude)
                : detalhe(QStringLiteral("ABC-1234"), 2, 101, 1002, caso.latitude, caso.longitude);
        // A valid detail comes first, so the line under test is the third one and the error must
        // say so.
        const QString primeira = caso.monitoramento ? detalheMonitorado(QStringLiteral("R1"), 1, 1001)
                                                    : detalhe(QStringLiteral("ABC-1234"), 1, 101, 1001);
        const double id = importa(arquivo(QStringLiteral("coordenadas.txt"),
                                          {cabecalho(QStringLiteral("ABC-1234"), QStringLiteral("10"),
                                                     QStringLiteral("0"), QStringLiteral("2")),
                                           primeira, linha}),
                                  caso.monitoramento);
        // The case that imports has to be the last in the table: it links orders and changes
        // client 101, after which confereNadaGravado() would fail for the following ones.
        if (caso.erro.isEmpty()) {
            ASSERT_GT(id, 0) << interacao.texts().join(u'\n').toStdString();
            // Both lines belong to client 101, and the second, with 90 and -180, replaces the
            // coordinates of the first.
            EXPECT_EQ(texto(QStringLiteral("SELECT latitude || '/' || longitude FROM norax_fin.cliente"
                                           " WHERE codigo_cliente = 101")),
                      QStringLiteral("90/-180"));
            continue;
        }
        EXPECT_EQ(id, -1);
        EXPECT_EQ(interacao.texts(), QStringList{Falha + QStringLiteral("Linha 3: ") + caso.erro});
        confereNadaGravado();
    }
}

TEST_F(ImportacaoPathFindTest, AnOrderOnLoadZeroOrOnALoadThatNoLongerExistsIsLinked) {
    // Order 1001 gets load 0 and 1002 gets a number that no load has. A check for a mere non-null
    // value would refuse both as already linked.
    db.executeScript(QStringLiteral(
        "UPDATE norax_ven.pedido SET sequencial_romaneio = 0 WHERE sequencial_pedido = 1001;"
        "UPDATE norax_ven.pedido SET sequencial_romaneio = 999999 WHERE sequencial_pedido = 1002;"));
    const double id = importa(
        arquivo(QStringLiteral("orfaos.txt"), {cabecalho(QStringLiteral("ABC-1234"), QStringLiteral("10"),
                                                         QStringLiteral("0"), QStringLiteral("2")),
                                               detalhe(QStringLiteral("ABC-1234"), 1, 101, 1001),
                                               detalhe(QStringLiteral("ABC-1234"), 2, 101, 1002)}));
    ASSERT_GT(id, 0) << motivos().join(u'\n').toStdString();
    EXPECT_EQ(interacao.texts(), QStringList{Sucesso});
    // The import creates the single load in the table, so the query needs no condition.
    const double novo = conta(QStringLiteral("SELECT sequencial_romaneio FROM norax_ven.romaneio"));
    EXPECT_EQ(romaneioDoPedido(1001), novo);
    EXPECT_EQ(romaneioDoPedido(1002), novo);
}

TEST_F(ImportacaoPathFindTest, CoordinatesGoToTheDeliveryPlaceOrElseToTheClient) {
    // The setting is off in SetUp, so without this the import would leave the coordinates alone.
    db.executeScript(QStringLiteral("UPDATE norax_ven.parametros SET atualizar_coordenadas_cliente = 1"));
    // 1003 has delivery place 501 (of client 102); 1001 has none: its line's client 102 changes.
    ASSERT_GT(importa(arquivo(QStringLiteral("coordenadas.txt"),
                              {cabecalho(QStringLiteral("ABC-1234")),
                               detalhe(QStringLiteral("ABC-1234"), 1, 101, 1003, QStringLiteral("-23.25"),
                                       QStringLiteral("-46.5")),
                               detalhe(QStringLiteral("ABC-1234"), 2, 102, 1001, QStringLiteral("-22.75"),
                                       QStringLiteral("-47.125"))})),
              0)
        << interacao.texts().join(u'\n').toStdString();
    EXPECT_EQ(texto(QStringLiteral("SELECT latitude || '/' || longitude FROM norax_fin.local_entrega")),
              QStringLiteral("-23.25/-46.5"));
    // The line of order 1003 names client 101, who still has 1/1 because the delivery place took
    // the coordinates. Client 102 gets those of the second line, although order 1001 is stored
    // under client 101.
    EXPECT_EQ(
        texto(QStringLiteral("SELECT string_agg(latitude || '/' || longitude, ',' ORDER BY codigo_cliente)"
                             " FROM norax_fin.cliente")),
        QStringLiteral("1/1,-22.75/-47.125"));
}

TEST_F(ImportacaoPathFindTest, TheWindowListsTheRefusedOrdersCutToTwoHundredFiftyCharacters) {
    TF_ImportacaoPathFindRotas janela(db, progresso, QStringLiteral("3"));
    janela.idTipoDespesaPedagio = 1;
    // Without a travel category the toll is refused too, so one file gives two entries: one for
    // the route's expense under order 0 and one for order 2001 of the other company.
    db.executeScript(QStringLiteral("UPDATE norax_ven.parametros SET id_categoria_viagem = NULL"));
    EXPECT_EQ(janela.processaRetorno(
                  arquivo(QStringLiteral("janela.txt"),
                          {cabecalho(QStringLiteral("ABC-1234"), QStringLiteral("10"), QStringLiteral("5")),
                           detalhe(QStringLiteral("ABC-1234"), 1, 101, 2001)}),
                  1),
              0);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Importação Pathfind Inconsistências"));
    const QAbstractItemModel* modelo = janela.cxGridInconsistencias->model();
    ASSERT_EQ(modelo->rowCount(), 2);
    QStringList linhas;
    for (int r = 0; r < modelo->rowCount(); ++r)
        linhas << modelo->index(r, 0).data().toString() + u'|' + modelo->index(r, 1).data().toString() +
                      u'|' + modelo->index(r, 2).data().toString();
    // The order of the two rows is not part of the check, so the texts are sorted; the one
    // starting with 0 comes before 2001.
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("0|ABC-1234|Não foi configurado a Categoria de Viagem no "
                                                  "Parametros de Vendas."),
                                   QStringLiteral("2001|ABC-1234|O pedido não é da empresa selecionada.")}));
}

// ---- the toll posted as a fleet expense ----

TEST_F(ImportacaoPathFindTest, TheTollIsPostedAsATripExpenseWithItsItem) {
    // The day is taken from the database, whose date format the comparison below also uses.
    const QString dia = texto(QStringLiteral("SELECT date_trunc('day', localtimestamp)::timestamp(0)::text"));
    const double id = importa(dado(QStringLiteral("retorno_pathfind_padrao.txt")), false, 1);
    ASSERT_GT(id, 0) << interacao.texts().join(u'\n').toStdString();
    const double romaneio = romaneioDoPedido(1002);
    // Only the first route has a toll (the second's is 0.00).
    EXPECT_EQ(
        texto(QStringLiteral("SELECT string_agg(concat_ws('|', codigo_equipamento, codigo_proprietario,"
                             " data_viagem, data_final_viagem, quantidade_entrega, km_inicial, km_final,"
                             " sequencial_romaneio, id_categoria_viagem), ';')"
                             " FROM norax_fro.lancamento_despesa")),
        QStringLiteral("10|5|%1|%1|3|0.000|125.500|%2|7").arg(dia).arg(romaneio));
    // Each table has a single row here, so the join without a condition gives one line, and the
    // leading t shows that the item points to that header. Type 1 needs no approval and its item
    // is stored with A; group 9 comes from the type and supplier 44 from the company's tax number.
    EXPECT_EQ(texto(QStringLiteral(
                  "SELECT string_agg(concat_ws('|', i.sequencial_controle = d.sequencial_controle,"
                  " i.sequencial_tipo_despesa, i.data_ocorrencia, i.valor_despesa, i.id_grupo_despesa,"
                  " i.origem, i.codigo_fornecedor, i.situacao_aprovacao, i.usuario_criacao,"
                  " i.data_criacao > localtimestamp - interval '1 hour'), ';')"
                  " FROM norax_fro.item_lancamento_despesa i, norax_fro.lancamento_despesa d")),
              QStringLiteral("t|1|%1|37.80|9|A|44|A|postgres|t").arg(dia));
}

TEST_F(ImportacaoPathFindTest, AnExistingHeaderIsUpdatedAndItsTollItemReplaced) {
    // The database makes a header (and an item of the toll type) when a load is inserted.
    db.executeScript(QStringLiteral(
        "CREATE FUNCTION public.cria_despesa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
        "  INSERT INTO norax_fro.lancamento_despesa (sequencial_controle, codigo_equipamento, data_viagem,"
        "     sequencial_romaneio, id_categoria_viagem) VALUES (900, 77, '2020-01-01', "
        "NEW.sequencial_romaneio, 3);"
        "  INSERT INTO norax_fro.item_lancamento_despesa (sequencial_controle, sequencial_tipo_despesa,"
        "     valor_despesa, origem) VALUES (900, 2, 1, 'M');"
        "  RETURN NEW; END $$;"
        "CREATE TRIGGER cria_despesa AFTER INSERT ON norax_ven.romaneio FOR EACH ROW"
        "  EXECUTE FUNCTION public.cria_despesa();"));
    // Inserting the load fires the trigger, so a header 900 for this load, with an item of type 2,
    // exists before the toll is posted.
    ASSERT_GT(importa(arquivo(QStringLiteral("existente.txt"),
                              {cabecalho(QStringLiteral("XYZ9876"), QStringLiteral("55.5"),
                                         QStringLiteral("9.9"), QStringLiteral("4")),
                               detalhe(QStringLiteral("XYZ9876"), 1, 101, 1001)}),
                      false, 2),
              0)
        << interacao.texts().join(u'\n').toStdString();
    // There is still one header. Vehicle 77 becomes 11, and deliveries and distance come from the
    // file, but the date 2020-01-01 and category 3 of the existing row are kept.
    EXPECT_EQ(texto(QStringLiteral(
                  "SELECT string_agg(concat_ws('|', sequencial_controle, codigo_equipamento,"
                  " data_viagem::date, quantidade_entrega, km_inicial, km_final, id_categoria_viagem),"
                  " ';') FROM norax_fro.lancamento_despesa")),
              QStringLiteral("900|11|2020-01-01|4|0.000|55.500|3"));
    // The trigger's item with value 1 and origin M is gone, and one item of 9.90 with origin A
    // stands in its place. Type 2 needs approval, so its status is P, where type 1 gives A.
    EXPECT_EQ(
        texto(QStringLiteral("SELECT string_agg(concat_ws('|', sequencial_controle, sequencial_tipo_despesa,"
                             " valor_despesa, id_grupo_despesa, origem, situacao_aprovacao), ';')"
                             " FROM norax_fro.item_lancamento_despesa")),
        QStringLiteral("900|2|9.90|8|A|P"));
}

TEST_F(ImportacaoPathFindTest, WhatTheTollExpenseCannotDoRefusesTheWholeFile) {
    // The two constraints make the database itself refuse a row: distance 10 breaks km_final < 5,
    // and toll 5 breaks valor_despesa < 1. Their names, km and valor, are what the test looks for
    // in the reason.
    const struct {
        const char* caso;
        QString preparo;
        QString motivo;
    } casos[] = {
        {"no travel category", QStringLiteral("UPDATE norax_ven.parametros SET id_categoria_viagem = NULL"),
         QStringLiteral("Não foi configurado a Categoria de Viagem no Parametros de Vendas.")},
        {"no supplier for the company", QStringLiteral("UPDATE norax_fis.empresa SET cgc = '99'"),
         QStringLiteral("Não Existe nenhuma Fornecedor vinculados a Empresa.")},
        {"header refused",
         QStringLiteral("ALTER TABLE norax_fro.lancamento_despesa ADD CONSTRAINT km CHECK (km_final < 5)"),
         QStringLiteral("km")},
        {"item refused",
         QStringLiteral(
             "ALTER TABLE norax_fro.item_lancamento_despesa ADD CONSTRAINT valor CHECK (valor_despesa < 1)"),
         QStringLiteral("valor")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        interacao.messages.clear();
        // The preparation and the import run in this outer transaction, so the rollback at the end
        // of the loop restores the tables for the next case.
        db.begin();
        db.executeScript(caso.preparo);
        // A statement refused by the database counts as an inconsistency and gives 0, not the -1
        // of a failed import.
        EXPECT_EQ(
            importa(arquivo(QStringLiteral("pedagio.txt"),
                            {cabecalho(QStringLiteral("ABC-1234"), QStringLiteral("10"), QStringLiteral("5")),
                             detalhe(QStringLiteral("ABC-1234"), 1, 101, 1001)}),
                    false, 1),
            0);
        EXPECT_EQ(interacao.texts(), QStringList{ComInconsistencias});
        EXPECT_EQ(importador->ContadorInconsistencias(), 1);
        ASSERT_EQ(importador->inconsistencias().size(), 1);
        const Inconsistencia& motivo = importador->inconsistencias().first();
        EXPECT_EQ(motivo.sequencialPedido, 0);
        EXPECT_EQ(motivo.placa, QStringLiteral("ABC-1234"));
        EXPECT_TRUE(motivo.descricaoInconsistencia.contains(caso.motivo))
            << motivo.descricaoInconsistencia.toStdString();
        // These queries run in the same, still open transaction. PostgreSQL rejects further
        // statements after an error until the work is rolled back, at least to a savepoint, so
        // they also show that the import has undone its own part and left the outer transaction
        // usable.
        confereNadaGravado();
        db.rollback();
    }
}

// A route without vehicle and without orders is stored; its toll header has no vehicle either.
TEST_F(ImportacaoPathFindTest, ATollOfARouteWithAnUnknownPlateIsPostedWithoutVehicle) {
    ASSERT_GT(
        importa(arquivo(QStringLiteral("sem_veiculo.txt"),
                        {cabecalho(QStringLiteral("ABC1234"), QStringLiteral("20"), QStringLiteral("7.5"))}),
                false, 1),
        0);
    // The same reason is listed twice. The earlier test without a toll listed it once, so the
    // second entry comes with posting the toll.
    EXPECT_EQ(motivos(), (QStringList{QStringLiteral("0|ABC1234|Veículo não cadastrado."),
                                      QStringLiteral("0|ABC1234|Veículo não cadastrado.")}));
    // The vehicle is stored as 0 and the owner as NULL. concat_ws leaves out NULL values, so
    // coalesce turns the owner into -1 to keep its place visible.
    EXPECT_EQ(texto(QStringLiteral(
                  "SELECT concat_ws('|', d.codigo_equipamento, coalesce(d.codigo_proprietario, -1),"
                  " i.valor_despesa) FROM norax_fro.lancamento_despesa d"
                  " JOIN norax_fro.item_lancamento_despesa i USING (sequencial_controle)")),
              QStringLiteral("0|-1|7.50"));
}

TEST_F(ImportacaoPathFindTest, ATollOfZeroPostsNothing) {
    // The expense type is set to 1 here, so it is the zero value that prevents the posting, even
    // written as 0.00.
    ASSERT_GT(
        importa(arquivo(QStringLiteral("zero.txt"),
                        {cabecalho(QStringLiteral("ABC-1234"), QStringLiteral("10"), QStringLiteral("0.00")),
                         detalhe(QStringLiteral("ABC-1234"), 1, 101, 1001)}),
                false, 1),
        0);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_fro.lancamento_despesa")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_fro.item_lancamento_despesa")), 0);
}

// The links, the orders' updates and the coordinates go a route or an import at a time: a route of
// eight stops costs the server as many statements as one of two, in both detail layouts.
TEST_F(ImportacaoPathFindTest, AnImportSendsAsManyStatementsForEightStopsAsForTwo) {
    // Switched on so that the coordinate updates are part of the counted statements.
    db.executeScript(QStringLiteral("UPDATE norax_ven.parametros SET atualizar_coordenadas_cliente = 1"));
    for (const bool monitoramento : {false, true}) {
        SCOPED_TRACE(monitoramento);
        QList<long long> comandos;
        // The first import prepares its statements; the two after it are compared.
        for (const int paradas : {2, 2, 8}) {
            QStringList linhas{cabecalho(QStringLiteral("ABC-1234"), QStringLiteral("10"),
                                         QStringLiteral("5"), QString::number(paradas)),
                               QStringLiteral("POLYLINE ABC-123ab~cd")};
            // Orders 1001 to 1008 stay within those made in SetUp. Eight stops include 1003, the
            // order with a delivery place, and two do not, so the count must not depend on that
            // either.
            for (int i = 1; i <= paradas; ++i)
                linhas << (monitoramento ? detalheMonitorado(QStringLiteral("R7"), i, 1000 + i)
                                         : detalhe(QStringLiteral("ABC-1234"), i, 101, 1000 + i));
            const QString caminho = arquivo(QStringLiteral("paradas%1.txt").arg(paradas), linhas);
            interacao.messages.clear();
            // Reset directly before the import and read directly after it, so the test's own
            // queries stay out of the count.
            contador_libpq::zera();
            ASSERT_GT(importa(caminho, monitoramento, 1), 0) << interacao.texts().join(u'\n').toStdString();
            comandos << contador_libpq::comandos();
            // An import that dropped stops could also send few statements, so the orders on the
            // newest load are counted as well.
            EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.pedido"
                                           " WHERE sequencial_romaneio = (SELECT max(sequencial_romaneio)"
                                           "                               FROM norax_ven.romaneio)")),
                      paradas);
            // The next round uses the same orders, which would be refused while they are linked to
            // an existing load.
            db.executeScript(QStringLiteral("UPDATE norax_ven.pedido SET sequencial_romaneio = NULL"));
        }
        // Index 0 is the warm-up import; indexes 1 and 2 are two stops against eight with the
        // statements already prepared.
        EXPECT_EQ(comandos[2], comandos[1]);
    }
}

// Written a route or an import at a time, the latest line still wins: a client met twice keeps the
// second line's coordinates, a load with two polylines the second.
TEST_F(ImportacaoPathFindTest, TheLatestLineOfAClientOrOfAPolylineWins) {
    db.executeScript(QStringLiteral("UPDATE norax_ven.parametros SET atualizar_coordenadas_cliente = 1"));
    ASSERT_GT(
        importa(arquivo(
            QStringLiteral("ultima.txt"),
            {cabecalho(QStringLiteral("ABC-1234")),
             detalhe(QStringLiteral("ABC-1234"), 1, 102, 1001, QStringLiteral("-10"), QStringLiteral("-11")),
             QStringLiteral("POLYLINE ABC-123primeira"),
             detalhe(QStringLiteral("ABC-1234"), 2, 102, 1002, QStringLiteral("-12"), QStringLiteral("-13")),
             QStringLiteral("POLYLINE ABC-123segunda"), cabecalho(QStringLiteral("XYZ9876")),
             detalhe(QStringLiteral("XYZ9876"), 1, 101, 1004, QStringLiteral("-14"), QStringLiteral("-15")),
             detalhe(QStringLiteral("XYZ9876"), 2, 102, 1005, QStringLiteral("-16"), QStringLiteral("-17")),
             detalhe(QStringLiteral("XYZ9876"), 3, 101, 1006, QStringLiteral("-18"),
                     QStringLiteral("-19"))})),
        0)
        << interacao.texts().join(u'\n').toStdString();
    // Client 102 appears on three lines across both routes and keeps -16/-17 from the last. Client
    // 101 appears twice in the second route and keeps -18/-19. An UPDATE joined to several rows
    // for one client would take one of them without a defined order, so the latest has to be
    // chosen beforehand.
    EXPECT_EQ(
        texto(QStringLiteral("SELECT string_agg(latitude || '/' || longitude, ',' ORDER BY codigo_cliente)"
                             " FROM norax_fin.cliente")),
        QStringLiteral("-18/-19,-16/-17"));
    // The second route has no polyline and shows the dash, so the first route's text must not
    // carry over.
    EXPECT_EQ(texto(QStringLiteral("SELECT string_agg(coalesce(polyline_roteirizador, '-'), ','"
                                   " ORDER BY sequencial_romaneio) FROM norax_ven.romaneio")),
              QStringLiteral("segunda,-"));
}

// ---- a process killed at a random moment of an import ----

const char* const VariavelBancoMorte = "ROT_PATHFIND_INTERROMPIDA_BANCO";
// The child runs in another process and gets the database name and the file path through the
// environment; the parent sets both variables.
const char* const VariavelArquivoMorte = "ROT_PATHFIND_INTERROMPIDA_ARQUIVO";
// Passed both to the child's connection and to mataAoAcaso(), so the two sides have to use the
// same name.
const QString AplicacaoMorte = QStringLiteral("rot_pathfind_interrompida");

// Run only as the child of the test below, which kills it.
TEST(ImportacaoPathFindInterrompida, DISABLED_Filho) {
    db::Database database;
    // Without the parent's environment there is no database to work on, so a direct run is skipped
    // and does not fail.
    if (!abreBancoDoFilho(database, VariavelBancoMorte, AplicacaoMorte))
        GTEST_SKIP() << "runs only as the child of RandomKillsLeaveTheWholeImportOrNothing";
    ScriptedInteraction interacao;
    NoProgress progresso;
    ImportacaoPathFind importacao(database, progresso, QStringLiteral("3"));
    std::printf("%s\n", MarcaInicio);
    // Output to a pipe is buffered, so without the flush the marker could stay in the child until
    // its end and the parent would not learn that the import is starting.
    std::fflush(stdout);
    // The result is not checked here: the process may be killed during this call, and the parent
    // judges by what the database holds.
    importacao.processaRetorno(qEnvironmentVariable(VariavelArquivoMorte), 1);
}

TEST_F(ImportacaoPathFindTest, RandomKillsLeaveTheWholeImportOrNothing) {
    // 6 routes of 20 orders.
    db.executeScript(QStringLiteral(
        "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao)"
        " SELECT g, 1, 101, 'L' FROM generate_series(10001, 10120) g;"));
    QStringList linhas;
    // Route r takes orders 10001 + 20r to 10020 + 20r, so the last of the six ends at 10120 and no
    // order is repeated. A repeated one would make the import refuse the file.
    for (int rota = 0; rota < 6; ++rota) {
        linhas << cabecalho(QStringLiteral("ABC-1234"), QStringLiteral("10"), QStringLiteral("0"),
                            QStringLiteral("20"));
        for (int i = 0; i < 20; ++i)
            linhas << detalhe(QStringLiteral("ABC-1234"), i + 1, 101, 10001 + rota * 20 + i);
    }
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(VariavelBancoMorte), testDb->name());
    ambiente.insert(QString::fromLatin1(VariavelArquivoMorte), arquivo(QStringLiteral("grande.txt"), linhas));

    // The callback runs with a flag telling whether the child was killed. It checks the database
    // as that child left it and then clears it for the following one.
    const Mortes mortes = mataAoAcaso(
        db, QStringLiteral("ImportacaoPathFindInterrompida.DISABLED_Filho"), AplicacaoMorte, ambiente,
        quantidadeMortes(), [this](bool morto) {
            const qlonglong romaneios = conta(QStringLiteral("SELECT count(*) FROM norax_ven.romaneio"));
            // Two states are allowed: no trace of the import, or the complete one with 6 loads, 1
            // file, 120 link rows and 120 linked orders. A killed child may leave the second too,
            // if it had already committed.
            if (romaneios == 0) {
                confereNadaGravado();
            } else {
                EXPECT_EQ(romaneios, 6);
                EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador")), 1);
                EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_pedido")),
                          120);
                EXPECT_EQ(conta(QStringLiteral(
                              "SELECT count(*) FROM norax_ven.pedido WHERE sequencial_romaneio IS NOT NULL")),
                          120);
            }
            // A child that was not killed has run to its end, so an empty database is no longer an
            // acceptable state.
            if (!morto) {
                EXPECT_EQ(romaneios, 6);
            }
            // The link rows go before the loads and the file record they belong to. The orders
            // must be unlinked as well, or the next child would find them on a load.
            db.executeScript(QStringLiteral(
                "DELETE FROM norax_ven.retorno_roteirizador_pedido;"
                "UPDATE norax_ven.pedido SET sequencial_romaneio = NULL WHERE sequencial_romaneio IS NOT "
                "NULL;"
                "DELETE FROM norax_ven.romaneio; DELETE FROM norax_ven.retorno_roteirizador;"));
        });
    // If no run had been interrupted, the checks above would have seen just complete imports and
    // shown nothing about a kill.
    EXPECT_GT(mortes.interrompidas, 0);
}

} // namespace
