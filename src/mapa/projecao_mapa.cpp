/*
 * Converts between geographic points and screen pixels, with one scale for both axes and
 * longitudes shrunk by the cosine of the centre's latitude. ajustada derives centre and scale from
 * a set of points; amplia and desloca then change them in place, and projeta and inversa use
 * whatever they hold at that moment. Screen y grows downwards while latitude grows upwards, hence
 * the minus sign in the vertical terms.
 */
#include "mapa/projecao_mapa.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kmPorGrauLatitude = 111.195; // 2·π·6371.0088 / 360
constexpr double escalaMaxima = 1e7;          // ~1 cm per pixel
constexpr double escalaMinima = 0.5;
} // namespace

ProjecaoMapa::ProjecaoMapa(PontoGeo centro, double escala, QRectF area)
    : centro_(centro), escala_(escala), area_(area) {}

double ProjecaoMapa::cosLat() const {
    // Never zero: a centre at a pole would fold every longitude onto one column.
    return std::max(0.01, std::cos(centro_.latitude * std::numbers::pi / 180.0));
}

ProjecaoMapa ProjecaoMapa::ajustada(const std::vector<PontoGeo>& pontos, QRectF area, double margem) {
    if (pontos.empty())
        return ProjecaoMapa({-15, -52}, std::min(area.width(), area.height()) / 40.0, area);
    double latMin = pontos[0].latitude, latMax = latMin, lonMin = pontos[0].longitude, lonMax = lonMin;
    for (const PontoGeo& p : pontos) {
        latMin = std::min(latMin, p.latitude);
        latMax = std::max(latMax, p.latitude);
        lonMin = std::min(lonMin, p.longitude);
        lonMax = std::max(lonMax, p.longitude);
    }
    const PontoGeo centro{(latMin + latMax) / 2, (lonMin + lonMax) / 2};
    // The scale of 1 is provisional: the object has to exist first because cosLat() needs its
    // centre.
    ProjecaoMapa p(centro, 1, area);
    const double largura = std::max(1.0, area.width() - 2 * margem);
    const double altura = std::max(1.0, area.height() - 2 * margem);
    // About 2 km when the points coincide.
    const double spanLat = std::max(latMax - latMin, 0.02);
    const double spanLon = std::max((lonMax - lonMin) * p.cosLat(), 0.02);
    // The tighter axis decides, so both spans fit: 800 by 600 pixels with a margin of 24 leave 752
    // by 552, and spans of 2 (longitude, already shrunk) and 1 degrees give min(376, 552) = 376.
    p.escala_ = std::clamp(std::min(largura / spanLon, altura / spanLat), escalaMinima, escalaMaxima);
    return p;
}

QPointF ProjecaoMapa::projeta(const PontoGeo& g) const {
    const QPointF meio = area_.center();
    return {meio.x() + (g.longitude - centro_.longitude) * cosLat() * escala_,
            meio.y() - (g.latitude - centro_.latitude) * escala_};
}

PontoGeo ProjecaoMapa::inversa(const QPointF& t) const {
    const QPointF meio = area_.center();
    return {centro_.latitude - (t.y() - meio.y()) / escala_,
            centro_.longitude + (t.x() - meio.x()) / (cosLat() * escala_)};
}

void ProjecaoMapa::amplia(double fator, QPointF fixo) {
    const PontoGeo antes = inversa(fixo);
    escala_ = std::clamp(escala_ * fator, escalaMinima, escalaMaxima);
    // Put the point that was under `fixo` back there; cos(lat) of the new centre differs a little,
    // so correct once more.
    for (int i = 0; i < 2; ++i) {
        const QPointF agora = projeta(antes);
        desloca(fixo - agora);
    }
}

// The centre moves against the picture: dragging right lowers its longitude, dragging down raises
// its latitude. Latitude changes first, so cosLat() already uses the new one.
void ProjecaoMapa::desloca(QPointF d) {
    centro_.latitude = std::clamp(centro_.latitude + d.y() / escala_, -89.0, 89.0);
    centro_.longitude -= d.x() / (cosLat() * escala_);
}

double ProjecaoMapa::kmPorPixel() const {
    return kmPorGrauLatitude / escala_;
}
