/*
 * Clicks the generate button for companies with different layouts and checks what is written, what
 * is asked and which orders leave the lists. One test rebuilds the expected text from the grid's
 * own values and compares it byte for byte, and another reads the spreadsheet back. The rest
 * change the company or period in an open console and check that the lists and the button caption
 * follow. Orders must be searched and ticked before the button has anything to send.
 */
#include "console/integracao_pedidos_roteirizacao_window.h"
#include "platform/grid/data_grid_widget.h"
#include "support/scripted_interaction.h"
#include "support/spreadsheet_reader.h"
#include "support/test_database.h"

#include <QComboBox>
#include <QDateEdit>

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// "&Gerar" on the demo's grid-built layouts, as a user of the console clicks it.
class GerarLayouts : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
    }

    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> abre(int empresa) {
        db.execute(QStringLiteral("call norax.pkg_norax_set_empresa(:e)"), {{QStringLiteral("e"), empresa}});
        auto console = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(db);
        console->show();
        return console;
    }

    // The assertion macro needs a void function, and a failure leaves only this helper: the
    // calling test continues, though it is already marked as failed.
    static void gerar(TF_IntegracaoPedidosRoteirizacao& console) {
        QToolButton* botao = console.findChild<QToolButton*>(QStringLiteral("B_Gerar"));
        ASSERT_TRUE(botao);
        botao->click();
    }

    // Takes a wildcard such as PED*.txt and returns full paths sorted by name, ready to open.
    // Company 4 reads from empresa_04, and a missing folder gives an empty list.
    QStringList arquivos(int empresa, const QString& filtro) const {
        QDir pasta(home.path() + QStringLiteral("/roteirizacao/empresa_0") + QString::number(empresa));
        QStringList nomes;
        for (const QString& nome : pasta.entryList({filtro}, QDir::Files, QDir::Name))
            nomes << pasta.filePath(nome);
        return nomes;
    }

    QTemporaryDir home;
    ScriptedInteraction script;
};

// Returns an empty string when the file cannot be opened, which then differs from any expected
// text. Passing the size keeps zero bytes that a plain C string would cut off.
std::string bytes(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QByteArray dados = arquivo.readAll();
    return std::string(dados.constData(), size_t(dados.size()));
}

TEST_F(GerarLayouts, GenericRouterWritesTheTickedRowsInTheGridsOrderFromItsHiddenColumns) {
    auto console = abre(4);
    console->B_LocalizarClick();
    DataGrid* grid = console->cxGridPendentes;
    GridModel* modelo = grid->model();
    // Rows 0 and 2 of the display order are used below, so fewer than three rows would index past
    // the end of the list.
    ASSERT_GE(modelo->rowCount(), 3);
    // The client code and the weight are hidden columns of the grid.
    const int cliente = modelo->columnOf(QStringLiteral("CODIGO_CLIENTE"));
    ASSERT_GE(cliente, 0);
    EXPECT_FALSE(modelo->columns()[cliente].visible);
    // Sorting before the ticks are set makes the display order the one that counts: the file has
    // to follow it and not the order of the model.
    grid->sortBy(QStringLiteral("RAZAO_SOCIAL"), Qt::DescendingOrder);
    const QList<int> ordem = grid->displayedRows();
    // These are model row numbers taken from display positions 0 and 2. The row between them stays
    // unticked, so writing a whole range would be noticed.
    const QList<int> marcadas{ordem[0], ordem[2]};
    std::string esperado;
    for (const int linha : marcadas) {
        modelo->setValue(linha, QStringLiteral("SELECIONADO"), 1);
        // Right-aligns by adding spaces in front: "123" in a width of 15 gets 12 of them. The text
        // must not be longer than the width, because the difference is converted to an unsigned
        // size.
        const auto direita = [](const QString& texto, int largura) {
            return std::string(size_t(largura - texto.size()), ' ') + texto.toStdString();
        };
        // Formats to 16 characters with leading zeros and six decimals, then swaps the point for a
        // comma: 12.5 becomes 000000012,500000.
        const auto quantidade = [&](const char* campo) {
            return QString::asprintf("%016.6f", modelo->value(linha, QString::fromLatin1(campo)).toDouble())
                .replace(u'.', u',')
                .toStdString();
        };
        // One line is 15 + 15 + 1 + 16 + 16 characters plus CR LF, 65 bytes in all. Lines are
        // appended in display order, as the file must have them.
        esperado +=
            direita(QString::number(modelo->value(linha, QStringLiteral("CODIGO_CLIENTE")).toLongLong()),
                    15) +
            direita(QString::number(modelo->value(linha, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong()),
                    15) +
            " " + quantidade("TOTAL_PESO") + quantidade("TOTAL_QTDE") + "\r\n";
    }
    const int antes = modelo->rowCount();

    gerar(*console);

    EXPECT_EQ(script.texts(),
              (QStringList{
                  QStringLiteral("Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos "
                                 "selecionados?"),
                  QStringLiteral("Arquivo gerado com sucesso!")}));
    const QStringList peds = arquivos(4, QStringLiteral("PED*.txt"));
    ASSERT_EQ(peds.size(), 1);
    EXPECT_EQ(bytes(peds[0]), esperado);
    EXPECT_EQ(arquivos(4, QStringLiteral("CLI*.txt")).size(), 1);
    // The lists were searched again: the two orders left the pending list.
    EXPECT_EQ(console->cxGridPendentes->model()->rowCount(), antes - 2);
    EXPECT_TRUE(console->pnlProgressBar->isHidden());
}

TEST_F(GerarLayouts, VisilogGeneratesFromPendingAndResendsFromSent) {
    auto console = abre(3);
    console->B_LocalizarClick();
    GridModel* pendentes = console->cxGridPendentes->model();
    ASSERT_GE(pendentes->rowCount(), 1);
    // Goes through an integer so that the number has no decimals or exponent and can be compared
    // with the text of a spreadsheet cell.
    const QString pedido =
        QString::number(pendentes->value(0, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong());
    pendentes->setValue(0, QStringLiteral("SELECIONADO"), 1);

    gerar(*console);

    // Position 0 holds the confirmation. value(1) gives an empty string when the second message is
    // absent, so the test fails with the recorded texts instead of reading past the end.
    ASSERT_EQ(script.texts().value(1), QStringLiteral("Arquivo gerado com sucesso!"))
        << script.texts().join(u'\n').toStdString();
    const QStringList peds = arquivos(3, QStringLiteral("PED*.xls"));
    ASSERT_EQ(peds.size(), 1);
    const QList<planilha::Folha> folhas = planilha::leXls(peds[0]);
    ASSERT_EQ(folhas.size(), 1);
    ASSERT_TRUE(folhas[0].celula(1, 0));
    EXPECT_EQ(folhas[0].celula(1, 0)->texto, pedido);
    // Row 0 and the single ticked order in row 1; a third row would mean that an unticked order
    // was written too.
    EXPECT_EQ(folhas[0].linhas(), 2);

    // The same order from "Enviados".
    console->pgPedidos->setCurrentWidget(console->tabPedidoEnviado);
    console->B_LocalizarClick();
    GridModel* enviados = console->cxGridEnviados->model();
    // The order's place in the sent list is not assumed. It is searched for by number, and -1
    // remains if it is not there.
    int linha = -1;
    for (int r = 0; r < enviados->rowCount(); ++r)
        if (QString::number(enviados->value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong()) == pedido)
            linha = r;
    ASSERT_GE(linha, 0);
    enviados->setValue(linha, QStringLiteral("SELECIONADO"), 1);
    script.messages.clear();
    script.answers = {true, true, true}; // overwrite the workbooks of the same second, if so

    gerar(*console);

    // Only the information messages are compared, because overwrite questions may or may not
    // appear, depending on whether both runs fall in the same second.
    EXPECT_EQ(script.texts(UserInteraction::Kind::Information),
              QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
    EXPECT_EQ(script.texts().first(),
              QStringLiteral("Confima a geração dos Arquivos de Remessa para os pedidos selecionados?"));
}

// The lists are the company's and the period's they were searched with: picking another company
// or period empties them, so no action can take the old company's orders or returns.
TEST_F(GerarLayouts, ChangingCompanyOrPeriodEmptiesTheListsSoNothingOfTheOldCompanyIsSent) {
    auto console = abre(1); // PathFind
    console->pgPedidos->setCurrentWidget(console->tabPedidoPendente);
    console->B_LocalizarClick();
    ASSERT_GT(console->cxGridPendentes->model()->rowCount(), 0);
    console->marcaPendentes(TF_IntegracaoPedidosRoteirizacao::Selecionar);
    // Counts company 1's orders that have an integration record. The same query runs before and
    // after the click, so an equal count shows that none of them was taken.
    const auto reservados = [this] {
        return escalar(db, QStringLiteral("SELECT count(*) FROM norax_ven.pedido_integracao"
                                          " WHERE sequencial_pedido IN (SELECT sequencial_pedido"
                                          " FROM norax_ven.pedido WHERE codigo_empresa = 1)"))
            .toInt();
    };
    const int antes = reservados();
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the signal is
    // emitted by hand. The company is looked up as a double, the type used for the entry's data.
    const auto escolhe = [&](int empresa) {
        const int indice = console->cmbEmpresa->findData(double(empresa));
        ASSERT_GE(indice, 0);
        console->cmbEmpresa->setCurrentIndex(indice);
        emit console->cmbEmpresa->activated(indice);
    };

    // All pending orders of company 1 are ticked at this point. Emptying the list drops those
    // ticks too, so the click below finds nothing selected.
    escolhe(2); // Roadnet
    EXPECT_EQ(console->cxGridPendentes->model()->rowCount(), 0);
    script.messages.clear();
    gerar(*console);

    EXPECT_EQ(
        script.texts(UserInteraction::Kind::Error),
        QStringList{QStringLiteral(
            "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique.")});
    EXPECT_EQ(reservados(), antes);
    // Company 2's folder must stay empty as well, so the orders were not written under the newly
    // chosen company either.
    EXPECT_EQ(arquivos(2, QStringLiteral("*")), QStringList());

    // Company 2's returns, then another period: the returns' actions have no row left to act on.
    console->pgPedidos->setCurrentWidget(console->tabPedidoRoteirizado);
    console->B_LocalizarClick();
    ASSERT_GT(console->cxGridRota->model()->rowCount(), 0);
    // Moving the start date back by one day is enough to empty the list, with no search in
    // between.
    console->edtDataInicial->setDate(console->edtDataInicial->date().addDays(-1));
    EXPECT_EQ(console->cxGridRota->model()->rowCount(), 0);
    script.messages.clear();
    // With no return listed, neither button may ask a question or open a window.
    console->btnExcluirRota->click();
    console->btnDetalhesRota->click();
    EXPECT_EQ(script.messages.size(), 0);
    EXPECT_EQ(script.modalWindows, QStringList());
}

TEST_F(GerarLayouts, TheGerarButtonFollowsTheChosenCompanysLayout) {
    // Gives the current database user access to the companies with this layout, before the console
    // is built, so that they can be found in its company list. Rights that already exist are left
    // as they are.
    db.execute(QStringLiteral("INSERT INTO norax.permissao_usuario_empresa (usuario, codigo_empresa) "
                              "SELECT session_user, codigo_empresa FROM norax_ven.parametros "
                              "WHERE layout_exportacao_dados = 4 ON CONFLICT DO NOTHING"));
    // Takes the lowest number when several companies share the layout. With none, min gives null,
    // which converts to 0 and stops the test at the next check.
    const int ravex = escalar(db, QStringLiteral("SELECT min(codigo_empresa) FROM norax_ven.parametros "
                                                 "WHERE layout_exportacao_dados = 4"))
                          .toInt();
    ASSERT_GT(ravex, 0);
    auto console = abre(1);
    EXPECT_EQ(console->B_Gerar->text(), QStringLiteral("&Gerar"));
    // Switches to the other layout and back again. The second pass shows that the caption returns
    // to its first text and does not stay as the previous company left it.
    for (const auto& [empresa, legenda] : {std::pair{ravex, "Enviar"}, std::pair{1, "&Gerar"}}) {
        const int indice = console->cmbEmpresa->findData(double(empresa));
        ASSERT_GE(indice, 0) << empresa;
        console->cmbEmpresa->setCurrentIndex(indice);
        emit console->cmbEmpresa->activated(indice);
        EXPECT_EQ(console->B_Gerar->text(), QString::fromLatin1(legenda)) << empresa;
    }
}

} // namespace
