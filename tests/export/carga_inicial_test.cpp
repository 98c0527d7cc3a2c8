/*
 * Exports products, vehicles and clients to initial-load files from a small set of master data,
 * and compares the files with stored ones. A typical test writes the company's parameters, opens a
 * list, ticks rows in memory with marca, hands them to CargaInicial, then reads back the single
 * file in the export folder and the messages caught by the scripted interaction. The parameters
 * row decides layout and folder, so it is rewritten for each case. Other tests stop short of a
 * file and look at the queried rows or at the staging table the ticked keys go to.
 */
#include "export/carga_inicial.h"
#include "remessa_fixture.h"
#include "support/scripted_interaction.h"

namespace {

using Kind = UserInteraction::Kind;

std::string esperadoCarga(const char* nome) {
    return conteudo(QStringLiteral(ROT_TEST_DATA "/carga_inicial/") + QString::fromLatin1(nome));
}

// Master data whose initial-load files tests/data/carga_inicial holds (gera_esperados.sh there).
class CargaInicialTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(pasta.isValid());
        // A subfolder that is deliberately not created here: the export has to make it, and its
        // absence later proves that a refused export wrote nothing.
        diretorio = pasta.path() + QStringLiteral("/carga");
        // Several rows are there to test the filters: group 3/20 and vehicle 12 are inactive,
        // product 506 has situation 1 and client 103 has state EX. Client 104 has one order of
        // company 1 a minute before December and one of company 2 inside the period, client 105
        // has just a cancelled order, and order 6 has no situation. Client 101 has two delivery
        // places, one without coordinates, and order 1 falls in the afternoon of 10/12, the last
        // day the tests ask for.
        db.executeScript(QStringLiteral(R"(
INSERT INTO norax_mat.familia (codigo_familia, nome) VALUES (1, 'Laticínios'), (2, 'Bebidas'), (3, 'Mercearia');
INSERT INTO norax_mat.grupo (codigo_familia, codigo_grupo, nome, ativo) VALUES
    (1, 10, 'Queijos', 1), (1, 20, 'Iogurtes', 1), (2, 10, 'Sucos', 1), (2, 20, 'Águas', 1),
    (3, 10, 'Cafés', 1), (3, 20, 'Farináceos', 0);
INSERT INTO norax_mat.material (codigo_material, codigo_familia, codigo_grupo) VALUES
    (1, 1, 10), (2, 1, 20), (3, 2, 10), (4, 2, 20), (5, 3, 10);
INSERT INTO norax_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha, codigo_material,
                               situacao, quantidade_caixa, peso_bruto, peso_liquido) VALUES
    (1, 501, 'QUEIJO MINAS FRESCAL', 10, 1, 0, 12, 5.1, 5),
    (2, 502, 'IOGURTE NATURAL', 20, 2, 0, 24, 4.4, 4.08),
    (3, 503, 'SUCO DE UVA INTEGRAL 1 LITRO CAIXA', 30, 3, 0, 6, 7.1, 6.3),
    (4, 504, 'AGUA MINERAL', 40, 4, 0, 12, 6.4, 6.2),
    (5, 505, 'CAFE TORRADO', 50, 5, 0, 10, 5.3, 5),
    (6, 506, 'QUEIJO PRATO', 10, 1, 1, 1, 1, 1);

INSERT INTO norax_fro.modelo (codigo_modelo, descricao) VALUES (1, 'Volvo VM 270');
INSERT INTO norax_fro.proprietario (codigo_proprietario, descricao) VALUES (1, 'Frota própria');
INSERT INTO norax_fro.descricao_equipamento (id_descricao_equipamento, descricao) VALUES (1, 'Baú refrigerado');
INSERT INTO norax_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, ativo_inativo, codigo_modelo,
                                   codigo_proprietario, id_descricao_equipamento, capacidade_carga, capacidade_m3)
VALUES (10, 'ABC 1234', 'SP', 'A', 1, 1, 1, 1500, 12.5),
       (11, 'XYZ-9876', 'PR', 'A', NULL, NULL, NULL, 7000, NULL),
       (12, 'OLD-0001', 'MG', 'I', NULL, NULL, NULL, 100, 1);

INSERT INTO norax_fin.tipo_cadastro (id_tipo_cadastro, codigo) VALUES (1, 'VAREJO');
INSERT INTO norax_fin.cliente (codigo_cliente, razao_social, endereco, numero, bairro, cidade, uf, cep, situacao,
                               latitude, longitude, cgc, id_tipo_cadastro) VALUES
    (101, 'AÇOUGUE SÃO JOÃO LTDA', 'RUA DAS FLORES', '12', 'CENTRO', 'SÃO PAULO', 'SP', '01010-000', 'A',
     -23.5, -46.6, '12.345.678/0001-90', 1),
    (102, 'PADARIA CENTRAL', 'RUA C', '5', 'BELA VISTA', 'CURITIBA', 'PR', '80000-000', 'I', NULL, NULL, NULL, NULL),
    (103, 'IMPORTADORA EXTERIOR', 'RUA X', '1', 'CENTRO', 'BUENOS AIRES', 'EX', NULL, 'A', NULL, NULL, NULL, NULL),
    (104, 'FORA DO PERIODO', 'RUA Y', '1', 'CENTRO', 'SANTOS', 'SP', NULL, 'A', NULL, NULL, NULL, NULL),
    (105, 'SO CANCELADO', 'RUA Z', '1', 'CENTRO', 'SANTOS', 'SP', NULL, 'A', NULL, NULL, NULL, NULL),
    (106, 'SEM SITUACAO', 'RUA W', '1', 'CENTRO', 'SANTOS', 'SP', NULL, 'A', NULL, NULL, NULL, NULL);
INSERT INTO norax_fin.local_entrega (sequencial_local_entrega, codigo_cliente, endereco, numero, bairro, cidade, uf,
                                     cep, latitude, longitude) VALUES
    (1, 101, 'AV BRASIL', '100', 'JARDIM', 'CAMPINAS', 'SP', '13000-100', -22.9, -47.06),
    (2, 101, 'RUA B', NULL, 'VILA', 'SANTOS', 'SP', '11000-000', NULL, NULL);
INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao, data_emissao) VALUES
    (1, 1, 101, 'L', '2026-12-10 15:30'), (2, 1, 102, 'L', '2026-12-01'), (3, 1, 103, 'L', '2026-12-05'),
    (4, 1, 104, 'L', '2026-11-30 23:59'), (5, 1, 105, 'C', '2026-12-05'), (6, 1, 106, NULL, '2026-12-05'),
    (7, 1, 101, 'F', '2026-12-02'), (8, 2, 104, 'L', '2026-12-05');
)"));
    }

    // Leaves exactly one parameters row, whatever was there before, and returns it as read back
    // from the database. A null caminho means the test's own folder; a string of blanks is not
    // null and is stored as given, which the case without an export folder relies on. Some tests
    // call this for the stored row alone and drop the result.
    db::Result parametros(int layout, const QString& caminho = QString()) {
        db.execute(QStringLiteral("DELETE FROM norax_ven.parametros"));
        insere(db, QStringLiteral("norax_ven.parametros"),
               {{"codigo_empresa", 1},
                {"layout_exportacao_dados", layout},
                {"caminho_gravacao_arquivo_exp", caminho.isNull() ? diretorio : caminho},
                {"roteirizar_pedidos_filtro", "E"}});
        return db.query(QStringLiteral("SELECT * FROM norax_ven.parametros WHERE codigo_empresa = 1"));
    }

    // The list with the rows of the given keys ticked.
    static db::Result marca(db::Result linhas, const QStringList& campos, const QList<QList<int>>& chaves) {
        // The list was taken by value, so the caller's copy stays unticked. A row is ticked when
        // its key columns, read in the order of campos, equal one of the given keys; the others
        // are set to 0, and a key that matches no row is silently ignored.
        for (int r = 0; r < linhas.rowCount(); ++r) {
            QList<int> chave;
            for (const QString& campo : campos)
                chave << linhas.value(r, campo).toInt();
            linhas.setValue(r, QStringLiteral("SELECIONADO"), chaves.contains(chave) ? 1 : 0);
        }
        return linhas;
    }

    // EXPECT_EQ lets the test go on after a failure, so the empty list is handled before first()
    // is called. A folder that does not exist also gives an empty list.
    QString unicoArquivo() {
        const QStringList arquivos = QDir(diretorio).entryList(QDir::Files);
        EXPECT_EQ(arquivos.size(), 1) << arquivos.join(u' ').toStdString();
        return arquivos.isEmpty() ? QString() : diretorio + u'/' + arquivos.first();
    }

    // Today's date as the database sees it, in the form the file names carry, such as 05-12-2026.
    QString dataArquivo() {
        return escalar(db, QStringLiteral("SELECT to_char(localtimestamp(0), 'DD-MM-YYYY')")).toString();
    }

    QTemporaryDir pasta;
    QString diretorio;
    ScriptedInteraction interacao;
    ProgressoGravado progresso;
};

TEST_F(CargaInicialTest, ListsShowActiveGroupsAndVehiclesUnticked) {
    const db::Result grupos = carga_inicial::abreProdutos(db);
    QStringList linhas;
    for (int r = 0; r < grupos.rowCount(); ++r)
        linhas << QStringLiteral("%1/%2 %3 %4 %5")
                      .arg(grupos.value(r, QStringLiteral("CODIGO_FAMILIA")).toInt())
                      .arg(grupos.value(r, QStringLiteral("CODIGO_GRUPO")).toInt())
                      .arg(grupos.value(r, QStringLiteral("FAMILIA")).toString(),
                           grupos.value(r, QStringLiteral("GRUPO")).toString())
                      .arg(grupos.value(r, QStringLiteral("SELECIONADO")).toInt());
    // The order of the rows is checked too: by family, then by group. Group 3/20, stored as
    // inactive, must not appear.
    EXPECT_EQ(linhas,
              (QStringList{"1/10 Laticínios Queijos 0", "1/20 Laticínios Iogurtes 0", "2/10 Bebidas Sucos 0",
                           "2/20 Bebidas Águas 0", "3/10 Mercearia Cafés 0"}));

    const db::Result veiculos = carga_inicial::abreVeiculos(db);
    linhas.clear();
    for (int r = 0; r < veiculos.rowCount(); ++r) {
        QStringList campos;
        for (const char* campo :
             {"CODIGO", "NUMERO_PLACA", "UF_PLACA", "MODELO", "PROPRIETARIO", "DENOMINACAO", "SELECIONADO"})
            campos << veiculos.value(r, QString::fromLatin1(campo)).toString();
        linhas << campos.join(u'|');
    }
    // Vehicle 11 has no model, owner or equipment description. It must still be listed, with those
    // three fields empty, so a missing reference must not drop the row.
    EXPECT_EQ(linhas, (QStringList{"10|ABC 1234|SP|Volvo VM 270|Frota própria|Baú refrigerado|0",
                                   "11|XYZ-9876|PR||||0"}));
}

TEST_F(CargaInicialTest, ProductFilesListTheActiveProductsOfTheTickedFamiliesAndGroups) {
    const struct {
        int layout;
        const char* esperado;
    } casos[] = {{3, "remessa_produto.txt"}, {5, "remessa_produto_roadnet.txt"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.layout);
        // Both cases write a file of the same name into the same folder. Without the clean-up, the
        // second could pass or fail on what the first left behind, in the files as well as in the
        // messages.
        QDir(diretorio).removeRecursively();
        interacao.messages.clear();
        carga_inicial::CargaInicial carga(db, progresso, parametros(caso.layout));
        // Family 1 with group 10 and family 2 with group 20 also bring family 1's group 20 and
        // family 2's group 10.
        const db::Result grupos =
            marca(carga_inicial::abreProdutos(db),
                  {QStringLiteral("CODIGO_FAMILIA"), QStringLiteral("CODIGO_GRUPO")}, {{1, 10}, {2, 20}});
        // Families 1 and 2 and groups 10 and 20 are matched separately, which brings in products
        // 501 to 504. Product 505 is in a group numbered 10 as well, but its family 3 is not
        // ticked.
        EXPECT_TRUE(carga.geraCargaProdutos(grupos));
        const QString arquivo = unicoArquivo();
        EXPECT_EQ(QFileInfo(arquivo).fileName(),
                  QStringLiteral("REMESSA_PRODUTO-") + dataArquivo() + QStringLiteral(".txt"));
        EXPECT_EQ(conteudo(arquivo), esperadoCarga(caso.esperado));
        EXPECT_EQ(interacao.texts(), QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
    }
}

TEST_F(CargaInicialTest, VehicleFileListsTheTickedVehicles) {
    carga_inicial::CargaInicial carga(db, progresso, parametros(3));
    // Vehicle 11 is ticked for its null columns, so the stored file also fixes how missing values
    // are written.
    const db::Result veiculos =
        marca(carga_inicial::abreVeiculos(db), {QStringLiteral("CODIGO")}, {{10}, {11}});
    EXPECT_TRUE(carga.geraCargaVeiculos(veiculos));
    EXPECT_EQ(conteudo(unicoArquivo()), esperadoCarga("remessa_veiculo.txt"));
    EXPECT_EQ(interacao.texts(), QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
}

TEST_F(CargaInicialTest, ClientFilesListTheClientsOfThePeriodAtEveryDeliveryPlace) {
    const struct {
        int layout;
        const char* esperado;
        // The layouts differ in what they tell the user: after writing the file, layout 3 says
        // nothing and layout 5 reports success.
        QStringList mensagens;
    } casos[] = {{3, "remessa_cliente.txt", {}},
                 {5, "remessa_cliente_roadnet.txt", {QStringLiteral("Arquivo gerado com sucesso!")}}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.layout);
        QDir(diretorio).removeRecursively();
        interacao.messages.clear();
        carga_inicial::CargaInicial carga(db, progresso, parametros(caso.layout));
        // Clients have no list to tick. The export is given a query instead, made for a company
        // and a first and last day.
        EXPECT_TRUE(carga.geraCargaClientes(
            carga_inicial::consultaClientes(1, QDate(2026, 12, 1), QDate(2026, 12, 10))));
        const QString arquivo = unicoArquivo();
        EXPECT_EQ(QFileInfo(arquivo).fileName(),
                  QStringLiteral("REMESSA_CLIENTE-") + dataArquivo() + QStringLiteral(".txt"));
        EXPECT_EQ(conteudo(arquivo), esperadoCarga(caso.esperado));
        EXPECT_EQ(interacao.texts(), caso.mensagens);
    }
}

TEST_F(CargaInicialTest, ClientsOfABillingCompanyComeByBillingDate) {
    // Moves the billing dates well away from the issue dates: order 4 goes to 20/12, order 2 to
    // 21/12 and order 1 to 30/12.
    db.execute(
        QStringLiteral("UPDATE norax_ven.pedido SET data_faturamento = data_emissao + interval '20 days'"));
    parametros(3);
    // Must come after parametros, which writes the row again with the filter 'E'.
    db.execute(QStringLiteral("UPDATE norax_ven.parametros SET roteirizar_pedidos_filtro = 'F'"));
    // Only order 4 (30/11 + 20 days) is billed in the period.
    const db::Result clientes =
        carga_inicial::abreCargaClientes(db, 1, QDate(2026, 12, 11), QDate(2026, 12, 20));
    // By issue date no order falls between 11/12 and 20/12, as the latest is from 10/12. Finding
    // client 104 therefore shows that the billing date was used, and that the last day of the
    // period counts.
    ASSERT_EQ(clientes.rowCount(), 1);
    EXPECT_EQ(clientes.value(0, QStringLiteral("CODIGO_CLIENTE")).toInt(), 104);
}

// Only an empty state is no state: blanks are a value, kept as the order export keeps them.
TEST_F(CargaInicialTest, ClientsAreLeftOutForAForeignOrEmptyStateOnly) {
    // The five orders share company, situation and date, so the state is the one thing that can
    // decide which clients come back.
    db.executeScript(QStringLiteral(R"(
INSERT INTO norax_fin.cliente (codigo_cliente, razao_social, endereco, numero, cidade, uf, situacao) VALUES
    (201, 'UF EM BRANCO', 'RUA 1', '1', 'SANTOS', '  ', 'A'),
    (202, 'UF DE UM BRANCO', 'RUA 2', '2', 'SANTOS', ' ', 'A'),
    (203, 'UF MINUSCULA', 'RUA 3', '3', 'MONTEVIDEU', 'ex', 'A'),
    (204, 'UF VAZIA', 'RUA 4', '4', 'SANTOS', '', 'A'),
    (205, 'UF NULA', 'RUA 5', '5', 'SANTOS', NULL, 'A');
INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao, data_emissao) VALUES
    (201, 1, 201, 'L', '2026-12-05'), (202, 1, 202, 'L', '2026-12-05'), (203, 1, 203, 'L', '2026-12-05'),
    (204, 1, 204, 'L', '2026-12-05'), (205, 1, 205, 'L', '2026-12-05');
)"));
    parametros(3);
    const db::Result clientes =
        carga_inicial::abreCargaClientes(db, 1, QDate(2026, 12, 1), QDate(2026, 12, 10));
    QStringList novos;
    // Clients up to 106 come from the fixture and are skipped, as they may rightly be in the
    // result too.
    for (int r = 0; r < clientes.rowCount(); ++r)
        if (clientes.value(r, QStringLiteral("CODIGO_CLIENTE")).toInt() > 200)
            novos << clientes.value(r, QStringLiteral("CODIGO_CLIENTE")).toString() + u'[' +
                         clientes.value(r, QStringLiteral("ESTADO")).toString() + u']';
    // Sorted here because this test does not depend on the order of the rows. The brackets around
    // the state keep one blank and two blanks apart in the comparison.
    novos.sort();
    // Client 203 is out because "ex" counts as foreign in lower case too; 204 and 205 are out for
    // an empty and a null state. The blanks of 201 and 202 come back untrimmed.
    EXPECT_EQ(novos, (QStringList{QStringLiteral("201[  ]"), QStringLiteral("202[ ]")}));
}

TEST_F(CargaInicialTest, StopsBeforeWritingAnything) {
    // Each case carries its own call, so one loop can check different exports for the same
    // outcome: false returned, exactly one error and no folder.
    const struct {
        const char* nome;
        int layout;
        QString caminho;
        std::function<bool(carga_inicial::CargaInicial&, db::Database&)> carga;
        QString erro;
    } casos[] = {
        {"no product group ticked", 3, QString(),
         [](carga_inicial::CargaInicial& c, db::Database& d) {
             // A list fresh from the database has no row ticked, so passing it on unchanged is the
             // case of an empty selection.
             return c.geraCargaProdutos(carga_inicial::abreProdutos(d));
         },
         QStringLiteral(
             "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um registro. Por favor verifique.")},
        {"no vehicle ticked", 3, QString(),
         [](carga_inicial::CargaInicial& c, db::Database& d) {
             return c.geraCargaVeiculos(carga_inicial::abreVeiculos(d));
         },
         QStringLiteral(
             "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um veículo. Por favor verifique.")},
        {"no export folder", 3, QStringLiteral("  "),
         [](carga_inicial::CargaInicial& c, db::Database& d) {
             // One vehicle is ticked here, so the blank folder is the one thing left to refuse.
             // Two blanks count as no folder at all.
             return c.geraCargaVeiculos(
                 marca(carga_inicial::abreVeiculos(d), {QStringLiteral("CODIGO")}, {{10}}));
         },
         QStringLiteral(
             "OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" nos "
             "Parâmetros Venda aba \"Roteirização\". Por favor verifique.")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        interacao.messages.clear();
        carga_inicial::CargaInicial carga(db, progresso, parametros(caso.layout, caso.caminho));
        EXPECT_FALSE(caso.carga(carga, db));
        EXPECT_EQ(interacao.texts(Kind::Error), QStringList{caso.erro});
        // The cases share one folder path, so this also holds the exports to checking everything
        // before they create the folder.
        EXPECT_FALSE(QDir(diretorio).exists());
    }

    // Ravex 2.0 takes its vehicles through the monitoring service, which is not reachable from here.
    interacao.messages.clear();
    // Layout 4 fails in another way: the vehicle is ticked and the folder is set, so it gets past
    // the checks above and ends in a warning instead of an error.
    carga_inicial::CargaInicial ravex(db, progresso, parametros(4));
    EXPECT_FALSE(
        ravex.geraCargaVeiculos(marca(carga_inicial::abreVeiculos(db), {QStringLiteral("CODIGO")}, {{10}})));
    // Just the number of warnings is compared, since the wording may depend on how the connection
    // fails.
    EXPECT_EQ(interacao.texts(Kind::Warning).size(), 1);
    EXPECT_FALSE(QDir(diretorio).exists());
}

TEST_F(CargaInicialTest, TickedRowsAreStagedUnderTheirKeys) {
    const db::Result grupos = marca(carga_inicial::abreProdutos(db),
                                    {QStringLiteral("CODIGO_FAMILIA"), QStringLiteral("CODIGO_GRUPO")},
                                    {{1, 10}, {2, 20}, {3, 10}});
    // The result is the number of ticked rows, not of staged values: three rows here, which leave
    // six values under two keys.
    EXPECT_EQ(carga_inicial::selecionaGruposProdutos(db, grupos), 3);
    // Reads one key of the staging table as sorted text, such as "1,2,3". With no rows string_agg
    // gives null, which becomes an empty string.
    const auto chave = [this](int n) {
        return escalar(db,
                       QStringLiteral(
                           "SELECT string_agg(numero::text, ',' ORDER BY numero) FROM norax.clausula_in "
                           "WHERE chave = :c"),
                       {{QStringLiteral("c"), n}})
            .toString();
    };
    // The families of the three ticked rows go under key 3 and their groups under key 4.
    EXPECT_EQ(chave(3), QStringLiteral("1,2,3"));
    // Group 10 appears twice, once for family 1 and once for family 3: values are staged per
    // ticked row and repeats are kept. Which group went with which family is no longer recorded,
    // and that is why the product export combines every ticked family with every ticked group.
    EXPECT_EQ(chave(4), QStringLiteral("10,10,20"));
    // A new selection replaces the previous one.
    EXPECT_EQ(carga_inicial::selecionaGruposProdutos(db, carga_inicial::abreProdutos(db)), 0);
    // An empty selection still clears the key, so a later export cannot pick up the groups of an
    // earlier one.
    EXPECT_EQ(chave(3), QString());
    EXPECT_EQ(carga_inicial::selecionaVeiculos(
                  db, marca(carga_inicial::abreVeiculos(db), {QStringLiteral("CODIGO")}, {{11}})),
              1);
    // Vehicles have a key of their own, 2, apart from the two the product groups use.
    EXPECT_EQ(chave(2), QStringLiteral("11"));
}

} // namespace
