/*
 * Exercises the remittance export against a test database and checks the messages shown, the files
 * on disk, the rows of pedido_integracao and the order numbers staged in clausula_in. The fixture
 * holds the parameters row and the order list as query results; a test ticks rows, chooses which
 * are displayed and hands them to an ExportacaoRemessa. The export is given those results rather
 * than the tables, so an UPDATE counts only after the result is read again. One transaction,
 * opened in SetUp, covers each test. The later tests make a writer or the bookkeeping fail and
 * check what still runs.
 */
#include "export/exportacao_remessa.h"
#include "remessa_fixture.h"
#include "support/scripted_interaction.h"

#include <QDirIterator>
#include <csignal>
#include <sys/resource.h>

namespace {

using Kind = UserInteraction::Kind;

// These texts are compared whole, spelling and accents included, so a change of wording in the
// export must be repeated here.
const QString confirmacaoGeracao = QStringLiteral(
    "Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?");
// Asked by reenviaArquivosRemessa, while confirmacaoGeracao belongs to geraArquivosRemessa, so the
// question also shows which of the two paths ran.
const QString confirmacaoReenvio =
    QStringLiteral("Confima a geração dos Arquivos de Remessa para os pedidos selecionados?");
const QString sucesso = QStringLiteral("Arquivos gerados com sucesso!");

// Holds the inputs of one export. parametros and pedidos are snapshots that a test may edit in
// memory or read again.
class ExportacaoRemessaTest : public RemessaTest {
protected:
    void SetUp() override {
        RemessaTest::SetUp();
        db.begin(); // the server's date stays that of the file names the test expects
        abreParametros();
        abreLista();
    }

    // Call it again after an UPDATE of norax_ven.parametros; an export built from the earlier
    // result would still see the old folder or layout.
    void abreParametros() {
        parametros = db.query(QStringLiteral("SELECT * FROM norax_ven.parametros WHERE codigo_empresa = 1"));
    }

    // The order list as the console holds it, every row displayed and none ticked.
    void abreLista() {
        pedidos = db.query(QStringLiteral("SELECT 0 AS selecionado, sequencial_pedido, situacao FROM "
                                          "norax_ven.pedido ORDER BY sequencial_pedido"));
        // The list has the orders 1001 to 1003, which the ORDER BY puts in rows 0 to 2. A fourth
        // order would need its index added here to be displayed.
        exibidas = {0, 1, 2};
    }

    // The sent list: each order with the file its booking names.
    void abreListaEnviados() {
        // The JOIN leaves out orders without a booking, so after an export of 1001 alone the list
        // has a single row, and row 0 is that order.
        pedidos = db.query(
            QStringLiteral("SELECT 0 AS selecionado, p.sequencial_pedido, p.situacao, i.nome_arquivo FROM "
                           "norax_ven.pedido p "
                           "JOIN norax_ven.pedido_integracao i ON i.sequencial_pedido = p.sequencial_pedido "
                           "ORDER BY p.sequencial_pedido"));
        // The bookings decide how many rows there are, so the indexes left by abreLista could
        // point past the end.
        exibidas.clear();
        for (int linha = 0; linha < pedidos.rowCount(); ++linha)
            exibidas << linha;
    }

    // Ticks rows in the snapshot only; the database is not touched, and reading the list again
    // drops the ticks. The arguments are rows of pedidos, not positions in exibidas.
    void marca(std::initializer_list<int> linhas) {
        for (const int linha : linhas)
            pedidos.setValue(linha, QStringLiteral("SELECIONADO"), 1);
    }

    // The suffix goes between the date and the extension: with _1 the name ends in the date
    // followed by _1.txt, as a second export under the same date gets it.
    QString caminho(const QString& base, const QString& sufixo = {}) {
        return diretorio + u'/' + base + u'-' + dataArquivo() + sufixo + QStringLiteral(".txt");
    }

    // Searches the whole temporary folder with its subfolders, so a file written outside the
    // export folder is counted too. QDirIterator promises no order, which does no harm here
    // because the callers check only the number of files or that there are none.
    QStringList arquivosGravados() {
        QStringList nomes;
        QDirIterator it(pasta.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            nomes << it.next();
        return nomes;
    }

    // order -> "id situation integration file"
    QStringList integracao() {
        // Joins the five columns with blanks, so a row reads 1001 2 L E and then the path of the
        // order file. An order booked twice would give two entries, told apart by the id.
        const db::Result linhas = db.query(QStringLiteral(
            "SELECT sequencial_pedido, id_pedido_integracao, situacao_pedido, situacao_integracao, "
            "nome_arquivo "
            "FROM norax_ven.pedido_integracao ORDER BY sequencial_pedido, id_pedido_integracao"));
        QStringList texto;
        for (int l = 0; l < linhas.rowCount(); ++l) {
            QStringList campos;
            for (int c = 0; c < linhas.columnCount(); ++c)
                campos << linhas.value(l, c).toString();
            texto << campos.join(u' ');
        }
        return texto;
    }

    // Gives the numbers held under key 1 of the staging table, sorted by number. It therefore
    // shows which orders were staged, but not in which order.
    QList<int> staged() {
        const db::Result linhas =
            db.query(QStringLiteral("SELECT numero FROM norax.clausula_in WHERE chave = 1 ORDER BY numero"));
        QList<int> numeros;
        for (int l = 0; l < linhas.rowCount(); ++l)
            numeros << linhas.value(l, 0).toInt();
        return numeros;
    }

    db::Result parametros;
    db::Result pedidos;
    // Row indexes into pedidos in the order shown on screen. The export takes only the rows that
    // are both listed here and ticked.
    QList<int> exibidas;
    ProgressoGravado progresso;
};

// The display order shows in the booking ids: 1003 is first on screen and gets id 1, 1001 gets 2
// and 1002 gets 3. integracao sorts by order number, so the ids read 2, 1 and 3 only by chance of
// reading; what counts is each order's own id.
TEST_F(ExportacaoRemessaTest, PathfindWritesTheThreeFilesAndBooksTheOrdersInDisplayOrder) {
    marca({0, 1, 2});
    exibidas = {2, 0, 1}; // sorted by the user: 1003, 1001, 1002
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    EXPECT_TRUE(exportacao.geraArquivosRemessa({pedidos, exibidas}));

    // The list must match exactly, so one more message, such as a writer's error, fails the test.
    EXPECT_EQ(interacao.texts(), (QStringList{confirmacaoGeracao, sucesso}));
    EXPECT_EQ(conteudo(caminho(QStringLiteral("REMESSA_CLIENTE"))), esperado("remessa_cliente.txt"));
    EXPECT_EQ(conteudo(caminho(QStringLiteral("REMESSA_PRODUTO"))), esperado("remessa_produto.txt"));
    EXPECT_EQ(conteudo(caminho(QStringLiteral("REMESSA_PEDIDO"))), esperado("remessa_pedido.txt"));
    EXPECT_EQ(arquivosGravados().size(), 3);
    // A booking names the order file with its full path; the client and product files are not
    // recorded.
    const QString arquivo = caminho(QStringLiteral("REMESSA_PEDIDO"));
    EXPECT_EQ(integracao(),
              (QStringList{QStringLiteral("1001 2 L E ") + arquivo, QStringLiteral("1002 3 L E ") + arquivo,
                           QStringLiteral("1003 1 L E ") + arquivo}));
    EXPECT_EQ(staged(), (QList<int>{1001, 1002, 1003}));
    EXPECT_TRUE(exportacao.listasAlteradas());
}

// Rows 0 and 1 are ticked and rows 0 and 2 are displayed, so only row 0, order 1001, meets both
// conditions. Row 2 is visible but not ticked, and is left out as well.
TEST_F(ExportacaoRemessaTest, AnOrderTickedThenFilteredOutIsNeitherWrittenNorBooked) {
    marca({0, 1});
    exibidas = {0, 2}; // a grid filter hides 1002
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    EXPECT_TRUE(exportacao.geraArquivosRemessa({pedidos, exibidas}));

    // The orders of the files are the orders booked: 1002 stays pending for a later export.
    EXPECT_EQ(staged(), QList<int>{1001});
    const std::string arquivoPedidos = conteudo(caminho(QStringLiteral("REMESSA_PEDIDO")));
    // A single line of 322 characters: 118 for the order and 68 for each of its three items. A
    // second order would add another length to the list.
    EXPECT_EQ(comprimentosLinhas(arquivoPedidos), QList<int>{118 + 3 * 68});
    // The order number is filled with zeros to 15 digits. Searching for the whole field keeps 1002
    // from matching a part of some other value.
    EXPECT_NE(arquivoPedidos.find("000000000001001"), std::string::npos);
    EXPECT_EQ(arquivoPedidos.find("000000000001002"), std::string::npos);
    EXPECT_EQ(integracao(),
              QStringList{QStringLiteral("1001 1 L E ") + caminho(QStringLiteral("REMESSA_PEDIDO"))});
}

// The second export must reuse the row of the first: id 1 stays, while the situation and the file
// name are replaced.
TEST_F(ExportacaoRemessaTest, ExportingAnOrderTwiceKeepsOneRowWithTheNewFile) {
    marca({0});
    ScriptedInteraction interacao;
    {
        ExportacaoRemessa exportacao(db, progresso, parametros);
        EXPECT_TRUE(exportacao.geraArquivosRemessa({pedidos, exibidas}));
    }
    // Cancelled after it was sent, then sent again from the sent list.
    db.execute(QStringLiteral("UPDATE norax_ven.pedido SET situacao = 'C' WHERE sequencial_pedido = 1001"));
    // Reading the list again brings in situation C and drops the tick, so the row has to be ticked
    // once more.
    abreListaEnviados();
    marca({0});
    {
        ExportacaoRemessa exportacao(db, progresso, parametros);
        EXPECT_TRUE(exportacao.reenviaArquivosRemessa({pedidos, exibidas}));
    }

    EXPECT_EQ(interacao.texts(), (QStringList{confirmacaoGeracao, sucesso, confirmacaoReenvio, sucesso}));
    EXPECT_EQ(integracao(), QStringList{QStringLiteral("1001 1 C E ") +
                                        caminho(QStringLiteral("REMESSA_PEDIDO"), QStringLiteral("_1"))});
    // The second export drew a value it did not use.
    EXPECT_EQ(escalar(db, QStringLiteral("SELECT last_value FROM norax_ven.sq_pedido_integracao")).toInt(),
              2);
    // Three files from each export: the second takes new names and leaves the first files in
    // place.
    EXPECT_EQ(arquivosGravados().size(), 6);
}

// Puts the same refusal through both entry points by a pointer to member. The number 999, staged
// beforehand, must survive, which shows that the staging table is not replaced until the user has
// agreed.
TEST_F(ExportacaoRemessaTest, AnsweringNoWritesAndBooksNothing) {
    struct Caso {
        const char* lista;
        bool (ExportacaoRemessa::*exporta)(const ListaPedidos&);
        QString pergunta;
    };
    const Caso casos[] = {
        {"pending", &ExportacaoRemessa::geraArquivosRemessa, confirmacaoGeracao},
        {"sent", &ExportacaoRemessa::reenviaArquivosRemessa, confirmacaoReenvio},
    };
    marca({0, 1, 2});
    InsereClausulaIn(db, 1, qlonglong(999)); // left by an earlier action
    for (const Caso& caso : casos) {
        ScriptedInteraction interacao;
        // The only scripted answer goes to the confirmation. Tests that leave answers unset go
        // ahead as if the user had agreed.
        interacao.answers = {false};
        ExportacaoRemessa exportacao(db, progresso, parametros);

        EXPECT_FALSE((exportacao.*caso.exporta)({pedidos, exibidas})) << caso.lista;

        EXPECT_EQ(interacao.texts(), QStringList{caso.pergunta}) << caso.lista;
        EXPECT_FALSE(exportacao.listasAlteradas()) << caso.lista;
    }
    EXPECT_EQ(arquivosGravados(), QStringList());
    // Answering No comes before the export folder is created, so not even an empty folder may be
    // left behind.
    EXPECT_FALSE(QFileInfo::exists(diretorio));
    EXPECT_EQ(integracao(), QStringList());
    EXPECT_EQ(staged(), QList<int>{999});
}

// The confirmation comes before these checks, so each case shows two messages, the question and
// one error. A folder made of blanks counts as missing, just like a null one.
TEST_F(ExportacaoRemessaTest, StopsWithoutAFolderOrWithoutATick) {
    struct Caso {
        const char* situacao;
        QVariant caminho;
        bool marcado;
        QString mensagem;
    };
    const Caso casos[] = {
        {"no folder", QStringLiteral("   "), true,
         QStringLiteral(
             "OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" nos "
             "Parâmetros Venda aba \"Roteirização\". Por favor verifique.")},
        {"null folder", QVariant(), true,
         QStringLiteral(
             "OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" nos "
             "Parâmetros Venda aba \"Roteirização\". Por favor verifique.")},
        {"nothing ticked", diretorio, false,
         QStringLiteral(
             "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique.")},
    };
    for (const Caso& caso : casos) {
        db.execute(QStringLiteral("UPDATE norax_ven.parametros SET caminho_gravacao_arquivo_exp = :c"),
                   {{QStringLiteral("c"), caso.caminho}});
        // Both results are read again for each case, so neither the folder nor the tick of the
        // case before carries over.
        abreParametros();
        abreLista();
        if (caso.marcado)
            marca({0});
        ScriptedInteraction interacao;
        // A new panel for each case starts its count of hidings at zero.
        ProgressoGravado painel;
        ExportacaoRemessa exportacao(db, painel, parametros);

        EXPECT_FALSE(exportacao.geraArquivosRemessa({pedidos, exibidas})) << caso.situacao;

        EXPECT_EQ(interacao.texts(Kind::Error), QStringList{caso.mensagem}) << caso.situacao;
        EXPECT_EQ(interacao.messages.size(), 2) << caso.situacao;
        EXPECT_EQ(painel.ocultacoes, 1) << caso.situacao;
    }
    EXPECT_EQ(arquivosGravados(), QStringList());
    EXPECT_EQ(integracao(), QStringList());
}

// The layout is checked before the confirmation: each run shows exactly one message, and it is not
// the question. Code 4 is known and gives a warning, 0 and 7 give an error that names the code,
// and null is reported as 0.
TEST_F(ExportacaoRemessaTest, RavexSaysItsExportIsNotAvailableAndUnknownCodesAreRefused) {
    struct Caso {
        QVariant codigo;
        Kind tipo;
        QString mensagem;
    };
    const auto indisponivel = [](const char* legenda) {
        return QStringLiteral(
                   "A exportação do layout \"%1\" ainda não está disponível. Nenhum arquivo foi gerado.")
            .arg(QString::fromUtf8(legenda));
    };
    const auto recusado = [](int codigo) {
        return QStringLiteral(
                   "OPERAÇÃO NÃO PERMITIDA! O layout de exportação de dados %1 não corresponde a nenhum "
                   "roteirizador. Por favor verifique os Parâmetros Venda aba \"Roteirização\".")
            .arg(codigo);
    };
    const Caso casos[] = {
        {4, Kind::Warning, indisponivel("Integração Pedidos Ravex 2.0")},
        {0, Kind::Error, recusado(0)},
        {7, Kind::Error, recusado(7)},
        {QVariant(), Kind::Error, recusado(0)},
    };
    marca({0, 1, 2});
    for (const Caso& caso : casos) {
        db.execute(QStringLiteral("UPDATE norax_ven.parametros SET layout_exportacao_dados = :c"),
                   {{QStringLiteral("c"), caso.codigo}});
        abreParametros();
        // Generating and re-sending must refuse in the same way, so each code runs twice.
        for (const bool reenvio : {false, true}) {
            ScriptedInteraction interacao;
            ExportacaoRemessa exportacao(db, progresso, parametros);
            EXPECT_FALSE(reenvio ? exportacao.reenviaArquivosRemessa({pedidos, exibidas})
                                 : exportacao.geraArquivosRemessa({pedidos, exibidas}));
            // ASSERT instead of EXPECT, because the next lines read messages[0].
            ASSERT_EQ(interacao.messages.size(), 1) << caso.codigo.toInt();
            EXPECT_EQ(interacao.messages[0].kind, caso.tipo) << caso.codigo.toInt();
            EXPECT_EQ(interacao.messages[0].text, caso.mensagem);
        }
    }
    // A company without a parameters row has no layout.
    {
        ScriptedInteraction interacao;
        // A default Result has no rows to take the code from, and the export reports layout 0, as
        // it does for a null column.
        const db::Result semParametros;
        ExportacaoRemessa exportacao(db, progresso, semParametros);
        EXPECT_FALSE(exportacao.geraArquivosRemessa({pedidos, exibidas}));
        EXPECT_EQ(interacao.texts(), QStringList{recusado(0)});
    }
    EXPECT_EQ(arquivosGravados(), QStringList());
    EXPECT_EQ(integracao(), QStringList());
}

// The size limit a process may write to a file, as a full disk or a quota would stop it.
class LimiteTamanhoArquivo {
public:
    // Lowers only the soft limit and keeps the hard one, so an ordinary process may raise it again
    // afterwards. The signal is ignored before the limit goes down, because SIGXFSZ ends the
    // process by default. The limit holds for the whole process, not for a single file.
    explicit LimiteTamanhoArquivo(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &anterior_);
        sinalAnterior_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of the process
        rlimit limite = anterior_;
        limite.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limite);
    }
    // Lifts the limit before it restores the signal handler, so the default action cannot meet a
    // limit still in force.
    ~LimiteTamanhoArquivo() {
        libera();
        std::signal(SIGXFSZ, sinalAnterior_);
    }
    // Only puts the saved limit back, so it may be called more than once: the test frees the limit
    // midway and the destructor does it again.
    void libera() { setrlimit(RLIMIT_FSIZE, &anterior_); }

private:
    rlimit anterior_{};
    void (*sinalAnterior_)(int) = nullptr;
};

// The client file breaks off inside its second line. The export reports the error, keeps the 300
// bytes, writes the other two files and books the orders, and it returns true although one file is
// incomplete.
TEST_F(ExportacaoRemessaTest, AWriterFailingMidwayKeepsWhatItWroteAndTheNextWritersAndTheBookkeepingRun) {
    marca({0, 1, 2});
    ScriptedInteraction interacao;
    {
        // The client file, two lines of 239 bytes, stops at 300; the next files are free again.
        LimiteTamanhoArquivo limite(300);
        // The caption that announces the product file comes between the two writers, so only the
        // client file meets the limit. The callback holds limite by reference and may run only
        // inside this block.
        progresso.aoIniciar = [&](const QString& legenda) {
            if (legenda.contains(QStringLiteral("REMESSA_PRODUTO")))
                limite.libera();
        };
        ExportacaoRemessa exportacao(db, progresso, parametros);
        EXPECT_TRUE(exportacao.geraArquivosRemessa({pedidos, exibidas}));
    }

    const QString cliente = caminho(QStringLiteral("REMESSA_CLIENTE"));
    ASSERT_EQ(interacao.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(interacao.texts(Kind::Error)[0].startsWith(
        QStringLiteral(
            "Não foi possível gerar o arquivo de remessa para clientes! \rOcorreu o seguinte erro: Erro ao "
            "gravar o arquivo ") +
        cliente))
        << interacao.texts(Kind::Error)[0].toStdString();
    EXPECT_EQ(conteudo(cliente), esperado("remessa_cliente.txt").substr(0, 300));
    EXPECT_EQ(conteudo(caminho(QStringLiteral("REMESSA_PRODUTO"))), esperado("remessa_produto.txt"));
    EXPECT_EQ(conteudo(caminho(QStringLiteral("REMESSA_PEDIDO"))), esperado("remessa_pedido.txt"));
    EXPECT_EQ(interacao.texts(Kind::Information), QStringList{sucesso});
    EXPECT_EQ(integracao().size(), 3);
    EXPECT_TRUE(integracao()[0].endsWith(caminho(QStringLiteral("REMESSA_PEDIDO"))));
}

// Row 0 is recorded before row 1 fails, so the lists on screen have to be searched again even
// though the call throws. A writer's error becomes a message, whereas this one reaches the caller
// as a DatabaseError.
TEST_F(ExportacaoRemessaTest, ABookkeepingErrorEscapesAfterMarkingTheListsForANewSearch) {
    marca({0, 1});
    // A value the column cannot hold makes the second record fail in the database.
    pedidos.setValue(1, QStringLiteral("SITUACAO"), QStringLiteral("LONGA DEMAIS"));
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    EXPECT_THROW(exportacao.geraArquivosRemessa({pedidos, exibidas}), db::DatabaseError);

    EXPECT_TRUE(exportacao.listasAlteradas());
}

} // namespace

namespace {

// In PostgreSQL a failed statement blocks the open transaction until a rollback, in full or to a
// savepoint. The product and order files can be complete here only if the export clears that state
// before the next writer runs its queries.
TEST_F(ExportacaoRemessaTest, AFailedQueryInsideTheHostsTransactionDoesNotStopTheNextWriters) {
    // The premise of the test: outside a transaction a failed query would not affect the queries
    // after it.
    ASSERT_TRUE(db.inTransaction());
    // The client query reads the client types; nothing else does.
    db.execute(QStringLiteral("ALTER TABLE norax_fin.tipo_cadastro RENAME TO tipo_cadastro_fora"));
    marca({0, 1, 2});
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    EXPECT_TRUE(exportacao.geraArquivosRemessa({pedidos, exibidas}));

    ASSERT_EQ(interacao.texts(Kind::Error).size(), 1);
    const QString erro = interacao.texts(Kind::Error)[0];
    EXPECT_TRUE(erro.startsWith(QStringLiteral(
        "Não foi possível gerar o arquivo de remessa para clientes! \rOcorreu o seguinte erro: ")));
    EXPECT_TRUE(erro.contains(QStringLiteral("tipo_cadastro"))) << erro.toStdString();
    // The query fails before any client file exists, whereas a write that fails midway leaves the
    // part already written.
    EXPECT_FALSE(QFileInfo::exists(caminho(QStringLiteral("REMESSA_CLIENTE"))));
    EXPECT_EQ(conteudo(caminho(QStringLiteral("REMESSA_PRODUTO"))), esperado("remessa_produto.txt"));
    EXPECT_EQ(conteudo(caminho(QStringLiteral("REMESSA_PEDIDO"))), esperado("remessa_pedido.txt"));
    EXPECT_EQ(interacao.texts(Kind::Information), QStringList{sucesso});
    EXPECT_EQ(integracao().size(), 3);
}

} // namespace
