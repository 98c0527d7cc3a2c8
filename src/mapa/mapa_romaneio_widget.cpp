/*
 * Holds one load, its projection and a flag for a view the user has moved; the handlers change
 * this state and ask for a repaint, and paintEvent draws from it. Until a zoom or pan, each resize
 * fits the route again; afterwards the view is kept until something fits it anew. A press becomes
 * a click or a drag depending on how far the pointer travels before the release.
 */
#include "mapa/mapa_romaneio_widget.h"

#include "mapa/desenho_mapa.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

MapaRomaneioWidget::MapaRomaneioWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(240, 180);
    setMouseTracking(false);
    setCursor(Qt::OpenHandCursor);
    projecao_ = ProjecaoMapa::ajustada({}, rect());
}

void MapaRomaneioWidget::setCena(std::optional<CenaRomaneio> cena) {
    cena_ = std::move(cena);
    destacado_ = 0;
    ajustaAoRomaneio();
}

// The base is borrowed: it must outlive its use here. Null is allowed and draws the map without
// borders.
void MapaRomaneioWidget::setBase(const BaseMapa* base) {
    base_ = base;
    update();
}

void MapaRomaneioWidget::setPedidoDestacado(double pedido) {
    if (pedido == destacado_)
        return;
    destacado_ = pedido;
    update();
}

void MapaRomaneioWidget::ajustaAoRomaneio() {
    // Room around the route for the legend above and the scale bar below.
    projecao_ = ProjecaoMapa::ajustada(cena_ ? cena_->pontos() : std::vector<PontoGeo>{}, rect(), 48);
    mexido_ = false;
    update();
}

void MapaRomaneioWidget::paintEvent(QPaintEvent*) {
    static const BaseMapa semBase;
    QPainter painter(this);
    desenho_mapa::desenha(painter, cena_ ? &*cena_ : nullptr, projecao_, base_ ? *base_ : semBase,
                          destacado_);
}

void MapaRomaneioWidget::resizeEvent(QResizeEvent*) {
    if (mexido_)
        projecao_.setArea(rect());
    else
        ajustaAoRomaneio();
}

void MapaRomaneioWidget::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120 units. Finer devices send parts of it: 60 is half a step and zooms by
    // the root of 1.25, about 1.118.
    const double passos = event->angleDelta().y() / 120.0;
    if (passos == 0)
        return;
    projecao_.amplia(std::pow(1.25, passos), event->position());
    mexido_ = true;
    update();
    event->accept();
}

void MapaRomaneioWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressionado_ = ultimo_ = event->position();
    arrastando_ = false;
}

void MapaRomaneioWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF agora = event->position();
    // Under 4 pixels of travel the press still counts as a click. Once past that, the first shift
    // covers the whole way from the press, because ultimo_ has not moved yet.
    if (!arrastando_ && (agora - pressionado_).manhattanLength() < 4)
        return;
    if (!arrastando_)
        setCursor(Qt::ClosedHandCursor);
    arrastando_ = true;
    projecao_.desloca(agora - ultimo_);
    ultimo_ = agora;
    mexido_ = true;
    update();
}

void MapaRomaneioWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (arrastando_) {
        arrastando_ = false;
        setCursor(Qt::OpenHandCursor);
        return;
    }
    if (!cena_)
        return;
    if (const ParadaMapa* parada = desenho_mapa::paradaEm(*cena_, projecao_, event->position())) {
        // Set before the signal, so that a slot reading pedidoDestacado() finds the new order.
        setPedidoDestacado(parada->pedido);
        emit paradaClicada(parada->pedido);
    }
}

void MapaRomaneioWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        ajustaAoRomaneio();
}
