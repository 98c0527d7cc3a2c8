#pragma once

#include "mapa/ponto_geo.h"

#include <QPointF>
#include <QRectF>
#include <vector>

// Equirectangular projection with longitudes shrunk by the cosine of the centre's latitude: at the
// scale of a route (a few hundred km) it keeps distances and angles right within a few percent.
// `escala` is pixels per degree of latitude; `centro` lands on the middle of the drawing area.
class ProjecaoMapa {
public:
    ProjecaoMapa() = default;
    ProjecaoMapa(PontoGeo centro, double escala, QRectF area);

    // The projection that shows every point inside `area` less `margem` pixels on each side; with
    // a single point (or none) a span of about 2 km around it (or Brazil).
    static ProjecaoMapa ajustada(const std::vector<PontoGeo>& pontos, QRectF area, double margem = 24);

    QPointF projeta(const PontoGeo& p) const;
    PontoGeo inversa(const QPointF& tela) const;

    // Zoom by `fator` keeping the geographic point under `fixo` where it is.
    void amplia(double fator, QPointF fixo);
    // Moves the picture by `deslocamento` pixels.
    void desloca(QPointF deslocamento);
    // A new drawing area keeping centre and scale (a resized window).
    void setArea(QRectF area) { area_ = area; }

    PontoGeo centro() const { return centro_; }
    double escala() const { return escala_; }
    QRectF area() const { return area_; }
    // Kilometres per pixel at the centre.
    double kmPorPixel() const;

private:
    double cosLat() const;

    PontoGeo centro_{-15, -50};
    double escala_ = 10;
    QRectF area_{0, 0, 100, 100};
};
