/*
 * Checks the layouts built from the rows of the console's list: layout 1 writes CLI and PED text
 * files and layout 2 writes CLI and PED workbooks, while a table of refusals also covers layout 5.
 * listaConsole supplies a fixed list in memory; a test ticks rows, passes a display order and
 * compares messages, files and bookings with exact values. The layout must be stored and the
 * parameters read before the ExportacaoRemessa is built. File names carry the server's time to the
 * second, so the tests find files by prefix and accept the seconds since the start.
 */
#include "export/arquivo_lista_writer.h"
#include "layout_fixture.h"
#include "support/scripted_interaction.h"
#include "support/spreadsheet_reader.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

using Kind = UserInteraction::Kind;

const QString confirmacaoGeracao = QStringLiteral(
    "Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?");
const QString confirmacaoReenvio =
    QStringLiteral("Confima a geração dos Arquivos de Remessa para os pedidos selecionados?");
// Shown a single time at the end, even when both CLI and PED were written.
const QString arquivoGerado = QStringLiteral("Arquivo gerado com sucesso!");
// Asked for each workbook whose name is already taken. The line break is part of the text
// compared.
const QString sobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");

// A blank-filled field of a fixed-width line, in Windows-1252 bytes: on the left or on the right.
std::string esq(int largura, const std::string& v) {
    // v must not be longer than largura: the subtraction is unsigned and would wrap to a huge
    // count, which makes std::string throw. A width of 15 and the text 123 give 12 blanks and then
    // 123.
    return std::string(size_t(largura) - v.size(), ' ') + v;
}
// Widths count bytes, so the expected texts write accented letters as one-byte escapes. SÃO PAULO
// then has 9 bytes and gets 21 blanks in a field of 30; in UTF-8 it would have 10 and lose one
// blank.
std::string dir(int largura, const std::string& v) {
    return v + std::string(size_t(largura) - v.size(), ' ');
}

// Names and values are matched by position, 23 of each. A column added here needs a value at the
// same place in all four rows of listaConsole.
const QStringList colunasLista{"SELECIONADO",
                               "SEQUENCIAL_PEDIDO",
                               "CODIGO_CLIENTE",
                               "PEDIDO_INATIVO",
                               "TOTAL_PESO",
                               "TOTAL_QTDE",
                               "VALOR_TOTAL",
                               "TEMPO_SERVICO",
                               "SITUACAO",
                               "DATA_ENTREGA",
                               "NOME_FANTAZIA",
                               "RAZAO_SOCIAL",
                               "ENDERECO",
                               "NUMERO",
                               "BAIRRO",
                               "CIDADE",
                               "UF",
                               "ESTADO",
                               "CEP",
                               "TELEFONE",
                               "FAX",
                               "SEQUENCIAL_REGIAO_VENDA",
                               "NOME"};

// At 71 characters it exceeds both limits under test: the CLI text file cuts it after 60, at
// CONSOLAÇ, and the client workbook after 50, at BAIRRO D.
const QString razaoLonga =
    QStringLiteral("SUPERMERCADOS E PANIFICADORA BOM PREÇO DO BAIRRO DA CONSOLAÇÃO LTDA EPP");

// The console's list as its query delivers the rows (numbers as doubles, dates as date-times), the
// fields the grid keeps in hidden columns included. Rows 0 and 2 are orders of the same client.
db::Result listaConsole() {
    const QDateTime entrega(QDate(2026, 12, 15), QTime(0, 0));
    // The rows carry the edge cases. Row 1 has a null delivery date, line breaks and a tab inside
    // its texts, an 18-character street number, the S flag and situation C. Row 2 repeats the
    // client of row 0 with other amounts, so that client must be written once and its orders
    // twice. Row 3 brings client 555 and is left unticked except where a test needs a client never
    // sent.
    QList<QVariantList> linhas{
        {0.0,
         1001.0,
         123.0,
         QVariant(),
         1234.5,
         10.0,
         517.0,
         20.0,
         "L",
         entrega,
         "MERCADO BOM PREÇO",
         razaoLonga,
         "AVENIDA BRASIL, 1500",
         "1500",
         "CENTRO",
         QStringLiteral("SÃO PAULO"),
         "SP",
         QStringLiteral("São Paulo"),
         "01310100",
         "1133221010",
         "1133221010",
         1.0,
         QStringLiteral("Grande São Paulo")},
        {0.0,
         1002.0,
         77.0,
         "S",
         0.5,
         2.5,
         60.0,
         30.0,
         "C",
         QVariant(),
         QStringLiteral("JOSÉ\nFILHOS"),
         QStringLiteral("José & Filhos\tComércio Ltda"),
         "RUA DIREITA, 123456789012345678",
         "123456789012345678",
         "VILA\r\nNOVA",
         "SANTOS",
         "SP",
         QStringLiteral("São Paulo"),
         "11010000",
         QVariant(),
         QVariant(),
         2.0,
         "Litoral"},
        {0.0,
         1003.0,
         123.0,
         QVariant(),
         12.25,
         3.0,
         100.5,
         20.0,
         "L",
         QDateTime(QDate(2026, 12, 16), QTime(8, 30)),
         "MERCADO BOM PREÇO",
         razaoLonga,
         "AVENIDA BRASIL, 1500",
         "1500",
         "CENTRO",
         QStringLiteral("SÃO PAULO"),
         "SP",
         QStringLiteral("São Paulo"),
         "01310100",
         "1133221010",
         "1133221010",
         1.0,
         QStringLiteral("Grande São Paulo")},
        {0.0,
         1004.0,
         555.0,
         QVariant(),
         1.0,
         1.0,
         1.0,
         20.0,
         "L",
         QVariant(),
         "NAO MARCADO",
         "NAO MARCADO LTDA",
         "RUA A, 1",
         "1",
         "B",
         "C",
         "PR",
         QStringLiteral("Paraná"),
         "80000000",
         QVariant(),
         QVariant(),
         4.0,
         QStringLiteral("Paraná")},
    };
    return db::Result(colunasLista, linhas);
}

// The list is built in memory and not read from the database, so a booking that repeats a value
// changed only here shows that the export took it from the list. Tests select the layout
// themselves or through a derived fixture.
class LayoutGradeTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        lista = listaConsole();
    }

    // Takes indexes into lista, not display positions: with the display order {2, 0, 1, 3},
    // ticking 0 still means order 1001.
    void marca(std::initializer_list<int> linhas) {
        for (const int linha : linhas)
            lista.setValue(linha, QStringLiteral("SELECIONADO"), 1);
    }

    // The names a file of this export may have: the server's date and time at the start of the
    // transaction and every second since.
    QDateTime agoraServidor() {
        // clock_timestamp keeps moving inside a transaction, whereas now() would stay at the time
        // of begin. Whole seconds are enough because the file names go no finer.
        return escalar(db, QStringLiteral("SELECT date_trunc('second', clock_timestamp())::timestamp"))
            .toDateTime();
    }

    // The names the export may have taken from the server's clock since `inicio`.
    QStringList nomesPossiveis(const QString& prefixo, const QString& extensao, const QDateTime& inicio) {
        // With inicio at 10:15:00 and the clock now at 10:15:02, the result has three names,
        // ending in 00, 01 and 02 seconds. inicio must be read before the export, or the second it
        // used could be missing.
        const QDateTime agora = agoraServidor();
        QStringList nomes;
        for (QDateTime t = inicio; t <= agora; t = t.addSecs(1))
            nomes << prefixo + t.toString(QStringLiteral("ddMMyyyy_HHmmss")) + extensao;
        return nomes;
    }

    // The one file of the folder whose name starts with `prefixo`.
    QString arquivo(const QString& prefixo) {
        // Returns an empty text for no match and also for several, so an empty result alone does
        // not prove that the folder has no such file.
        QStringList achados;
        for (const QString& caminho : arquivosGravados())
            if (QFileInfo(caminho).fileName().startsWith(prefixo))
                achados << caminho;
        return achados.size() == 1 ? achados.first() : QString();
    }

    db::Result lista;
};

// Day, month, hour, minute and second are padded with zeros: 2 January 2026 at 00:00:01 becomes
// 02012026_000001.
TEST(CarimboArquivoLista, ServerDateAndTimeWithoutSeparators) {
    struct Caso {
        QDateTime dataHora;
        const char* texto;
    };
    const Caso casos[] = {
        {QDateTime(QDate(2026, 12, 13), QTime(10, 15, 0)), "13122026_101500"},
        {QDateTime(QDate(2026, 1, 2), QTime(0, 0, 1)), "02012026_000001"},
        // Exactly midnight: the workstation's date-and-time text has no time part.
        {QDateTime(QDate(2026, 12, 13), QTime(0, 0, 0)), "13122026"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(carimboArquivoLista(c.dataHora), QString::fromLatin1(c.texto));
}

class LayoutRoteirizadorGenericoTest : public LayoutGradeTest {
protected:
    void SetUp() override {
        LayoutGradeTest::SetUp();
        // Runs after the base SetUp because it needs the open database. It also begins the
        // transaction in which the test runs.
        usaLayout(1);
    }
};

// Row 3 is displayed but not ticked, so order 1004 is in neither file. The order lines follow the
// display, 1003, 1001, 1002. The client file has two lines, 123 first because row 2 is shown
// first, and then 77.
TEST_F(LayoutRoteirizadorGenericoTest, WritesCliAndPedFromTheTickedRowsInDisplayOrder) {
    marca({0, 1, 2});
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    const QDateTime inicio = agoraServidor();
    EXPECT_TRUE(exportacao.geraArquivosRemessa({lista, {2, 0, 1, 3}}));

    const QString ped = arquivo(QStringLiteral("PED"));
    const QString cli = arquivo(QStringLiteral("CLI"));
    ASSERT_FALSE(ped.isEmpty());
    ASSERT_FALSE(cli.isEmpty());
    EXPECT_TRUE(nomesPossiveis(QStringLiteral("PED"), QStringLiteral(".txt"), inicio)
                    .contains(QFileInfo(ped).fileName()));
    // Without the three-letter prefix the two names must be equal: both files of one export share
    // a single stamp.
    EXPECT_EQ(QFileInfo(cli).fileName().mid(3), QFileInfo(ped).fileName().mid(3));
    EXPECT_EQ(arquivosGravados().size(), 2);

    // Client code and order right-aligned in 15, the inactive flag, weight and volume with nine
    // integer digits and six decimals after a decimal comma.
    EXPECT_EQ(conteudo(ped), esq(15, "123") + esq(15, "1003") + " " + "000000012,250000" +
                                 "000000003,000000" + "\r\n" + esq(15, "123") + esq(15, "1001") + " " +
                                 "000001234,500000" + "000000010,000000" + "\r\n" + esq(15, "77") +
                                 esq(15, "1002") + "S" + "000000000,500000" + "000000002,500000" + "\r\n");
    // One line per client, the first order's row; the name cut to 60; the tab a blank.
    EXPECT_EQ(conteudo(cli),
              esq(15, "123") + "SUPERMERCADOS E PANIFICADORA BOM PRE\xC7O DO BAIRRO DA CONSOLA\xC7" +
                  dir(50, "AVENIDA BRASIL, 1500") + dir(30, "S\xC3O PAULO") + dir(20, "S\xE3o Paulo") +
                  esq(10, "01310100") + esq(20, "1133221010") + esq(20, "1133221010") + "\r\n" +
                  esq(15, "77") + dir(60, "Jos\xE9 & Filhos Com\xE9rcio Ltda") +
                  dir(50, "RUA DIREITA, 123456789012345678") + dir(30, "SANTOS") + dir(20, "S\xE3o Paulo") +
                  esq(10, "11010000") + esq(20, "") + esq(20, "") + "\r\n");
    // 15 + 60 + 50 + 30 + 20 + 10 + 20 + 20 = 225 for client code, name, address, city, state,
    // postcode, phone and fax. The line end is not counted.
    EXPECT_EQ(comprimentosLinhas(conteudo(cli)), (QList<int>{225, 225}));

    EXPECT_EQ(interacao.texts(), (QStringList{confirmacaoGeracao, arquivoGerado}));
    const QString nome = QFileInfo(ped).fileName();
    // This layout books the bare file name, without its folder. Order 1002 is booked with C, the
    // situation in its list row.
    EXPECT_EQ(integracao(),
              (QStringList{QStringLiteral("1001 L E ") + nome, QStringLiteral("1002 C E ") + nome,
                           QStringLiteral("1003 L E ") + nome}));
    // The client file comes before the order file, both in the list of generated paths and in the
    // progress captions below.
    EXPECT_EQ(exportacao.arquivosGerados(), (QStringList{cli, ped}));
    EXPECT_EQ(
        progresso.legendas,
        (QStringList{QStringLiteral("Gerando Arquivo ") + QFileInfo(cli).fileName() + QStringLiteral("..."),
                     QStringLiteral("Gerando Arquivo ") + nome + QStringLiteral("...")}));
}

// The re-send asks its own question and then writes the same kind of files. Only row 1 is ticked,
// so one order is written and booked.
TEST_F(LayoutRoteirizadorGenericoTest, ReenviarWritesTheSameFilesFromTheSentList) {
    marca({1});
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    EXPECT_TRUE(exportacao.reenviaArquivosRemessa({lista, {0, 1, 2, 3}}));

    EXPECT_EQ(interacao.texts(), (QStringList{confirmacaoReenvio, arquivoGerado}));
    // One order line has 15 + 15 + 1 + 16 + 16 = 63 characters: client, order, flag, weight and
    // volume. Each amount takes nine digits, the comma and six decimals.
    EXPECT_EQ(comprimentosLinhas(conteudo(arquivo(QStringLiteral("PED")))), QList<int>{63});
    EXPECT_EQ(integracao(), QStringList{QStringLiteral("1002 C E ") +
                                        QFileInfo(arquivo(QStringLiteral("PED"))).fileName()});
}

// In all three cases the question comes first. With nothing ticked the export then ends without a
// word, while a blank folder and a folder that cannot be created add one error each.
TEST_F(LayoutRoteirizadorGenericoTest, NothingTickedOrNoFolderOrAnUnwritableFolderBooksNothing) {
    struct Caso {
        const char* situacao;
        bool marcado;
        QVariant caminho;
        bool bloqueado;
        QStringList erros;
    };
    // A plain file made at this path keeps the export from creating a folder there. It lies in the
    // temporary folder, so the check at the end expects to find it as the only file.
    const QString bloqueio = pasta.path() + QStringLiteral("/arquivo");
    const Caso casos[] = {
        {"nothing ticked", false, diretorio, false, {}},
        {"no folder",
         true,
         QStringLiteral("  "),
         false,
         {QStringLiteral(
             "OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" nos "
             "Parâmetros Venda aba \"Roteirização\". Por favor verifique.")}},
        {"a file where the folder should be",
         true,
         bloqueio,
         true,
         {QStringLiteral(
              "Não foi possível gerar o arquivo de remessa para clientes! \rOcorreu o seguinte erro: "
              "Não foi possível criar o diretório ") +
          bloqueio}},
    };
    for (const Caso& caso : casos) {
        if (caso.bloqueado) {
            // Opening for writing creates the file, and the end of the block closes it before the
            // export runs.
            QFile arquivoBloqueio(bloqueio);
            ASSERT_TRUE(arquivoBloqueio.open(QIODevice::WriteOnly));
        }
        db.execute(QStringLiteral("UPDATE norax_ven.parametros SET caminho_gravacao_arquivo_exp = :c"),
                   {{QStringLiteral("c"), caso.caminho}});
        // The parameters are read again to pick up the new folder, and the list is rebuilt to
        // clear the tick of the case before.
        abreParametros();
        lista = listaConsole();
        if (caso.marcado)
            marca({0});
        ScriptedInteraction interacao;
        ExportacaoRemessa exportacao(db, progresso, parametros);

        EXPECT_FALSE(exportacao.geraArquivosRemessa({lista, {0, 1, 2, 3}})) << caso.situacao;

        // erros is appended to the question, so an empty list means that the question must be the
        // only message.
        EXPECT_EQ(interacao.texts(), QStringList{confirmacaoGeracao} + caso.erros) << caso.situacao;
        EXPECT_EQ(interacao.texts(Kind::Error), caso.erros) << caso.situacao;
        EXPECT_EQ(exportacao.arquivosGerados(), QStringList()) << caso.situacao;
    }
    EXPECT_EQ(arquivosGravados(), QStringList{bloqueio});
    EXPECT_EQ(integracao(), QStringList());
}

// Layout 2 keeps a second set of bookings: besides the orders, cliente_integracao records for each
// client its situation and the file it went out in. The helpers turn those rows and the workbook
// cells into short texts, so that a whole row can be compared at once.
class LayoutVisilogTest : public LayoutGradeTest {
protected:
    void SetUp() override {
        LayoutGradeTest::SetUp();
        usaLayout(2);
    }

    // client -> "situation file"
    QStringList clientes() {
        // The codes sort as numbers, so 77 comes before 123. A null file name becomes an empty
        // text and leaves a blank at the end of the entry.
        return linhasTexto(QStringLiteral("SELECT codigo_cliente, situacao_integracao, nome_arquivo "
                                          "FROM norax_ven.cliente_integracao ORDER BY codigo_cliente"));
    }

    static QStringList titulos(const planilha::Folha& folha) {
        QStringList textos;
        // Reads row 0 up to the first absent cell. A gap between two titles would therefore cut
        // the list short and fail the comparison.
        for (int c = 0; folha.celula(0, c); ++c)
            textos << folha.celula(0, c)->texto;
        return textos;
    }

    // A row of a sheet as "T:text", "N:number" or "D:dd/mm/yyyy", empty cells as "-".
    static QStringList linha(const planilha::Folha& folha, int l, int colunas) {
        // The prefix keeps the cell type in the comparison: the street number must be T:1500, and
        // a number cell with the same digits would give N:1500. QString::number keeps six
        // significant digits by default, which is enough for the amounts used here but would round
        // longer ones.
        QStringList celulas;
        for (int c = 0; c < colunas; ++c) {
            const planilha::Celula* celula = folha.celula(l, c);
            // An absent cell is not the same as a cell holding 0: texts without a value come out
            // as a dash, while the coordinates come out as N:0.
            if (!celula)
                celulas << QStringLiteral("-");
            else if (celula->tipo == planilha::Celula::Texto)
                celulas << QStringLiteral("T:") + celula->texto;
            else if (celula->tipo == planilha::Celula::Numero)
                celulas << QStringLiteral("N:") + QString::number(celula->numero);
            else
                celulas << QStringLiteral("D:") + celula->data.toString(QStringLiteral("dd/MM/yyyy"));
        }
        return celulas;
    }
};

// 24 columns, the width given to linha for a full order row. Longitude stands before Latitude
// here, the reverse of titulosClientes, so the two lists cannot share positions.
const QStringList titulosPedidos{"Documento",
                                 "CNPJ Cliente",
                                 "Nome",
                                 "Dt. Registro",
                                 "Dt Prevista de Operacao",
                                 "Peso",
                                 "Volume",
                                 "Valor",
                                 "Tempo Servico",
                                 "Inicio Janela",
                                 "Fim Janela",
                                 "Endereco",
                                 "Numero",
                                 "Bairro",
                                 "Cidade",
                                 "Estado (UF)",
                                 "CEP",
                                 "Complemento",
                                 "Referencia",
                                 "Longitude",
                                 "Latitude",
                                 "Obs.",
                                 "Tipo Trans (D,I)",
                                 "Tipo Operacao"};

// 36 columns. The CNPJ column receives the client code, and the columns ending in Transp stay
// empty apart from the two coordinates, which hold 0.
const QStringList titulosClientes{"ID_Entrada",
                                  "CNPJ",
                                  "Nome",
                                  "Endereco",
                                  "Numero",
                                  "Referencia",
                                  "Bairro",
                                  "Cidade",
                                  "Estado (UF)",
                                  "CEP",
                                  "Interface",
                                  "Complemento",
                                  "Latitude",
                                  "Longitude",
                                  "Tipo Transp (D,I)",
                                  "Dt. Registro",
                                  "Inicio Janela",
                                  "Fim Janela",
                                  "Tempo Servico",
                                  "Cod. Setor",
                                  "Descr. Setor",
                                  "Cod. SubSetor",
                                  "Descr. SubSetor",
                                  "Cod Regiao",
                                  "Descr. Regiao",
                                  "Obs.",
                                  "Endere. Transp",
                                  "Num. Transp",
                                  "CEP Transp",
                                  "Bairro Transp",
                                  "Cidade Transp",
                                  "Estado (UF) Transp",
                                  "Complemento Transp",
                                  "Nome Transp",
                                  "Latitude Transp",
                                  "Longitude Transp"};

// cliente_integracao decides who enters the client workbook: 123, marked P, goes out as A; 555,
// which has no row, goes out as I; 77, marked E, is left out. The order workbook takes all four
// orders whatever the state of their clients.
TEST_F(LayoutVisilogTest, GerarWritesBothWorkbooksAndBooksOnlyTheClientsVisilogMustReceive) {
    // 123 asked to be sent again, 77 already sent, 555 (order 1004) never sent.
    insere(db, QStringLiteral("norax_ven.cliente_integracao"),
           {{"id_cliente_integracao", 900},
            {"codigo_cliente", 123},
            {"situacao_integracao", "P"},
            {"nome_arquivo", "CLI01012026_080000.xls"}});
    // Client 77 must come through unchanged, its earlier file name included, as the last check of
    // the test confirms.
    insere(db, QStringLiteral("norax_ven.cliente_integracao"),
           {{"id_cliente_integracao", 901},
            {"codigo_cliente", 77},
            {"situacao_integracao", "E"},
            {"nome_arquivo", "CLI01012026_080000.xls"}});
    // Order 1004 of the list as the database holds it.
    pedido(1004, 5004, 555, {}, {}, 45, QDate(2026, 12, 13), {});
    item(7, 1004, 1, "U", 0, {}, 1, {}, {}, {}, 1);
    marca({0, 1, 2, 3});
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    const QDateTime inicio = agoraServidor();
    EXPECT_TRUE(exportacao.geraArquivosRemessa({lista, {2, 0, 1, 3}}));

    const QString ped = arquivo(QStringLiteral("PED"));
    const QString cli = arquivo(QStringLiteral("CLI"));
    ASSERT_FALSE(ped.isEmpty());
    ASSERT_FALSE(cli.isEmpty());
    EXPECT_TRUE(nomesPossiveis(QStringLiteral("PED"), QStringLiteral(".xls"), inicio)
                    .contains(QFileInfo(ped).fileName()));

    const QList<planilha::Folha> pedidos = planilha::leXls(ped);
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].nome, QStringLiteral("Pedidos_xls"));
    EXPECT_EQ(titulos(pedidos[0]), titulosPedidos);
    // The title row and the four ticked orders.
    EXPECT_EQ(pedidos[0].linhas(), 5);
    // Row 0 has the titles, so row 1 is order 1003, the first on screen. The time window and the
    // coordinates are number cells holding 0, while Dt. Registro has no cell. Only the day of the
    // delivery date is compared, not the 08:30 of the list row.
    EXPECT_EQ(linha(pedidos[0], 1, 24), (QStringList{"T:1003",
                                                     "T:123",
                                                     QStringLiteral("T:MERCADO BOM PREÇO"),
                                                     "-",
                                                     "D:16/12/2026",
                                                     "N:12.25",
                                                     "N:3",
                                                     "N:100.5",
                                                     "N:20",
                                                     "N:0",
                                                     "N:0",
                                                     "T:AVENIDA BRASIL, 1500",
                                                     "T:1500",
                                                     "T:CENTRO",
                                                     QStringLiteral("T:SÃO PAULO"),
                                                     "T:SP",
                                                     "T:01310100",
                                                     "-",
                                                     "-",
                                                     "N:0",
                                                     "N:0",
                                                     "-",
                                                     "-",
                                                     "-"}));
    // No delivery date: an empty cell; texts kept whole up to their limits.
    EXPECT_EQ(linha(pedidos[0], 3, 24), (QStringList{"T:1002",
                                                     "T:77",
                                                     QStringLiteral("T:JOSÉ\nFILHOS"),
                                                     "-",
                                                     "-",
                                                     "N:0.5",
                                                     "N:2.5",
                                                     "N:60",
                                                     "N:30",
                                                     "N:0",
                                                     "N:0",
                                                     "T:RUA DIREITA, 123456789012345678",
                                                     "T:123456789012345678",
                                                     "T:VILA\r\nNOVA",
                                                     "T:SANTOS",
                                                     "T:SP",
                                                     "T:11010000",
                                                     "-",
                                                     "-",
                                                     "N:0",
                                                     "N:0",
                                                     "-",
                                                     "-",
                                                     "-"}));
    // The last row on screen is the last in the sheet; its first two cells are enough to identify
    // the order and its client.
    EXPECT_EQ(linha(pedidos[0], 4, 2), (QStringList{"T:1004", "T:555"}));

    const QList<planilha::Folha> folhasClientes = planilha::leXls(cli);
    ASSERT_EQ(folhasClientes.size(), 1);
    EXPECT_EQ(folhasClientes[0].nome, QStringLiteral("Clientes_xls"));
    EXPECT_EQ(titulos(folhasClientes[0]), titulosClientes);
    // The titles, 123 and 555. Client 123 has two ticked orders but gets a single row.
    EXPECT_EQ(folhasClientes[0].linhas(), 3);
    // The name is RAZAO_SOCIAL cut to 50 characters, where the order sheet uses NOME_FANTAZIA.
    // Tempo Servico is 0 here although the list row holds 20, and the region number is written as
    // text.
    EXPECT_EQ(linha(folhasClientes[0], 1, 36),
              (QStringList{"T:A",
                           "T:123",
                           "T:SUPERMERCADOS E PANIFICADORA BOM PREÇO DO BAIRRO D",
                           "T:AVENIDA BRASIL, 1500",
                           "T:1500",
                           "-",
                           "T:CENTRO",
                           QStringLiteral("T:SÃO PAULO"),
                           "T:SP",
                           "T:01310100",
                           "-",
                           "-",
                           "N:0",
                           "N:0",
                           "-",
                           "-",
                           "N:0",
                           "N:0",
                           "N:0",
                           "-",
                           "-",
                           "-",
                           "-",
                           "T:1",
                           QStringLiteral("T:Grande São Paulo"),
                           "-",
                           "-",
                           "-",
                           "-",
                           "-",
                           "-",
                           "-",
                           "-",
                           "-",
                           "N:0",
                           "N:0"}));
    EXPECT_EQ(linha(folhasClientes[0], 2, 2), (QStringList{"T:I", "T:555"}));

    EXPECT_EQ(interacao.texts(), (QStringList{confirmacaoGeracao, arquivoGerado}));
    const QString nomePed = QFileInfo(ped).fileName();
    const QString nomeCli = QFileInfo(cli).fileName();
    // Order 1002 is booked although its client is not in the client workbook: the client's state
    // affects only the client file.
    EXPECT_EQ(integracao(),
              (QStringList{QStringLiteral("1001 L E ") + nomePed, QStringLiteral("1002 C E ") + nomePed,
                           QStringLiteral("1003 L E ") + nomePed, QStringLiteral("1004 L E ") + nomePed}));
    // 123 goes from P to E with the new file, 555 gains a row, and 77 keeps its earlier file.
    EXPECT_EQ(clientes(),
              (QStringList{QStringLiteral("77 E CLI01012026_080000.xls"), QStringLiteral("123 E ") + nomeCli,
                           QStringLiteral("555 E ") + nomeCli}));
}

// With 77 marked E there is no client to send, and the client workbook is not created at all,
// rather than saved with titles alone. The export still succeeds with the order workbook.
TEST_F(LayoutVisilogTest, WithEveryClientAlreadySentOnlyTheOrderWorkbookIsWritten) {
    insere(db, QStringLiteral("norax_ven.cliente_integracao"),
           {{"id_cliente_integracao", 901}, {"codigo_cliente", 77}, {"situacao_integracao", "E"}});
    marca({1});
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    EXPECT_TRUE(exportacao.geraArquivosRemessa({lista, {0, 1, 2, 3}}));

    // arquivo is also empty when several files match, so it takes the file count on the next line
    // to prove that no client workbook exists.
    EXPECT_EQ(arquivo(QStringLiteral("CLI")), QString());
    EXPECT_EQ(arquivosGravados().size(), 1);
    // No file name was inserted for 77, so the entry ends with a blank. A new booking would have
    // put a name there.
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("77 E ")});
    EXPECT_EQ(integracao().size(), 1);
}

// On a re-send the stored situation does not matter: 77 is marked E and 123 has no row, yet both
// go out as A and are booked under the new file. geraArquivosRemessa would leave out 77 and send
// 123 as I.
TEST_F(LayoutVisilogTest, ReenviarSendsEveryClientAsKnownWithTheStreetNumberCutTo15) {
    insere(db, QStringLiteral("norax_ven.cliente_integracao"),
           {{"id_cliente_integracao", 901},
            {"codigo_cliente", 77},
            {"situacao_integracao", "E"},
            {"nome_arquivo", "CLI01012026_080000.xls"}});
    marca({1, 2});
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    EXPECT_TRUE(exportacao.reenviaArquivosRemessa({lista, {0, 1, 2, 3}}));

    const QList<planilha::Folha> pedidos = planilha::leXls(arquivo(QStringLiteral("PED")));
    ASSERT_EQ(pedidos.size(), 1);
    // Picks the thirteenth cell, Numero, of the first order. The 18 characters are cut to 15 here,
    // whereas geraArquivosRemessa writes them whole in the order sheet.
    EXPECT_EQ(linha(pedidos[0], 1, 13).mid(12), QStringList{"T:123456789012345"});
    const QList<planilha::Folha> folhasClientes = planilha::leXls(arquivo(QStringLiteral("CLI")));
    ASSERT_EQ(folhasClientes.size(), 1);
    // The tab inside the name stays in a workbook cell, while the text file of layout 1 turns it
    // into a blank.
    EXPECT_EQ(linha(folhasClientes[0], 1, 5),
              (QStringList{"T:A", "T:77", QStringLiteral("T:José & Filhos\tComércio Ltda"),
                           "T:RUA DIREITA, 123456789012345678", "T:123456789012345"}));
    EXPECT_EQ(linha(folhasClientes[0], 2, 2), (QStringList{"T:A", "T:123"}));
    EXPECT_EQ(interacao.texts(), (QStringList{confirmacaoReenvio, arquivoGerado}));
    const QString nomeCli = QFileInfo(arquivo(QStringLiteral("CLI"))).fileName();
    EXPECT_EQ(clientes(),
              (QStringList{QStringLiteral("77 E ") + nomeCli, QStringLiteral("123 E ") + nomeCli}));
}

// Answering No keeps the workbook, books nothing and makes the export return false. A No for the
// client workbook does not end the export, which goes on to ask about the order workbook; hence
// the two overwrite questions.
TEST_F(LayoutVisilogTest, KeepingAnExistingWorkbookBooksNothingForIt) {
    marca({0});
    {
        ScriptedInteraction interacao;
        ExportacaoRemessa exportacao(db, progresso, parametros);
        ASSERT_TRUE(exportacao.geraArquivosRemessa({lista, {0, 1, 2, 3}}));
    }
    const QString ped = arquivo(QStringLiteral("PED"));
    const QByteArray anterior = QByteArray::fromStdString(conteudo(ped));
    // Whatever second the next export names its files after, a workbook of that name exists.
    const QString stamp = QFileInfo(ped).fileName().mid(3, 15);
    // The stamp is the 15 characters after PED: eight for the date, the underscore and six for the
    // time. PED13122026_101500.xls gives 13122026_101500.
    const QDateTime inicio = QDateTime::fromString(stamp, QStringLiteral("ddMMyyyy_HHmmss"));
    // Covers the 60 seconds after the first export, so the second one has to pick its name within
    // that time. The count starts at 1 because ped itself already has the name of second 0, and
    // QFile::copy does not replace an existing file.
    for (int s = 1; s <= 60; ++s)
        for (const char* prefixo : {"PED", "CLI"})
            QFile::copy(ped, diretorio + u'/' + QString::fromLatin1(prefixo) +
                                 inicio.addSecs(s).toString(QStringLiteral("ddMMyyyy_HHmmss")) +
                                 QStringLiteral(".xls"));
    // With both tables empty, a booking found later can only come from the second export. Client
    // 123 also counts as never sent again; otherwise its workbook would be skipped and only one
    // overwrite question would be asked.
    db.execute(QStringLiteral("DELETE FROM norax_ven.pedido_integracao"));
    db.execute(QStringLiteral("DELETE FROM norax_ven.cliente_integracao"));
    ScriptedInteraction interacao;
    // Used up in this order: yes to the confirmation, no to the client workbook, no to the order
    // workbook.
    interacao.answers = {true, false, false};
    ExportacaoRemessa exportacao(db, progresso, parametros);

    EXPECT_FALSE(exportacao.geraArquivosRemessa({lista, {0, 1, 2, 3}}));

    EXPECT_EQ(interacao.texts(), (QStringList{confirmacaoGeracao, sobrescrever, sobrescrever}));
    EXPECT_EQ(QByteArray::fromStdString(conteudo(ped)), anterior);
    EXPECT_EQ(integracao(), QStringList());
    EXPECT_EQ(clientes(), QStringList());
    EXPECT_FALSE(exportacao.listasAlteradas());
}

// A save that fails weighs more than a refused overwrite: the export stops before it tries the
// order workbook. The three messages are the confirmation, the overwrite question, asked because
// the name is taken by a folder, and the warning.
TEST_F(LayoutVisilogTest, AWorkbookThatCannotBeSavedIsReportedAndNothingIsBooked) {
    // A folder under the client workbook's name, whatever second the export names it after.
    const QDateTime inicio = agoraServidor();
    // Makes 61 folders, from the current second to 60 seconds later, so the export meets one if it
    // picks its name within that time. mkpath creates diretorio as well when it is not there yet.
    for (int s = 0; s <= 60; ++s)
        QDir().mkpath(diretorio + QStringLiteral("/CLI") +
                      inicio.addSecs(s).toString(QStringLiteral("ddMMyyyy_HHmmss")) + QStringLiteral(".xls"));
    marca({0});
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    EXPECT_FALSE(exportacao.geraArquivosRemessa({lista, {0, 1, 2, 3}}));

    // ASSERT instead of EXPECT, because the lines below read messages[1] and messages[2].
    ASSERT_EQ(interacao.messages.size(), 3);
    EXPECT_EQ(interacao.messages[1].text, sobrescrever);
    EXPECT_EQ(interacao.messages[2].kind, Kind::Warning);
    const QString aviso = interacao.messages[2].text;
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("Erro ao Salvar o arquivo no caminho ") + diretorio +
                                 QStringLiteral("/CLI")))
        << aviso.toStdString();
    // Takes the text from diretorio to the end, so the path must close the warning with nothing
    // after it. A folder found there shows that the warning names the path the export tried.
    EXPECT_TRUE(QFileInfo(aviso.mid(aviso.indexOf(diretorio))).isDir()) << aviso.toStdString();
    EXPECT_EQ(arquivo(QStringLiteral("PED")), QString());
    EXPECT_EQ(clientes(), QStringList());
    EXPECT_EQ(integracao(), QStringList());
    EXPECT_EQ(exportacao.arquivosGerados(), QStringList());
}

} // namespace

namespace {

// Ten cases share one transaction, and each stores its layout and folder before the parameters are
// read again. No case may write or book, so the files and tables need checking only once, after
// the loop.
TEST_F(LayoutGradeTest, NoFolderNothingTickedAndNoAnswerForTheFileLayouts) {
    const QString semPasta =
        QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" nos "
                       "Parâmetros Venda aba \"Roteirização\". Por favor verifique.");
    const QString semPedido = QStringLiteral(
        "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique.");
    struct Caso {
        int layout;
        bool reenvio;
        const char* situacao;
        bool resposta;
        bool marcado;
        QVariant caminho;
        QStringList erros;
    };
    const Caso casos[] = {
        // Answering No: nothing but the question.
        {1, false, "No", false, true, diretorio, {}},
        {2, true, "No", false, true, diretorio, {}},
        {5, false, "No", false, true, diretorio, {}},
        // No folder: Roadnet says so before anything; the grid-built writers say it themselves.
        {1, true, "no folder", true, true, QVariant(), {semPasta}},
        {2, false, "no folder", true, true, QStringLiteral(" "), {semPasta}},
        {5, true, "no folder", true, true, QStringLiteral(" "), {semPasta}},
        // Nothing ticked: Roadnet refuses; the grid-built layouts have nothing to write and say nothing.
        {1, false, "nothing ticked", true, false, diretorio, {}},
        {2, true, "nothing ticked", true, false, diretorio, {}},
        {5, false, "nothing ticked", true, false, diretorio, {semPedido}},
        {5, true, "nothing ticked", true, false, diretorio, {semPedido}},
    };
    // usaLayout is not called here, because the folder changes along with the layout, so the test
    // begins the transaction itself.
    db.begin();
    for (const Caso& caso : casos) {
        // Names the case in a failure, for instance 2 re-send nothing ticked.
        const std::string nome =
            std::to_string(caso.layout) + (caso.reenvio ? " re-send " : " ") + caso.situacao;
        db.execute(QStringLiteral("UPDATE norax_ven.parametros SET layout_exportacao_dados = :l, "
                                  "caminho_gravacao_arquivo_exp = :c"),
                   {{QStringLiteral("l"), caso.layout}, {QStringLiteral("c"), caso.caminho}});
        abreParametros();
        lista = listaConsole();
        if (caso.marcado)
            marca({0, 1});
        ScriptedInteraction interacao;
        // One answer is enough: no case gets as far as writing a file, so no overwrite question
        // follows the confirmation.
        interacao.answers = {caso.resposta};
        ProgressoGravado painel;
        ExportacaoRemessa exportacao(db, painel, parametros);

        EXPECT_FALSE(caso.reenvio ? exportacao.reenviaArquivosRemessa({lista, {0, 1, 2, 3}})
                                  : exportacao.geraArquivosRemessa({lista, {0, 1, 2, 3}}))
            << nome;

        EXPECT_EQ(interacao.texts(),
                  QStringList{caso.reenvio ? confirmacaoReenvio : confirmacaoGeracao} + caso.erros)
            << nome;
        EXPECT_EQ(interacao.texts(Kind::Error), caso.erros) << nome;
        // The panel is hidden once in the cases with an error and left alone where the question is
        // the only message.
        EXPECT_EQ(painel.ocultacoes, caso.erros.isEmpty() ? 0 : 1) << nome;
        EXPECT_FALSE(exportacao.listasAlteradas()) << nome;
    }
    EXPECT_EQ(arquivosGravados(), QStringList());
    EXPECT_EQ(integracao(), QStringList());
    EXPECT_EQ(escalar(db, QStringLiteral("SELECT count(*) FROM norax_ven.cliente_integracao")).toInt(), 0);
}

// A character outside the 16-bit range is one byte of the file ("?"), as every other character: it
// takes one place of its field, whether the field is filled or cut.
TEST_F(LayoutRoteirizadorGenericoTest, ACharacterOutsideTheSixteenBitRangeTakesOnePlaceOfItsField) {
    // Each of the first two letters is a surrogate pair in UTF-16, so the name has 13 code units
    // but 11 characters. The field needs 11 bytes and 49 blanks; filling by code units would add
    // only 47.
    lista.setValue(1, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("\U0001D538\U0001D539 Comércio"));
    // 31 characters for a field of 30, so one X must go. A cut at 30 code units would count the
    // first letter twice and leave only 29 bytes.
    lista.setValue(1, QStringLiteral("CIDADE"), QStringLiteral("\U0001D538") + QString(30, u'X'));
    marca({1});
    ScriptedInteraction interacao;
    ExportacaoRemessa exportacao(db, progresso, parametros);

    EXPECT_TRUE(exportacao.geraArquivosRemessa({lista, {0, 1, 2, 3}}));

    const std::string cli = conteudo(arquivo(QStringLiteral("CLI")));
    EXPECT_EQ(cli, esq(15, "77") + dir(60, "?? Com\xE9rcio") + dir(50, "RUA DIREITA, 123456789012345678") +
                       "?" + std::string(29, 'X') + dir(20, "S\xE3o Paulo") + esq(10, "11010000") +
                       esq(20, "") + esq(20, "") + "\r\n");
    // Checks the total as well: a name field filled by code units would have 58 bytes and make the
    // line shorter than 225.
    EXPECT_EQ(comprimentosLinhas(cli), QList<int>{225});
}

} // namespace
