#pragma once

#include "mapa/base_mapa.h"
#include "mapa/cena_mapa.h"
#include "mapa/projecao_mapa.h"

#include <QWidget>
#include <optional>

// The map of one load: wheel to zoom, drag to pan, double click to fit the route again; a click
// on a stop tells which order it is.
class MapaRomaneioWidget : public QWidget {
    Q_OBJECT
public:
    explicit MapaRomaneioWidget(QWidget* parent = nullptr);

    // A new load (or none): the view fits its route.
    void setCena(std::optional<CenaRomaneio> cena);
    const std::optional<CenaRomaneio>& cena() const { return cena_; }
    void setBase(const BaseMapa* base);
    void setPedidoDestacado(double pedido);
    double pedidoDestacado() const { return destacado_; }

    const ProjecaoMapa& projecao() const { return projecao_; }
    void ajustaAoRomaneio();

signals:
    void paradaClicada(double pedido);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::optional<CenaRomaneio> cena_;
    const BaseMapa* base_ = nullptr;
    ProjecaoMapa projecao_;
    double destacado_ = 0;
    bool mexido_ = false; // zoomed or panned since the last fit
    QPointF pressionado_, ultimo_;
    bool arrastando_ = false;
};
