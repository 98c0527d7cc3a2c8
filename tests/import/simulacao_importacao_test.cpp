// "Simular": each layout's import run and rolled back reports what the real import then does, and
// leaves every table it writes as it was.
#include "console/pedidos_queries.h"
#include "import/importacao_pathfind.h"
#include "import/importacao_roadnet.h"
#include "import/importacao_visilog.h"
#include "import/simulacao_retorno.h"
#include "monitoring/escolha_servico.h"
#include "support/despejo_tabelas.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"
#include "support/visilog_falso.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace {

// Progress sink that ignores every callback, so the simulation and the real importers can share
// one object and run with nothing to display.
class SemProgresso : public Progress {
public:
    void start(const QString&, int) override {}
    void step(int) override {}
    void finish() override {}
};

// A line of a fixed-position layout: each text at its 1-based column, blanks elsewhere.
QString posicional(int tamanho, std::initializer_list<std::pair<int, QString>> campos) {
    // The line starts as blanks and each text overwrites as many characters as it has, so column
    // 10 with "ROTA-A" fills indexes 9 to 14. Texts must end within tamanho: one that runs past
    // the end makes the line longer instead of being cut.
    QString linha(tamanho, u' ');
    for (const auto& [inicio, texto] : campos)
        linha.replace(inicio - 1, texto.size(), texto);
    return linha;
}

// Most tests here follow one order: dump the tables, remember the existing loads, simulate, check
// that the dump is unchanged, then run the real importer and compare what both report. The real
// import has to come last because its rows stay in the database.
class SimulacaoImportacaoTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
        // Points every configuration row at the local fake, so the Visilog layout fetches its
        // routes from there. The fake is a fixture member, so it already exists when SetUp asks
        // for its address.
        db.execute(
            QStringLiteral("UPDATE norax.config_norax SET endereco_servico_visilog = :e,"
                           " namespace_servico_visilog = :n"),
            {{QStringLiteral("e"), visilog.endereco()}, {QStringLiteral("n"), VisilogFalso::Namespace}});
    }

    // The company is handed to the database session first, and only then are the parameters opened
    // and the simulation run for that same company. The Visilog test passes an empty arquivo,
    // because its routes come from the service and not from a file.
    SimulacaoRetorno simula(int empresa, const QString& arquivo) {
        db.execute(QStringLiteral("call norax.pkg_norax_set_empresa(:e)"), {{QStringLiteral("e"), empresa}});
        return simulaRetorno(db, progresso, consultas::abreParametros(db, empresa), empresa, arquivo,
                             QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"),
                             servicoMonitoramento);
    }
    // The loads there are now; the ones an import makes after this are the new ones.
    void guardaRomaneios() {
        // Call it once per test and before the simulation. A second CREATE on the same connection
        // would fail because the table exists, and a load left behind by the simulation has to
        // count as new so that cargasReais shows it.
        db.executeScript(QStringLiteral("CREATE TEMPORARY TABLE romaneios_antes AS "
                                        "SELECT sequencial_romaneio FROM norax_ven.romaneio"));
    }

    // "plate|order:delivery:loading,..." per load, orders by number: what the simulation listed...
    static QStringList cargas(const ResultadoSimulacao& r) {
        QStringList lista;
        for (const RomaneioSimulado& romaneio : r.romaneios) {
            // The map sorts by order number, matching the ORDER BY inside cargasReais, so file
            // order does not affect the comparison. A load without orders gives "plate|", just as
            // the query does. Load numbers are left out of the text, so simulated and real loads
            // may be numbered differently.
            QMap<double, QString> pedidos;
            for (const PedidoSimulado& p : r.pedidos)
                if (p.romaneio == romaneio.romaneio)
                    pedidos.insert(p.pedido,
                                   QStringLiteral("%1:%2:%3")
                                       .arg(qlonglong(p.pedido))
                                       .arg(p.ordemEntrega.toString(), p.ordemCarregamento.toString()));
            lista << romaneio.placa + u'|' + QStringList(pedidos.values()).join(u',');
        }
        return lista;
    }
    // ... and what the import wrote on the new loads.
    QStringList cargasReais() {
        // The plate falls back to the vehicle's when the load's own is null or empty, and the
        // loading order falls back to the one on the router's return row. The left joins keep
        // loads that have no orders. Rows come by load number, so the simulation must list its
        // loads in the order the import creates them.
        const db::Result r = db.query(QStringLiteral(R"(
SELECT coalesce(nullif(r.placa_veiculo, ''), e.numero_placa) || '|' ||
       coalesce(string_agg(p.sequencial_pedido || ':' || coalesce(p.ordem_entrega::text, '') || ':' ||
                           coalesce(p.ordem_carregamento, rp.ordem_carregamento)::text, ','
                           ORDER BY p.sequencial_pedido), '')
  FROM norax_ven.romaneio r
  LEFT JOIN norax_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo
  LEFT JOIN norax_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio
  LEFT JOIN norax_ven.retorno_roteirizador_pedido rp ON rp.sequencial_pedido = p.sequencial_pedido
 WHERE r.sequencial_romaneio NOT IN (SELECT sequencial_romaneio FROM romaneios_antes)
 GROUP BY r.sequencial_romaneio, r.placa_veiculo, e.numero_placa
 ORDER BY r.sequencial_romaneio)"));
        QStringList lista;
        for (int i = 0; i < r.rowCount(); ++i)
            lista << r.value(i, 0).toString();
        return lista;
    }
    // One line per refusal, kept in the order given, so comparing two lists also compares the
    // sequence of refusals. Plate and message go into a single arg call, so a percent sign
    // followed by a digit inside the plate is not taken as a placeholder.
    static QStringList recusas(const QList<Inconsistencia>& lista) {
        QStringList textos;
        for (const Inconsistencia& i : lista)
            textos << QStringLiteral("%1|%2|%3")
                          .arg(qlonglong(i.sequencialPedido))
                          .arg(i.placa, i.descricaoInconsistencia);
        return textos;
    }
    // Latin-1 writes one byte per character, which keeps the columns built by posicional equal to
    // byte positions. The QFile closes, and so flushes, on return, before any importer opens the
    // path.
    QString arquivo(const QString& nome, const QStringList& linhas) {
        const QString caminho = home.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& linha : linhas)
            f.write(linha.toLatin1() + "\r\n");
        return caminho;
    }

    QTemporaryDir home;
    VisilogFalso visilog;
    ScriptedInteraction script;
    SemProgresso progresso;
};

// ROT_SOURCE_DIR has to be a string literal supplied by the build, since it is joined to the path
// at compile time.
const QString Roadnet = QStringLiteral(ROT_SOURCE_DIR "/db/demo/retorno_roadnet_exemplo.txt");
const QString PathFind = QStringLiteral(ROT_SOURCE_DIR "/db/demo/retorno_pathfind_exemplo.txt");

// Company 2 goes through the whole cycle twice: first with free orders, where simulation and
// import both create two loads, then with the same file again, where both refuse all its orders.
TEST_F(SimulacaoImportacaoTest, RoadnetReportsTheLoadsTheImportThenCreatesAndLeavesNothing) {
    const QString antes = despejoTabelasImportacao(db);
    guardaRomaneios();

    const SimulacaoRetorno s = simula(2, Roadnet);

    EXPECT_EQ(despejoTabelasImportacao(db), antes);
    ASSERT_EQ(s.estado, SimulacaoRetorno::Simulado);
    const ResultadoSimulacao& r = s.resultado;
    EXPECT_EQ(r.situacao, ResultadoSimulacao::Passaria);
    EXPECT_TRUE(r.recusados.isEmpty());
    // The file's stops, route by route, each load in its delivery sequence.
    QStringList sequencia;
    // The sequence restarts at 1 with each load: 1 to 4 for the first and 1 to 3 for the second,
    // seven orders in all.
    for (const PedidoSimulado& p : r.pedidos)
        sequencia << QStringLiteral("%1/%2").arg(p.sequencia).arg(qlonglong(p.pedido));
    EXPECT_EQ(sequencia,
              (QStringList{"1/20001", "2/20002", "3/20003", "4/20020", "1/20004", "2/20005", "3/20006"}));
    // Has to be an ASSERT: the lines below index both loads and would read out of range if one
    // were missing.
    ASSERT_EQ(r.romaneios.size(), 2);
    EXPECT_EQ(r.romaneios[0].placa, QStringLiteral("RTA-1234"));
    EXPECT_EQ(r.romaneios[0].codigoVeiculo.toInt(), 1);
    EXPECT_EQ(r.romaneios[0].pedidos, 4);
    EXPECT_EQ(r.romaneios[1].placa, QStringLiteral("FKT1A23"));
    EXPECT_TRUE(r.romaneios[0].despesaPedagio.isNull()); // Roadnet posts no toll
    // Weight and volumes of each order as the lists show them, summed per load.
    const db::Result pendentes = consultas::abrePedidosPendentes(db, 2, QDate(2000, 1, 1), QDate(2100, 1, 1));
    // Counts the orders found in the pending list. Without it, a list that matched none of them
    // would skip both comparisons and the test would still pass. The 2000 to 2100 range keeps the
    // dates from narrowing that list.
    int comparados = 0;
    for (const PedidoSimulado& p : r.pedidos)
        for (int i = 0; i < pendentes.rowCount(); ++i)
            if (pendentes.value(i, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble() == p.pedido) {
                EXPECT_DOUBLE_EQ(p.peso, pendentes.value(i, QStringLiteral("TOTAL_PESO")).toDouble());
                EXPECT_DOUBLE_EQ(p.volumes, pendentes.value(i, QStringLiteral("TOTAL_QTDE")).toDouble());
                ++comparados;
            }
    EXPECT_GT(comparados, 0);
    // Adds up only the orders of the first load, the others contributing 0. The check that the sum
    // is positive keeps the equality below from passing as 0 against 0.
    double peso = 0;
    for (const PedidoSimulado& p : r.pedidos)
        peso += p.romaneio == r.romaneios[0].romaneio ? p.peso : 0;
    EXPECT_GT(peso, 0);
    EXPECT_DOUBLE_EQ(r.romaneios[0].peso, peso);
    EXPECT_EQ(
        r.resumo(),
        QStringLiteral("Simulação: a importação criaria 2 romaneio(s) com 7 pedido(s). Nada foi gravado."));
    EXPECT_TRUE(r.mensagens.isEmpty()); // not the importer's "Arquivo importado com sucesso!"
    EXPECT_TRUE(script.messages.isEmpty());

    // Runs for real only after the simulation's results were checked; r still holds them for the
    // comparison with cargasReais.
    ImportacaoRoadnet real(db, progresso, QStringLiteral("1"));
    ASSERT_GT(real.processaRetorno(Roadnet, 2), 0);
    EXPECT_EQ(cargas(r), cargasReais());

    // Again: every order is on a load now, and the simulation refuses what the import then refuses.
    const QString depois = despejoTabelasImportacao(db);
    // Needs its own dump as reference, because the real import has changed the tables since the
    // first one.
    const SimulacaoRetorno recusada = simula(2, Roadnet);
    EXPECT_EQ(despejoTabelasImportacao(db), depois);
    EXPECT_EQ(recusada.resultado.situacao, ResultadoSimulacao::Recusaria);
    EXPECT_TRUE(recusada.resultado.romaneios.isEmpty());
    // A fresh importer, so its inconsistencies come from this run alone. It returns 0 when it
    // refuses.
    ImportacaoRoadnet outra(db, progresso, QStringLiteral("1"));
    EXPECT_EQ(outra.processaRetorno(Roadnet, 2), 0);
    EXPECT_EQ(recusas(recusada.resultado.recusados), recusas(outra.inconsistencias()));
    EXPECT_EQ(recusada.resultado.recusados.size(), 7);
}

TEST_F(SimulacaoImportacaoTest, PathFindShowsTheTollAndLeavesNoExpenseNoCoordinatesNoStoredFile) {
    const QString antes = despejoTabelasImportacao(db);
    guardaRomaneios();

    const SimulacaoRetorno s = simula(1, PathFind);

    EXPECT_EQ(despejoTabelasImportacao(db), antes);
    const ResultadoSimulacao& r = s.resultado;
    // On failure the refusals are printed, which tells why the file did not pass.
    ASSERT_EQ(r.situacao, ResultadoSimulacao::Passaria) << recusas(r.recusados).join(u'\n').toStdString();
    ASSERT_EQ(r.romaneios.size(), 2);
    EXPECT_DOUBLE_EQ(r.romaneios[0].despesaPedagio.toDouble(), 18.60);
    EXPECT_TRUE(r.romaneios[1].despesaPedagio.isNull()); // a toll of 0 is not posted
    EXPECT_EQ(r.romaneios[0].pedidos, 3);
    EXPECT_EQ(r.romaneios[1].placa, QStringLiteral("GHI-9012"));

    ImportacaoPathFind real(db, progresso, QStringLiteral("0"));
    // This importer is built directly, without the parameters that simula opens, so the toll
    // expense type is set by hand before processaRetorno.
    real.idTipoDespesaPedagio = 1;
    ASSERT_GT(real.processaRetorno(PathFind, 1), 0);
    EXPECT_EQ(cargas(r), cargasReais());
    // Sums the expenses of the new loads only. The second load has no toll, so the total must be
    // the first load's 18.60; with no expense posted the sum would be null and read as 0.
    EXPECT_DOUBLE_EQ(
        escalar(db,
                QStringLiteral(
                    "SELECT sum(i.valor_despesa) FROM norax_fro.lancamento_despesa d "
                    "JOIN norax_fro.item_lancamento_despesa i "
                    "ON i.sequencial_controle = d.sequencial_controle "
                    "WHERE d.sequencial_romaneio NOT IN (SELECT sequencial_romaneio FROM romaneios_antes)"))
            .toDouble(),
        18.60);
    // The real import changed what the dump covers (coordinates, expense, the stored file).
    EXPECT_NE(despejoTabelasImportacao(db), antes);
}

// Company 7 uses another file layout. The simulation is not told which one, while the real import
// calls processaRetorno14_6 by name, so matching results also show that the simulation read the
// file the same way.
TEST_F(SimulacaoImportacaoTest, PathFindMonitoringLayoutCarriesTheRouteAndRefusesLikeTheImport) {
    // Two free orders of the Pathfind-monitored company 7, the demo's own clients.
    db.executeScript(QStringLiteral(
        "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente,"
        "  codigo_representante, sequencial_categoria_pedido, data_emissao, data_entrega, fechado, situacao,"
        "  valor)"
        " SELECT sequencial_pedido + 10, 7, numero_pedido + 10, codigo_cliente, codigo_representante,"
        "  sequencial_categoria_pedido, data_emissao, data_entrega, fechado, 'L', valor"
        "  FROM norax_ven.pedido WHERE sequencial_pedido IN (70001, 70002)"));
    // Fields can touch: the sequence "001" fills columns 44 to 46 and the next text starts at 47.
    // The last coordinate has ten characters from column 116, ending exactly at 125, so a longer
    // value needs a longer line.
    auto detalhe = [](const QString& rotaId, const QString& seq, const QString& pedido) {
        return posicional(125, {{1, QStringLiteral("RT-9")},
                                {10, rotaId},
                                {35, QStringLiteral("RTA 1234")},
                                {44, seq},
                                {47, QStringLiteral("1002")},
                                {71, pedido},
                                {87, QStringLiteral("POI-") + pedido},
                                {105, QStringLiteral("-23.561420")},
                                {116, QStringLiteral("-46.655870")}});
    };
    // "   12.50" fills columns 76 to 83 and "   0.00" fills 84 to 90, the end of the line. The
    // leading blanks are part of the positions.
    const QString cabecalho = posicional(90, {{1, QStringLiteral("HEADER")},
                                              {8, QStringLiteral("RTA 1234")},
                                              {25, QStringLiteral("02")},
                                              {76, QStringLiteral("   12.50")},
                                              {84, QStringLiteral("   0.00")}});
    const QString bom =
        arquivo(QStringLiteral("monitoramento.txt"),
                {cabecalho, detalhe(QStringLiteral("ROTA-A"), QStringLiteral("001"), QStringLiteral("70011")),
                 detalhe(QStringLiteral("ROTA-A"), QStringLiteral("002"), QStringLiteral("70012"))});
    // 70001 is on the demo's load 97001 already.
    const QString recusado = arquivo(
        QStringLiteral("recusado.txt"),
        {cabecalho, detalhe(QStringLiteral("ROTA-B"), QStringLiteral("001"), QStringLiteral("70001"))});

    const QString antes = despejoTabelasImportacao(db);
    guardaRomaneios();
    // Both files are simulated before anything is really imported, so the one dump comparison
    // below covers the accepted and the refused case.
    const SimulacaoRetorno s = simula(7, bom);
    const SimulacaoRetorno r = simula(7, recusado);
    EXPECT_EQ(despejoTabelasImportacao(db), antes);
    ASSERT_EQ(s.resultado.situacao, ResultadoSimulacao::Passaria)
        << recusas(s.resultado.recusados).join(u'\n').toStdString();
    EXPECT_EQ(r.resultado.situacao, ResultadoSimulacao::Recusaria);

    ImportacaoPathFind real(db, progresso, QStringLiteral("0"));
    ASSERT_GT(real.processaRetorno14_6(bom, 7), 0);
    EXPECT_EQ(cargas(s.resultado), cargasReais());
    // Pins the literal result, since the comparison above would also pass if both sides were wrong
    // alike. Sequence "001" becomes delivery 1 and loading 1 for order 70011, and the plate
    // written with a blank comes out with a hyphen.
    EXPECT_EQ(cargas(s.resultado), QStringList{QStringLiteral("RTA-1234|70011:1:1,70012:2:2")});
    ImportacaoPathFind outra(db, progresso, QStringLiteral("0"));
    EXPECT_EQ(outra.processaRetorno14_6(recusado, 7), 0);
    EXPECT_EQ(recusas(r.resultado.recusados), recusas(outra.inconsistencias()));
}

// A partial case: one route with three orders, of which two go on a load and one is refused. The
// outcome is Recusaria even though a load is listed, so callers cannot take that state to mean an
// empty result.
TEST_F(SimulacaoImportacaoTest, VisilogKeepsWhatPassedAndListsWhatItWouldRefuse) {
    // 30018 is cancelled in the demo.
    const QString rotas =
        QStringLiteral("[{\"ROT_PLACA\":\"FKT-1A23\",\"ROT_CODROTA\":\"9\",\"ROT_LISTPED\":["
                       "{\"PED_DOC\":30001,\"PED_ROTA_SEQ\":1,\"PED_ROTA\":9},{\"PED_DOC\":30002,\"PED_ROTA_"
                       "SEQ\":2,\"PED_ROTA\":9},"
                       "{\"PED_DOC\":30018,\"PED_ROTA_SEQ\":3,\"PED_ROTA\":9}]}]");
    // The answer must be set before simula, which asks the service for the routes. The real import
    // below gets the same text directly.
    visilog.respondeRotas(rotas);
    const QString antes = despejoTabelasImportacao(db);
    guardaRomaneios();

    const SimulacaoRetorno s = simula(3, QString());

    EXPECT_EQ(despejoTabelasImportacao(db), antes);
    const ResultadoSimulacao& r = s.resultado;
    ASSERT_EQ(r.situacao, ResultadoSimulacao::Recusaria);
    ASSERT_EQ(r.romaneios.size(), 1);
    EXPECT_EQ(r.romaneios[0].pedidos, 2);
    ASSERT_EQ(r.recusados.size(), 1);
    EXPECT_EQ(r.recusados[0].sequencialPedido, 30018);
    // The refusal's own message stays: it says why nothing would be complete.
    EXPECT_EQ(r.mensagens.size(), 1);

    ImportacaoVisilog real(db, progresso, QStringLiteral("0"));
    // Returns 0 because of the refused order, yet the load with the two accepted orders is
    // written, as the next comparison shows. Here 0 does not mean that nothing was stored.
    EXPECT_EQ(real.processaRetorno(rotas, 3), 0);
    EXPECT_EQ(cargas(r), cargasReais());
    EXPECT_EQ(recusas(r.recusados), recusas(real.inconsistencias()));
}

// The caller has an uncommitted change when the simulation starts. Rolling back the whole
// transaction would lose that change, so only the simulation's own work may be undone.
TEST_F(SimulacaoImportacaoTest, InsideTheCallersTransactionOnlyTheSimulationIsUndone) {
    db.begin();
    db.execute(QStringLiteral("UPDATE norax_fin.cliente SET latitude = 1 WHERE codigo_cliente = 1002"));
    // Taken inside the transaction and after the update, so the dump already includes the
    // uncommitted latitude and the later comparison would notice its loss.
    const QString antes = despejoTabelasImportacao(db);
    const SimulacaoRetorno s = simula(1, PathFind);
    EXPECT_EQ(s.resultado.situacao, ResultadoSimulacao::Passaria);
    // The simulation must neither commit nor end the caller's transaction; the commit below still
    // belongs to the caller, and reading the latitude back as 1 shows that the update survived.
    ASSERT_TRUE(db.inTransaction());
    EXPECT_EQ(despejoTabelasImportacao(db), antes);
    db.commit();
    EXPECT_EQ(
        escalar(db, QStringLiteral("SELECT latitude FROM norax_fin.cliente WHERE codigo_cliente = 1002"))
            .toInt(),
        1);
}

} // namespace
