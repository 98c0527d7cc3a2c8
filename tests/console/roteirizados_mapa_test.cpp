/*
 * Opens the window with a return's loads on the demo database and checks its map against positions
 * worked out apart from the widget. The fixture picks the return, shows the window and keeps its
 * map; the tests then move a grid's focused row or send mouse and wheel events to the map, and
 * look for the effect in the focused order, the highlighted order, the projection or the pixels of
 * a grabbed image. Expected positions use the projection's current centre, scale and area, so they
 * must be computed again after anything that moves the map. The last test needs no database or
 * window and gives a bare widget its own scene.
 */
#include "console/roteirizados_detalhes_window.h"
#include "mapa/desenho_mapa.h"
#include "mapa/mapa_romaneio_widget.h"
#include "platform/grid/data_grid_widget.h"
#include "support/test_database.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

namespace {

// Where the map must put a point: equirectangular, longitudes times the cosine of the centre's
// latitude, the centre in the middle of the widget.
QPointF esperado(const ProjecaoMapa& p, PontoGeo g) {
    // std::cos takes radians, hence the pi / 180. With a centre at latitude -21.8 the factor is
    // about 0.93, so a degree of longitude comes out some 7% shorter than a degree of latitude.
    const double c = std::cos(p.centro().latitude * 3.141592653589793 / 180);
    // Widget y grows downwards and latitude grows northwards, hence the minus: a point north of
    // the centre gets a smaller y.
    return {p.area().center().x() + (g.longitude - p.centro().longitude) * c * p.escala(),
            p.area().center().y() - (g.latitude - p.centro().latitude) * p.escala()};
}

// The colour inside a marker, below its number.
QColor corEm(const QImage& imagem, QPointF centro) {
    // The floor picks the pixel that contains the point. Widget units are used directly as image
    // pixels, which holds while the grabbed image has a device pixel ratio of 1.
    return imagem.pixelColor(int(std::floor(centro.x())), int(std::floor(centro.y() + 6)));
}

// The demo's first Roadnet return (company 2): its first load goes from the company in Poços de
// Caldas to order 20021 (client 1004, -19.9297 -43.9378), 20022 (delivery place 2, -19.8120
// -43.9550) and 20023, whose delivery place 3 has no coordinates.
class RoteirizadosMapa : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
        retorno = escalar(db, QStringLiteral(
                                  "SELECT min(id_retorno_roteirizador) FROM norax_ven.retorno_roteirizador"
                                  " WHERE codigo_empresa = 2"))
                      .toDouble();
        janela = std::make_unique<TF_RoteirizadosDetalhes>(db);
        janela->setRetorno(retorno);
        janela->setParametros(5, 0);
        janela->resize(1400, 900);
        janela->show();
        // Delivers the pending show, resize and paint events, so that the tests start from a map
        // already laid out at its final size.
        QCoreApplication::processEvents();
        mapa = janela->mapaRomaneio;
        // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
        // without checking it again.
        ASSERT_NE(mapa, nullptr);
    }

    // Gives 0 when no row is focused, a value that matches none of the order numbers compared
    // here.
    double pedidoFocado() const {
        const int row = janela->cxGridPedidosDBTableView2->focusedRow();
        return row < 0 ? 0
                       : janela->cxGridPedidosDBTableView2->model()
                             ->value(row, QStringLiteral("SEQUENCIAL_PEDIDO"))
                             .toDouble();
    }

    // Gives -1 when the order is not in the grid; the tests pass the result straight on to
    // setFocusedRow.
    int linhaDoPedido(double pedido) const {
        GridModel* model = janela->cxGridPedidosDBTableView2->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->value(row, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble() == pedido)
                return row;
        return -1;
    }

    QTemporaryDir home;
    double retorno = 0;
    // Destroyed before home and before the base class's members, as members go in reverse order of
    // declaration. The map pointer below comes from this window and is not owned here.
    std::unique_ptr<TF_RoteirizadosDetalhes> janela;
    MapaRomaneioWidget* mapa = nullptr;
};

const PontoGeo deposito{-21.7878, -46.5613};
const PontoGeo cliente1004{-19.9297, -43.9378};
const PontoGeo local2{-19.8120, -43.9550};

TEST_F(RoteirizadosMapa,
       DrawsTheFocusedLoadsStopsWhereTheProjectionPutsThemAndListsTheOnesWithoutCoordinates) {
    // An ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(mapa->cena().has_value());
    // The load's number is looked up through an order known to belong to it, so the test depends
    // on no fixed load number.
    const double romaneio1 = escalar(db, QStringLiteral("SELECT sequencial_romaneio FROM norax_ven.pedido"
                                                        " WHERE sequencial_pedido = 20021"))
                                 .toDouble();
    EXPECT_EQ(mapa->cena()->romaneio, romaneio1);
    ASSERT_EQ(janela->lstParadasForaDoMapa->count(), 1);
    // The stop left off the map keeps its position in the load, 3, and says why it is missing.
    EXPECT_EQ(janela->lstParadasForaDoMapa->item(0)->text(),
              QStringLiteral("3. Pedido 20023 - Atacadão Triângulo Distribuição Ltda: sem coordenadas"));

    // With 20022 focused, one image shows all three colours: the highlight at its stop, the plain
    // stop colour at client 1004 and the depot's own.
    janela->cxGridPedidosDBTableView2->setFocusedRow(linhaDoPedido(20022));
    QCoreApplication::processEvents();
    const QImage imagem = mapa->grab().toImage();
    const ProjecaoMapa& p = mapa->projecao();
    EXPECT_EQ(p.area(), QRectF(mapa->rect()));
    EXPECT_EQ(corEm(imagem, esperado(p, cliente1004)), desenho_mapa::corParada);
    EXPECT_EQ(corEm(imagem, esperado(p, local2)), desenho_mapa::corDestaque);
    EXPECT_EQ(corEm(imagem, esperado(p, deposito)), desenho_mapa::corDeposito);
    // Every drawn point is inside the widget (fitted), and the route's middle has no marker.
    for (const PontoGeo g : {deposito, cliente1004, local2})
        EXPECT_TRUE(QRectF(mapa->rect()).contains(esperado(p, g)));
    // Halfway between the depot and the last stop, then 40 pixels to the right to leave the
    // straight line between them. It shows that the stop colour found above does not simply fill
    // the map.
    const QPointF meio = (esperado(p, deposito) + esperado(p, local2)) / 2 + QPointF(40, 0);
    EXPECT_NE(corEm(imagem, meio), desenho_mapa::corParada);
}

TEST_F(RoteirizadosMapa, ClickingAStopSelectsItsOrderAndSelectingAnOrderHighlightsItsStop) {
    janela->cxGridPedidosDBTableView2->setFocusedRow(linhaDoPedido(20022));
    EXPECT_EQ(mapa->pedidoDestacado(), 20022);

    QTest::mouseClick(mapa, Qt::LeftButton, {}, esperado(mapa->projecao(), cliente1004).toPoint());
    EXPECT_EQ(pedidoFocado(), 20021);
    EXPECT_EQ(mapa->pedidoDestacado(), 20021);
    QCoreApplication::processEvents();
    // The position is computed anew from the current projection, not reused from before the click.
    EXPECT_EQ(corEm(mapa->grab().toImage(), esperado(mapa->projecao(), cliente1004)),
              desenho_mapa::corDestaque);

    // The stop that is not on the map, chosen in the list beside it.
    janela->lstParadasForaDoMapa->setCurrentRow(0);
    EXPECT_EQ(pedidoFocado(), 20023);
    EXPECT_EQ(mapa->pedidoDestacado(), 20023);

    // A click where there is no stop changes nothing.
    QTest::mouseClick(mapa, Qt::LeftButton, {}, QPoint(3, mapa->height() / 2));
    EXPECT_EQ(pedidoFocado(), 20023);

    // The map follows the focused load: the second load has one stop, order 20024 (client 1001).
    janela->cxGridPedidosDBTableView->setFocusedRow(1);
    // Read with no event processing after the row change, so the scene must already have been
    // replaced when setFocusedRow returns.
    ASSERT_TRUE(mapa->cena().has_value());
    ASSERT_EQ(mapa->cena()->paradas.size(), 1u);
    EXPECT_EQ(mapa->cena()->paradas[0].pedido, 20024);
    EXPECT_EQ(janela->lstParadasForaDoMapa->count(), 0);
    QCoreApplication::processEvents();
    // Whether the new load's order also takes the focus is left open: the expected colour follows
    // whatever pedidoFocado says.
    EXPECT_EQ(corEm(mapa->grab().toImage(), esperado(mapa->projecao(), {-23.5446, -46.6346})),
              pedidoFocado() == 20024 ? desenho_mapa::corDestaque : desenho_mapa::corParada);
}

TEST_F(RoteirizadosMapa, WheelZoomsDragPansAndDoubleClickFitsTheRouteAgain) {
    const double ajustada = mapa->projecao().escala();
    const QPointF cursor = esperado(mapa->projecao(), local2);
    // An angle delta of 240 is two wheel notches of 120. The scale expected below, 1.5625, is 1.25
    // * 1.25, so each notch multiplies it by 1.25.
    QWheelEvent roda(cursor, mapa->mapToGlobal(cursor), QPoint(), QPoint(0, 240), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(mapa, &roda);
    EXPECT_NEAR(mapa->projecao().escala(), ajustada * 1.5625, 1e-9 * ajustada);
    // The stop under the cursor stayed there.
    EXPECT_NEAR(esperado(mapa->projecao(), local2).x(), cursor.x(), 0.01);

    // Saved after the zoom and before the drag, so that the comparison below measures the pan
    // alone.
    const PontoGeo centro = mapa->projecao().centro();
    const double focado = pedidoFocado();
    QTest::mousePress(mapa, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(mapa, QPoint(130, 120));
    QTest::mouseMove(mapa, QPoint(160, 140));
    QTest::mouseRelease(mapa, Qt::LeftButton, {}, QPoint(160, 140));
    // Where the stop would be with the old centre at the present scale. The drag goes from (100,
    // 100) to (160, 140), so the stop must have moved by 60 and 40, give or take a pixel.
    const QPointF antes =
        esperado(ProjecaoMapa(centro, mapa->projecao().escala(), mapa->projecao().area()), local2);
    EXPECT_NEAR(esperado(mapa->projecao(), local2).x(), antes.x() + 60, 1);
    EXPECT_NEAR(esperado(mapa->projecao(), local2).y(), antes.y() + 40, 1);
    // A drag is no click.
    EXPECT_EQ(pedidoFocado(), focado);

    QTest::mouseDClick(mapa, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_NEAR(mapa->projecao().escala(), ajustada, 1e-9 * ajustada);
}

// Without the base layer the map still draws the route, with a note in its corner.
TEST(MapaRomaneio, WorksWithoutTheBaseLayer) {
    // A path that does not exist still yields an object, one with no layer to draw, and the widget
    // accepts it like the other.
    const BaseMapa semBase = BaseMapa::carrega(QStringLiteral("/nao/existe/dcw-gmt.nc"));
    const BaseMapa base = BaseMapa::carrega(BaseMapa::arquivoPadrao());
    ASSERT_TRUE(base.disponivel());
    MapaRomaneioWidget mapa;
    mapa.resize(600, 400);
    mapa.setCena(
        montaCena(1, QString(), QVariant(), QVariant(),
                  {{10, 1, QStringLiteral("A"), -23.5, -46.6}, {11, 2, QStringLiteral("B"), -23.6, -46.5}}));
    const QPoint canto(600 - 14, 14);
    // The same widget gets first the missing layer and then the real one, so the note must also go
    // away when a layer arrives. Both layers are declared before the widget and so outlive it.
    for (const BaseMapa* b : {&semBase, &base}) {
        mapa.setBase(b);
        const QImage imagem = mapa.grab().toImage();
        EXPECT_EQ(corEm(imagem, esperado(mapa.projecao(), {-23.5, -46.6})), desenho_mapa::corParada);
        // Compares two booleans: the corner pixel must be plain background with the real layer,
        // and must differ from it, covered by the note, without one.
        EXPECT_EQ(imagem.pixelColor(canto) == desenho_mapa::corFundo, b == &base);
    }
}

} // namespace
