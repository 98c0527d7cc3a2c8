/*
 * Checks what the export writes, reports and books once layout 5 is chosen. The fixture prepares
 * the orders, the tests run either geraPedidoProdutoRoadnet or a whole ExportacaoRemessa, and the
 * results are compared byte for byte with the texts fixed at the top. A ScriptedInteraction must
 * be alive before the export starts: it is not handed to the export, yet it is where the messages
 * are read afterwards. The last two tests make writing fail, through a blocked folder and a file
 * size limit, and expect that no order is booked.
 */
#include "export/remessa_writers.h"
#include "layout_fixture.h"
#include "support/scripted_interaction.h"

#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>

namespace {

using Kind = UserInteraction::Kind;

// These texts are compared letter for letter with what the program shows, so a change of wording
// there has to be repeated here.
const QString confirmacaoGeracao = QStringLiteral(
    "Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?");
const QString confirmacaoReenvio =
    QStringLiteral("Confima a geração dos Arquivos de Remessa para os pedidos selecionados?");
const QString arquivoGerado = QStringLiteral("Arquivo gerado com sucesso!");
const QString arquivosGerados = QStringLiteral("Arquivos gerados com sucesso!");

// Worked out by hand from the fixture's items (remessa_fixture.h): weights and units of each item,
// CCO only for product 502. Order 1001's CCO item weighs 1234.5 here; its representative's name
// carries a ";" and a line break.
const std::string pedidoEsperado = "1002;77;;;30,000;0,000;3,50\r\n"
                                   "1003;300;45;REPRESENTACOES; Concei\xE7\xE3o Ltda;5,000;0,000;1,00\r\n"
                                   "1001;1234567890123456;45;REPRESENTACOES; Concei\xE7\xE3o Ltda;"
                                   "1358,500;1.234,500;16,00\r\n";
// The last column counts on across orders, 1 to 6, and does not restart at 1001. An item without
// weight leaves its field empty, as 1002;504 shows. Units are rounded per item here, which is why
// order 1002 has 3,00 and 1,00 while its Pedido line says 3,50.
const std::string produtoEsperado = "1002;501;30,000;0,000;3,00;1\r\n"
                                    "1002;504;;0,000;1,00;2\r\n"
                                    "1003;503;5,000;0,000;1,00;3\r\n"
                                    "1001;501;120,000;0,000;10,00;4\r\n"
                                    "1001;502;1234,500;1.234,500;2,00;5\r\n"
                                    "1001;503;4,000;0,000;4,00;6\r\n";

class LayoutRoadnetTest : public LayoutTest {
protected:
    // The base fixture must be set up first, because the layout and both updates work on the
    // database it prepares. The weight of 1234.5 passes a thousand, so the expected texts show
    // which column gets a thousands separator: the CCO weight reads 1.234,500, the total weight
    // 1358,500.
    void SetUp() override {
        LayoutTest::SetUp();
        usaLayout(5);
        db.execute(QStringLiteral("UPDATE norax_ven.item_pedido SET quantidade_peso = 1234.5 "
                                  "WHERE sequencial_item_pedido = 2"));
        db.execute(QStringLiteral("UPDATE norax_fin.representante SET razao_social = :r"),
                   {{QStringLiteral("r"), QStringLiteral("REPRESENTAÇÕES;\nConceição Ltda")}});
        pedidos = db.query(QStringLiteral("SELECT 0 AS selecionado, sequencial_pedido, situacao FROM "
                                          "norax_ven.pedido ORDER BY sequencial_pedido"));
    }

    // Takes the date part from dataArquivo() at every call, so the expected name is worked out
    // anew each time it is compared.
    QString caminho(const char* base) {
        return diretorio + u'/' + QString::fromLatin1(base) + u'-' + dataArquivo() + QStringLiteral(".txt");
    }

    // The order list as handed to the export. Sorted by order number, so row 0 is 1001, row 1 is
    // 1002 and row 2 is 1003; a test selects a row by setting SELECIONADO to 1.
    db::Result pedidos;
};

// One call yields both files: the Pedido path is the return value, the Produto path and the
// success flag come back through the last argument.
TEST_F(LayoutRoadnetTest, PedidoAndProdutoAreWrittenInOnePassWithDecimalCommasAndARunningLineNumber) {
    stagePedidos({1001, 1002, 1003});
    ScriptedInteraction interacao;
    ArquivosPedidoProdutoRoadnet arquivos;

    const QString pedido = geraPedidoProdutoRoadnet(db, progresso, diretorio, 1, qryRemessaPedido(),
                                                    qryRemessaItensPedidos(), &arquivos);

    EXPECT_EQ(pedido, caminho("Pedido"));
    EXPECT_EQ(arquivos.produto, caminho("Produto"));
    EXPECT_TRUE(arquivos.gravados);
    EXPECT_EQ(conteudo(pedido), pedidoEsperado);
    EXPECT_EQ(conteudo(arquivos.produto), produtoEsperado);
    EXPECT_EQ(interacao.texts(), QStringList{arquivosGerados});
    EXPECT_EQ(interacao.messages[0].kind, Kind::Information);
    EXPECT_EQ(progresso.legendas,
              QStringList{QStringLiteral("Gerando arquivo ") + pedido + QStringLiteral("...")});
    // The progress total counts the three orders, not the six item lines written beside them.
    EXPECT_EQ(progresso.totais, QList<int>{3});
    EXPECT_EQ(progresso.ocultacoes, 1);
}

// An empty staging list is no error: both files exist with no bytes in them, and the success
// message still appears.
TEST_F(LayoutRoadnetTest, WithoutStagedOrdersBothFilesAreCreatedEmpty) {
    stagePedidos({});
    ScriptedInteraction interacao;
    ArquivosPedidoProdutoRoadnet arquivos;

    const QString pedido = geraPedidoProdutoRoadnet(db, progresso, diretorio, 1, qryRemessaPedido(),
                                                    qryRemessaItensPedidos(), &arquivos);

    EXPECT_EQ(conteudo(pedido), "");
    EXPECT_EQ(conteudo(arquivos.produto), "");
    EXPECT_EQ(interacao.texts(), QStringList{arquivosGerados});
}

TEST_F(LayoutRoadnetTest, GerarWritesTheRoadnetFilesAndBooksTheOrdersWithThePedidoPath) {
    for (int linha = 0; linha < 3; ++linha)
        pedidos.setValue(linha, QStringLiteral("SELECIONADO"), 1);
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    // The rows are passed as 1003, 1001, 1002, but the lines in the files keep the order 1002,
    // 1003, 1001 of the expected texts, so the row order does not reach them.
    EXPECT_TRUE(exportacao.geraArquivosRemessa({pedidos, {2, 0, 1}}));

    // The client file as PathFind's, with decimal commas in the coordinates; no product master.
    std::string clientes = esperado("remessa_cliente.txt");
    // A record has 237 characters and a two-byte line end, so the next one starts 239 further on.
    // The coordinates are the ten characters from 193 and the ten from 204; points elsewhere in
    // the record stay as they are.
    for (size_t inicio = 0; inicio < clientes.size(); inicio += 237 + 2)
        for (size_t i : {size_t(193), size_t(204)})
            std::replace(clientes.begin() + long(inicio + i), clientes.begin() + long(inicio + i + 10), '.',
                         ',');
    EXPECT_EQ(conteudo(caminho("REMESSA_CLIENTE")), clientes);
    EXPECT_EQ(conteudo(caminho("Pedido")), pedidoEsperado);
    EXPECT_EQ(conteudo(caminho("Produto")), produtoEsperado);
    EXPECT_EQ(arquivosGravados(),
              (QStringList{caminho("Pedido"), caminho("Produto"), caminho("REMESSA_CLIENTE")}));
    // This list follows the order of writing, client file first, unlike the directory listing
    // above, which is compared in name order.
    EXPECT_EQ(exportacao.arquivosGerados(),
              (QStringList{caminho("REMESSA_CLIENTE"), caminho("Pedido"), caminho("Produto")}));
    EXPECT_EQ(interacao.texts(), (QStringList{confirmacaoGeracao, arquivoGerado, arquivosGerados}));
    const QString arquivo = caminho("Pedido");
    // Every order is booked with the Pedido path, not with that of Produto or of the client file.
    EXPECT_EQ(integracao(),
              (QStringList{QStringLiteral("1001 L E ") + arquivo, QStringLiteral("1002 L E ") + arquivo,
                           QStringLiteral("1003 L E ") + arquivo}));
}

TEST_F(LayoutRoadnetTest, ReenviarWritesTheRoadnetFilesAgainNotPathfinds) {
    // Rows 1 and 2 are passed to the export too, but stay unselected, so only order 1001 may
    // appear in the file and in the bookkeeping.
    pedidos.setValue(0, QStringLiteral("SELECIONADO"), 1);
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    EXPECT_TRUE(exportacao.reenviaArquivosRemessa({pedidos, {0, 1, 2}}));

    EXPECT_EQ(interacao.texts(), (QStringList{confirmacaoReenvio, arquivoGerado, arquivosGerados}));
    EXPECT_EQ(arquivosGravados(),
              (QStringList{caminho("Pedido"), caminho("Produto"), caminho("REMESSA_CLIENTE")}));
    EXPECT_EQ(conteudo(caminho("Pedido")), "1001;1234567890123456;45;REPRESENTACOES; Concei\xE7\xE3o Ltda;"
                                           "1358,500;1.234,500;16,00\r\n");
    EXPECT_EQ(integracao(), QStringList{QStringLiteral("1001 L E ") + caminho("Pedido")});
}

TEST_F(LayoutRoadnetTest, OrdersWhoseFileCouldNotBeWrittenStayPending) {
    // A file where the export folder should be: no file can be created in it.
    QDir().mkpath(QFileInfo(diretorio).path());
    {
        // The inner block closes the file before the export runs; the empty file left behind
        // occupies the folder's name.
        QFile bloqueio(diretorio);
        ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    }
    pedidos.setValue(0, QStringLiteral("SELECIONADO"), 1);
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    EXPECT_FALSE(exportacao.geraArquivosRemessa({pedidos, {0, 1, 2}}));

    // Both errors carry the same reason: a failed client file does not keep the export from trying
    // the order file.
    const QString motivo =
        QStringLiteral("Ocorreu o seguinte erro: Não foi possível criar o diretório ") + diretorio;
    EXPECT_EQ(interacao.texts(Kind::Error),
              (QStringList{
                  QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! \r") + motivo,
                  QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! \r") + motivo}));
    EXPECT_EQ(integracao(), QStringList());
    EXPECT_EQ(exportacao.arquivosGerados(), QStringList());
    EXPECT_FALSE(exportacao.listasAlteradas());
}

// The size a process may give a file, as a full disk or a quota would stop it.
class LimiteTamanhoArquivo {
public:
    // The limit holds for the whole process, so an object of this class should live no longer than
    // the export under test.
    explicit LimiteTamanhoArquivo(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &anterior_);
        sinalAnterior_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of the process
        rlimit limite = anterior_;
        // Only the soft limit goes down. The hard limit stays, which lets an unprivileged process
        // raise the soft one again in the destructor.
        limite.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limite);
    }
    // The limit is lifted before the signal handler returns; the other way round, an oversized
    // write in between could end the process.
    ~LimiteTamanhoArquivo() {
        setrlimit(RLIMIT_FSIZE, &anterior_);
        std::signal(SIGXFSZ, sinalAnterior_);
    }

private:
    rlimit anterior_{};
    void (*sinalAnterior_)(int) = nullptr;
};

TEST_F(LayoutRoadnetTest, AFullDiskWhileWritingPedidoBooksNoOrder) {
    for (int linha = 0; linha < 3; ++linha)
        pedidos.setValue(linha, QStringLiteral("SELECIONADO"), 1);
    ScriptedInteraction interacao;
    // Starts as true, so the false expected below can only come from the export.
    bool resultado = true;
    {
        // Room for the first two Pedido lines, not for the third.
        LimiteTamanhoArquivo limite(100);
        // The limit of 100 bytes leaves room for Pedido lines of 29 and 61 bytes, 90 together. The
        // client file meets the same limit, as one of its records alone has 237 characters.
        ExportacaoRemessa exportacao(db, progresso, parametros);
        resultado = exportacao.geraArquivosRemessa({pedidos, {0, 1, 2}});
    }

    EXPECT_FALSE(resultado);
    const QStringList erros = interacao.texts(Kind::Error);
    // Stops the test here if the count differs, since erros[1] is read next. The first error
    // belongs to the client file.
    ASSERT_EQ(erros.size(), 2) << interacao.texts().join(u'\n').toStdString();
    EXPECT_TRUE(
        erros[1].startsWith(QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! "
                                           "\rOcorreu o seguinte erro: Erro ao gravar o arquivo ") +
                            caminho("Pedido")))
        << erros[1].toStdString();
    EXPECT_EQ(integracao(), QStringList());
}

} // namespace
