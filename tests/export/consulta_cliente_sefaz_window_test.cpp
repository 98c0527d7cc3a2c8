// "&Gerar" on the demo's pending list: the check window lists each checked order in its colour, the
// blocked client's order loses its tick before the export's question and leaves the pending list.
#include "console/integracao_pedidos_roteirizacao_window.h"
#include "export/consulta_cliente_sefaz_window.h"
#include "nfe_manager_simulado.h"
#include "platform/grid/data_grid_widget.h"
#include "platform/grid/grid_model.h"
#include "support/fake_http_server.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Records the pending list's ticks when the export asks its question.
class Roteiro : public ScriptedInteraction {
public:
    // Takes the ticks before the base class gives the scripted answer, so they show the list as it
    // stands at the moment of the question.
    bool confirm(const QString& title, const QString& text) override {
        // Stays null unless a test sets it; the question is then answered as usual and nothing is
        // recorded.
        if (pendentes) {
            QStringList marcados;
            for (int r = 0; r < pendentes->rowCount(); ++r)
                if (pendentes->value(r, QStringLiteral("SELECIONADO")).toInt() == 1)
                    marcados << pendentes->value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toString();
            // Adds one entry per question, even an empty one when no order is ticked, so the
            // length of the list also tells how many questions were asked.
            marcadosNaPergunta << marcados.join(u',');
        }
        return ScriptedInteraction::confirm(title, text);
    }
    // Points to the model of the console's grid and does not own it, so the console must outlive
    // the questions asked while this is set.
    GridModel* pendentes = nullptr;
    QStringList marcadosNaPergunta;
};

// Holds the texts as the grid displays them rather than the stored values, plus the row's text
// colour, so a comparison covers what the user sees.
struct LinhaVista {
    QString pedido, cliente, situacao, bloqueado;
    QColor cor;
    bool operator==(const LinhaVista&) const = default;
};

// Lets GoogleTest print a row readably when a comparison fails. It must stay in the same namespace
// as LinhaVista, since that is where the lookup by argument type finds it.
std::ostream& operator<<(std::ostream& os, const LinhaVista& l) {
    return os << l.pedido.toStdString() << "|" << l.cliente.toStdString() << "|" << l.situacao.toStdString()
              << "|" << l.bloqueado.toStdString() << "|" << l.cor.name().toStdString();
}

class ConsultaSefazDemo : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
        // The answers are mounted before the server starts, and the port is read only after the
        // start, so the update of the settings has to come last.
        montaNfeManagerSimulado(manager.server());
        manager.start();
        // The demo's settings, on the port of this test's fake.
        db.execute(QStringLiteral("update norax_nfe.parametros set edoc_porta = :p"),
                   {{QStringLiteral("p"), QString::number(manager.port())}});
        db.execute(QStringLiteral("call norax.pkg_norax_set_empresa(1)"));
    }

    // What the check window shows once its check is done; closes it.
    int leJanela(QWidget* janela) {
        // Called by the scripted interaction in place of a modal loop, so it has to show the
        // window and run the events itself.
        auto* consulta = qobject_cast<TF_ConsultaClienteSefazMultiSelecao*>(janela);
        EXPECT_TRUE(consulta);
        // GoogleTest's ASSERT macros need a function returning void, so the null pointer is
        // handled by hand before it is used.
        if (!consulta)
            return 0;
        EXPECT_EQ(consulta->windowTitle(), QStringLiteral("Consulta Cliente Sefaz"));
        janela->show();
        // Gives the check up to 1000 turns of at most 50 ms, about 50 seconds at worst. A check
        // that does not finish then fails the next expectation instead of hanging the run.
        for (int i = 0; i < 1000 && !consulta->concluida(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(consulta->concluida());
        // Closing is refused only while the check runs.
        EXPECT_EQ(F_ConsultaClienteSefazMultiSelecao.data(), consulta);
        GridModel* modelo = consulta->cxGridConsulta->model();
        // Rows, captions, label and bar are copied into the fixture now, because the window no
        // longer exists when the test compares them.
        for (int r = 0; r < modelo->rowCount(); ++r) {
            auto texto = [&](const char* campo) {
                return modelo->displayText(r, modelo->columnOf(QString::fromLatin1(campo)));
            };
            vistas.append({texto("PEDIDO"), texto("CLIENTE"), texto("SITUACAO"), texto("BLOQUEADO"),
                           modelo->rowTextColor(r)});
        }
        // Hidden columns are left out, so the captions are those the user can read.
        for (const GridColumn& c : modelo->columns())
            if (c.visible)
                titulos << c.caption;
        rotulo = consulta->lblConsultandoPedido->text();
        barra = {consulta->pbConsulta->value(), consulta->pbConsulta->maximum()};
        janela->close();
        EXPECT_FALSE(janela->isVisible());
        return 0;
    }

    QTemporaryDir home;
    FakeHttpServer manager;
    Roteiro roteiro;
    QList<LinhaVista> vistas;
    QStringList titulos;
    QString rotulo;
    std::pair<int, int> barra;
};

// Gives the row index or -1, which the tests use both ways: at least 0 means the order is listed,
// below 0 that it is gone. Order numbers are whole, so comparing doubles exactly works.
int linhaDoPedido(GridModel* modelo, double pedido) {
    for (int r = 0; r < modelo->rowCount(); ++r)
        if (modelo->value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble() == pedido)
            return r;
    return -1;
}

TEST_F(ConsultaSefazDemo, GerarShowsTheCheckAndUnticksTheBlockedClientBeforeTheQuestion) {
    TF_IntegracaoPedidosRoteirizacao console(db);
    console.show();
    console.B_LocalizarClick();
    GridModel* pendentes = console.cxGridPendentes->model();
    // Has to be set before the click, or the question would pass without its ticks being recorded.
    roteiro.pendentes = pendentes;
    // The three orders of category 2 (checked) and one of category 1.
    for (double pedido : {10001.0, 10004.0, 10008.0, 10012.0}) {
        const int r = linhaDoPedido(pendentes, pedido);
        // Stops the test if the demo lacks the order, before -1 can be used as a row.
        ASSERT_GE(r, 0) << pedido;
        pendentes->setValue(r, QStringLiteral("SELECIONADO"), 1);
    }
    roteiro.onModal = [this](QWidget* janela) { return leJanela(janela); };
    roteiro.answers = {false}; // no export: the check alone is under test

    console.B_Gerar->click();

    EXPECT_EQ(roteiro.modalWindows, QStringList{QStringLiteral("F_ConsultaClienteSefazMultiSelecao")});
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Pedido"), QStringLiteral("Cliente"),
                                    QStringLiteral("Situação Sefaz"), QStringLiteral("Bloqueado")}));
    const QColor verde(0, 128, 0), vermelho(255, 0, 0);
    // Three rows for four ticked orders: 10001 is of the category that is not checked. It is still
    // ticked when the question comes, because only a blocked order loses its tick.
    EXPECT_EQ(vistas, (QList<LinhaVista>{
                          {QStringLiteral("10004"), QStringLiteral("    1008-Ana Lúcia"),
                           QStringLiteral("BLOQUEADO"), QStringLiteral("SIM"), vermelho},
                          {QStringLiteral("10008"), QStringLiteral("    1001-Ana Lúcia"),
                           QStringLiteral("HABILITADO"), QStringLiteral("NÃO"), verde},
                          {QStringLiteral("10012"), QStringLiteral("    1009-Ana Lúcia"),
                           QStringLiteral("HABILITADO"), QStringLiteral("NÃO"), verde},
                      }));
    EXPECT_EQ(rotulo, QStringLiteral("Consultando o Pedido... 10012"));
    // The bar's value equals its maximum, so it ended full whatever its scale.
    EXPECT_EQ(barra.first, barra.second);
    // The question came after the check, with the blocked order already unticked.
    EXPECT_EQ(roteiro.marcadosNaPergunta, QStringList{QStringLiteral("10001,10008,10012")});
    EXPECT_EQ(
        roteiro.texts(UserInteraction::Kind::Confirmation),
        QStringList{QStringLiteral(
            "Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?")});
    // The person (1009) was not asked about; the other two were, once each.
    EXPECT_EQ(manager.requests().size(), 2u);
    // The lists were searched again: the blocked order went to the inconsistent list.
    EXPECT_LT(linhaDoPedido(pendentes, 10004), 0);
    EXPECT_GE(linhaDoPedido(pendentes, 10008), 0);
    console.pgPedidos->setCurrentWidget(console.tabPedidosInconsistente);
    console.B_LocalizarClick();
    EXPECT_GE(linhaDoPedido(console.cxGridInconsistentes->model(), 10004), 0);
    // The window is gone once the click has returned, and its global pointer was reset with it.
    EXPECT_EQ(F_ConsultaClienteSefazMultiSelecao.data(), nullptr);
}

TEST_F(ConsultaSefazDemo, NoWindowWhenNoTickedOrderNeedsTheCheck) {
    TF_IntegracaoPedidosRoteirizacao console(db);
    console.show();
    console.B_LocalizarClick();
    GridModel* pendentes = console.cxGridPendentes->model();
    // 10001 is the order of category 1, so the list has a tick but nothing to check.
    pendentes->setValue(linhaDoPedido(pendentes, 10001), QStringLiteral("SELECIONADO"), 1);
    roteiro.answers = {false};
    console.B_Gerar->click();
    EXPECT_TRUE(roteiro.modalWindows.isEmpty());
    // The export still asks its question, once: skipping the check does not skip the export.
    EXPECT_EQ(roteiro.texts(UserInteraction::Kind::Confirmation).size(), 1);
    EXPECT_TRUE(manager.requests().empty());
}

} // namespace
