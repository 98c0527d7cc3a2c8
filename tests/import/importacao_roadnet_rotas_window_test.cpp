/*
 * Runs the refusals window against a test database and checks what a user gets from it: grid
 * captions, one row per refused order, and the spreadsheet written from that grid. The fixture
 * seeds three orders and writes the return file; processaRetorno on the window imports it and
 * fills the grid, and a click on the export button turns the grid into an .xls that FreeXL reads
 * back. A second test hands a refusal straight to the window to check how long a reason may be.
 * Messages are collected by the scripted interaction instead of being answered by a person.
 */
#include "import/importacao_roadnet_rotas_window.h"
#include "platform/grid/data_grid_widget.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <freexl.h>

namespace {

class ImportacaoRoadnetRotasWindowTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(pasta.isValid());
        // Imported for company 1, order 1001 passes, 1002 fails on its situation 'C' and 2001
        // fails on its company, so one file gives two rows with different reasons.
        db.executeScript(QStringLiteral(
            "INSERT INTO norax_fro.equipamento (codigo_equipamento, numero_placa) VALUES (10, 'ABC-1234');"
            "INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao)"
            " VALUES (1001, 1, 1, 'L'), (1002, 1, 1, 'C'), (2001, 2, 1, 'L');"));
    }
    // A second call replaces the file, because the name is fixed and WriteOnly truncates. The
    // QFile closes as the method returns, so the content is on disk before the import opens the
    // path.
    QString arquivo(const QStringList& linhas) {
        const QString caminho = pasta.filePath(QStringLiteral("retorno.txt"));
        QFile file(caminho);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString& linha : linhas)
            file.write(linha.toLatin1() + "\r\n");
        return caminho;
    }

    QTemporaryDir pasta;
    ScriptedInteraction interacao;
    NoProgress progresso;
};

TEST_F(ImportacaoRoadnetRotasWindowTest, ListsTheRefusedOrdersUnderItsCaptionsAndExportsThem) {
    TF_ImportacaoRoadnetRotas janela(db, progresso, QStringLiteral("0"));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Importação Roadnet Inconsistências"));
    EXPECT_EQ(janela.size(), QSize(775, 458));
    DataGrid* grid = janela.findChild<DataGrid*>(QStringLiteral("cxGridInconsistencias"));
    ASSERT_NE(grid, nullptr);
    QStringList titulos;
    for (const GridColumn& coluna : grid->visibleColumns())
        titulos << coluna.caption;
    EXPECT_EQ(titulos,
              (QStringList{QStringLiteral("Pedido"), QStringLiteral("Placa"), QStringLiteral("Mensagem")}));
    QToolButton* exportar = janela.findChild<QToolButton*>(QStringLiteral("btnExportarExcel"));
    ASSERT_NE(exportar, nullptr);
    EXPECT_EQ(exportar->toolTip(), QStringLiteral("Exportar"));
    EXPECT_NE(janela.findChild<QToolButton*>(QStringLiteral("B_Sair")), nullptr);

    // The result is 0 because two of the three lines are refused; the valid order 1001 gets no
    // row.
    EXPECT_EQ(janela.processaRetorno(arquivo({QStringLiteral("ABC 1234;10;1;2024-01-30;1001;1"),
                                              QStringLiteral("ABC 1234;10;2;2024-01-30;2001;1"),
                                              QStringLiteral("ABC 1234;10;3;2024-01-30;1002;1")}),
                                     1),
              0);
    // Must stop the test on a mismatch, since linhas[0] and linhas[1] are indexed below.
    ASSERT_EQ(grid->displayedRowCount(), 2);
    const QList<int> linhas = grid->displayedRows();
    GridModel* modelo = grid->model();
    const int pedido = modelo->columnOf(QStringLiteral("SEQUENCIAL_PEDIDO"));
    const int placa = modelo->columnOf(QStringLiteral("PLACA"));
    const int mensagem = modelo->columnOf(QStringLiteral("DESCRICAO_INCONSISTENCIA"));
    EXPECT_EQ(modelo->displayText(linhas[0], pedido), QStringLiteral("2001"));
    EXPECT_EQ(modelo->displayText(linhas[0], placa), QStringLiteral("ABC 1234"));
    EXPECT_EQ(modelo->displayText(linhas[0], mensagem),
              QStringLiteral("O pedido não é da empresa selecionada."));
    EXPECT_EQ(modelo->displayText(linhas[1], pedido), QStringLiteral("1002"));
    EXPECT_EQ(modelo->displayText(linhas[1], mensagem),
              QStringLiteral("O pedido está cancelado ou reprovado."));

    // The list goes to a spreadsheet as the grid shows it.
    const QString planilha = pasta.filePath(QStringLiteral("inconsistencias.xls"));
    // The import has already reported its refusals, so the list is emptied to leave just what the
    // export says.
    interacao.messages.clear();
    interacao.files = {planilha};
    exportar->click();
    EXPECT_EQ(interacao.texts(UserInteraction::Kind::Information),
              QStringList{QStringLiteral("Exportação do grid concluída.")});
    const void* xls = nullptr;
    ASSERT_EQ(freexl_open(QFile::encodeName(planilha).constData(), &xls), FREEXL_OK);
    ASSERT_EQ(freexl_select_active_worksheet(xls, 0), FREEXL_OK);
    unsigned int total = 0;
    unsigned short colunas = 0;
    ASSERT_EQ(freexl_worksheet_dimensions(xls, &total, &colunas), FREEXL_OK);
    // One caption row plus the two refused orders.
    EXPECT_EQ(total, 3u);
    EXPECT_EQ(colunas, 3);
    // A number may come back as an integer, a double or text, so each type is turned into the same
    // string; 2001 reads "2001" either way. The text is copied into a QString before freexl_close
    // releases the handle.
    auto celula = [xls](unsigned int r, unsigned short c) {
        FreeXL_CellValue v;
        EXPECT_EQ(freexl_get_cell_value(xls, r, c, &v), FREEXL_OK);
        switch (v.type) {
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return QString::fromUtf8(v.value.text_value);
        case FREEXL_CELL_INT:
            return QString::number(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return QString::number(v.value.double_value);
        default:
            return QString();
        }
    };
    EXPECT_EQ(celula(0, 0) + u'|' + celula(0, 1) + u'|' + celula(0, 2),
              QStringLiteral("Pedido|Placa|Mensagem"));
    EXPECT_EQ(celula(1, 0) + u'|' + celula(1, 1) + u'|' + celula(1, 2),
              QStringLiteral("2001|ABC 1234|O pedido não é da empresa selecionada."));
    freexl_close(xls);
}

// The reason has 300 characters and the cell shows 250, cut without an ellipsis.
TEST_F(ImportacaoRoadnetRotasWindowTest, ShowsAtMostTheFirst250CharactersOfAReason) {
    TF_ImportacaoRoadnetRotas janela(db, progresso, QStringLiteral("0"));
    Inconsistencia longa;
    longa.sequencialPedido = 7;
    longa.descricaoInconsistencia = QString(300, u'x');
    janela.mostraInconsistencias({longa});
    GridModel* modelo = janela.cxGridInconsistencias->model();
    EXPECT_EQ(modelo->displayText(0, modelo->columnOf(QStringLiteral("DESCRICAO_INCONSISTENCIA"))),
              QString(250, u'x'));
}

} // namespace
