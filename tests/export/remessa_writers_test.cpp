/*
 * Tests the writers of the client, product, order and vehicle files against the expected files and
 * against the messages and progress calls that go with them. Each test stages its selection where
 * it needs one, calls the writers directly with their queries, and then reads the files from the
 * export folder. Besides the full run it covers the client file with decimal commas, empty
 * selections, names already taken and a folder that cannot be created.
 */
#include "export/remessa_writers.h"
#include "remessa_fixture.h"
#include "support/scripted_interaction.h"

#include <QFileInfo>

namespace {

using Kind = UserInteraction::Kind;

class RemessaWritersTest : public RemessaTest {
protected:
    void SetUp() override {
        RemessaTest::SetUp();
        // One transaction: the server's date cannot change between the writers and the test.
        db.begin();
    }

    // sufixo goes between the date and the extension, as in "_1" for the first numbered name.
    QString caminho(const QString& base, const QString& sufixo = {}) {
        return diretorio + u'/' + base + u'-' + dataArquivo() + sufixo + QStringLiteral(".txt");
    }
};

TEST_F(RemessaWritersTest, TheFourFilesMatchTheLayoutTables) {
    // The expectations themselves keep the layout widths.
    const auto todas = [](const QList<int>& comprimentos, int comprimento) {
        return std::all_of(comprimentos.begin(), comprimentos.end(), [&](int c) { return c == comprimento; });
    };
    // The lengths leave out the CR LF. An expected file that is missing yields -1 from
    // comprimentosLinhas and fails here, before any writer is blamed.
    EXPECT_TRUE(todas(comprimentosLinhas(esperado("remessa_cliente.txt")), 237));
    EXPECT_TRUE(todas(comprimentosLinhas(esperado("remessa_produto.txt")), 153));
    EXPECT_TRUE(todas(comprimentosLinhas(esperado("remessa_veiculo.txt")), 71));
    // An order is one line: 118 characters of header and 68 for each item, here 254, 186 and 322.
    // With two, one and three items, the lines belong to orders 1002, 1003 and 1001, so the file
    // does not follow the order numbers.
    EXPECT_EQ(comprimentosLinhas(esperado("remessa_pedido.txt")),
              (QList<int>{118 + 2 * 68, 118 + 68, 118 + 3 * 68}));

    stagePedidos({1001, 1002, 1003});
    // Vehicle 8 is staged although it is inactive, and the vehicle total of 2 below shows that it
    // is dropped.
    stageVeiculos({10, 7, 8});
    ScriptedInteraction interacao;
    ProgressoGravado progresso;

    const QString cliente = geraRemessaCliente(db, progresso, diretorio, 1, qryRemessaCliente());
    geraRemessaProduto(db, progresso, diretorio, 1, ModoRemessaProduto::Exportacao, qryRemessaProduto());
    const QString pedido =
        geraRemessaPedido(db, progresso, diretorio, 1, qryRemessaPedido(), qryRemessaItensPedidos());
    geraRemessaVeiculo(db, progresso, diretorio, qryRemessaVeiculo());

    // The client and order writers return the name they used. The product and vehicle writers
    // return none, so their paths are built by caminho.
    EXPECT_EQ(cliente, caminho(QStringLiteral("REMESSA_CLIENTE")));
    EXPECT_EQ(pedido, caminho(QStringLiteral("REMESSA_PEDIDO")));
    EXPECT_EQ(conteudo(cliente), esperado("remessa_cliente.txt"));
    EXPECT_EQ(conteudo(caminho(QStringLiteral("REMESSA_PRODUTO"))), esperado("remessa_produto.txt"));
    EXPECT_EQ(conteudo(pedido), esperado("remessa_pedido.txt"));
    EXPECT_EQ(conteudo(caminho(QStringLiteral("REMESSA_VEICULO"))), esperado("remessa_veiculo.txt"));

    // The first message is from the order file and the second from the vehicle file. The client
    // writer and the product writer in export mode stay silent, so a whole export does not stop at
    // each file.
    EXPECT_EQ(interacao.texts(Kind::Information),
              (QStringList{QStringLiteral("Arquivos gerados com sucesso!"),
                           QStringLiteral("Arquivo gerado com sucesso!")}));
    EXPECT_EQ(interacao.messages.size(), 2);
    EXPECT_EQ(progresso.legendas,
              (QStringList{QStringLiteral("Gerando arquivo ") + cliente + QStringLiteral("..."),
                           QStringLiteral("Gerando arquivo ") + caminho(QStringLiteral("REMESSA_PRODUTO")) +
                               QStringLiteral("..."),
                           QStringLiteral("Gerando arquivo ") + pedido + QStringLiteral("..."),
                           QStringLiteral("Gerando arquivo ") + caminho(QStringLiteral("REMESSA_VEICULO")) +
                               QStringLiteral("...")}));
    // In the order of the calls: clients, item lines of active products, orders and vehicles. The
    // product total is 5 and not 6 because item 5 is of an inactive product.
    EXPECT_EQ(progresso.totais, (QList<int>{2, 5, 3, 2}));
    EXPECT_EQ(progresso.ultimaPosicao, 2);
    // The client file leaves the panel to the files that follow it.
    EXPECT_EQ(progresso.ocultacoes, 3);
}

TEST_F(RemessaWritersTest, RoadnetClientFileWritesTheCoordinatesWithDecimalCommas) {
    stagePedidos({1001, 1002, 1003});
    ScriptedInteraction interacao;
    NoProgress progresso;

    const QString cliente = geraRemessaClienteRoadnet(db, progresso, diretorio, 1, qryRemessaCliente());

    // Latitude at 194 and longitude at 205, ten characters each.
    std::string linhas = esperado("remessa_cliente.txt");
    // Steps over whole records, 237 bytes and their CR LF. The expected bytes are derived from the
    // plain client file, so the two formats may differ in these columns alone.
    for (size_t inicio = 0; inicio < linhas.size(); inicio += 237 + 2) {
        // Columns 194 and 205 count from 1, hence offsets 193 and 204. Each range covers ten
        // bytes, and a point anywhere else in the record stays a point.
        for (size_t i : {size_t(193), size_t(204)})
            std::replace(linhas.begin() + long(inicio + i), linhas.begin() + long(inicio + i + 10), '.', ',');
    }
    EXPECT_EQ(conteudo(cliente), linhas);
    EXPECT_EQ(interacao.texts(), QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
}

TEST_F(RemessaWritersTest, AnEmptyQueryStillCreatesTheFile) {
    // mensagens lists the information messages a writer shows by itself, and ocultacoes how often
    // it hides the panel.
    struct Caso {
        const char* base;
        std::function<void(db::Database&, Progress&, const QString&)> escreve;
        QStringList mensagens;
        int ocultacoes;
    };
    const QString sucesso = QStringLiteral("Arquivo gerado com sucesso!");
    // The two client writers leave the panel open even when there is nothing to write. The product
    // writer hides it in both modes but reports success just for the initial load.
    const Caso casos[] = {
        {"REMESSA_CLIENTE",
         [](db::Database& d, Progress& p, const QString& dir) {
             geraRemessaCliente(d, p, dir, 1, qryRemessaCliente());
         },
         {},
         0},
        {"REMESSA_CLIENTE",
         [](db::Database& d, Progress& p, const QString& dir) {
             geraRemessaClienteRoadnet(d, p, dir, 1, qryRemessaCliente());
         },
         {sucesso},
         0},
        {"REMESSA_PRODUTO",
         [](db::Database& d, Progress& p, const QString& dir) {
             geraRemessaProduto(d, p, dir, 1, ModoRemessaProduto::Exportacao, qryRemessaProduto());
         },
         {},
         1},
        {"REMESSA_PRODUTO",
         [](db::Database& d, Progress& p, const QString& dir) {
             geraRemessaProduto(d, p, dir, 1, ModoRemessaProduto::CargaInicial, qryRemessaProduto());
         },
         {sucesso},
         1},
        {"REMESSA_PEDIDO",
         [](db::Database& d, Progress& p, const QString& dir) {
             geraRemessaPedido(d, p, dir, 1, qryRemessaPedido(), qryRemessaItensPedidos());
         },
         {QStringLiteral("Arquivos gerados com sucesso!")},
         1},
        {"REMESSA_VEICULO",
         [](db::Database& d, Progress& p, const QString& dir) {
             geraRemessaVeiculo(d, p, dir, qryRemessaVeiculo());
         },
         {sucesso},
         1},
    };
    // Both lists are emptied, so the queries find no rows while the writers still run to the end.
    stagePedidos({});
    stageVeiculos({});
    int caso = 0;
    for (const Caso& c : casos) {
        // Each case gets its own folder. The client and product names occur twice, and in a shared
        // folder the second file would get a numbered name and this check would look at the wrong
        // one.
        const QString pastaCaso = diretorio + QString::number(++caso);
        // New recorders for each case, so the counts start from zero.
        ScriptedInteraction interacao;
        ProgressoGravado progresso;
        c.escreve(db, progresso, pastaCaso);
        const QString arquivo =
            pastaCaso + u'/' + QString::fromLatin1(c.base) + u'-' + dataArquivo() + QStringLiteral(".txt");
        // Existence is checked apart from the size, because QFileInfo also reports size 0 for a
        // file that is not there.
        EXPECT_TRUE(QFileInfo::exists(arquivo)) << arquivo.toStdString();
        EXPECT_EQ(QFileInfo(arquivo).size(), 0) << arquivo.toStdString();
        EXPECT_EQ(interacao.texts(Kind::Information), c.mensagens) << caso;
        EXPECT_EQ(interacao.messages.size(), c.mensagens.size()) << caso;
        EXPECT_EQ(progresso.ocultacoes, c.ocultacoes) << caso;
    }
}

TEST_F(RemessaWritersTest, TheFirstFreeNameFollowsThePlainAndTheFirstNumberedOne) {
    // No writer has run yet, so the test has to create the folder before it can put files in it.
    QDir().mkpath(diretorio);
    for (const QString& existente : {caminho(QStringLiteral("REMESSA_CLIENTE")),
                                     caminho(QStringLiteral("REMESSA_CLIENTE"), QStringLiteral("_1"))}) {
        QFile arquivo(existente);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        // The content marks the older files, so that overwriting or appending to one would show.
        arquivo.write("anterior");
    }
    stagePedidos({1001});
    ScriptedInteraction interacao;
    NoProgress progresso;

    const QString cliente = geraRemessaCliente(db, progresso, diretorio, 1, qryRemessaCliente());

    // The plain name and "_1" are taken, so the search ends at "_2".
    EXPECT_EQ(cliente, caminho(QStringLiteral("REMESSA_CLIENTE"), QStringLiteral("_2")));
    // One staged order gives one client record, which shows that the new file was really written
    // and not just named.
    EXPECT_EQ(comprimentosLinhas(conteudo(cliente)), QList<int>{237});
    EXPECT_EQ(conteudo(caminho(QStringLiteral("REMESSA_CLIENTE"))), "anterior");
    EXPECT_EQ(conteudo(caminho(QStringLiteral("REMESSA_CLIENTE"), QStringLiteral("_1"))), "anterior");
}

TEST_F(RemessaWritersTest, AWriterThatCannotCreateItsFolderReportsItAndReturnsNoName) {
    // A file where the export folder should be.
    QDir().mkpath(QFileInfo(diretorio).path());
    {
        // Closed at the end of the block, so what stops the writers is the file's presence and not
        // an open handle.
        QFile bloqueio(diretorio);
        ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    }
    // The second half of the message is the same for all writers, since they all fail at creating
    // the folder.
    const QString motivo =
        QStringLiteral("Ocorreu o seguinte erro: Não foi possível criar o diretório ") + diretorio;
    ScriptedInteraction interacao;
    NoProgress progresso;

    // An empty name is how a caller learns of the failure; the product and vehicle writers report
    // it by message alone.
    EXPECT_EQ(geraRemessaCliente(db, progresso, diretorio, 1, qryRemessaCliente()), QString());
    EXPECT_EQ(geraRemessaClienteRoadnet(db, progresso, diretorio, 1, qryRemessaCliente()), QString());
    geraRemessaProduto(db, progresso, diretorio, 1, ModoRemessaProduto::Exportacao, qryRemessaProduto());
    EXPECT_EQ(geraRemessaPedido(db, progresso, diretorio, 1, qryRemessaPedido(), qryRemessaItensPedidos()),
              QString());
    geraRemessaVeiculo(db, progresso, diretorio, qryRemessaVeiculo());

    // One error for each call, in call order. The two client writers use the same text, which is
    // why it appears twice.
    EXPECT_EQ(interacao.texts(Kind::Error),
              (QStringList{
                  QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! \r") + motivo,
                  QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! \r") + motivo,
                  QStringLiteral("Não foi possível gerar o arquivo de remessa para produtos! \r") + motivo,
                  QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! \r") + motivo,
                  QStringLiteral("Não foi possível gerar o arquivo de remessa para veículos! \r") + motivo,
              }));
    // Five calls and five messages: no writer adds a success message after its error.
    EXPECT_EQ(interacao.messages.size(), 5);
}

} // namespace
