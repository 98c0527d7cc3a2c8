/*
 * Measures a path by adding the great-circle length of each leg; a path of one point or none is 0
 * km long.
 */
#include "mapa/distancia_geo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double raioTerraKm = 6371.0088;
double rad(double graus) {
    return graus * std::numbers::pi / 180.0;
}
} // namespace

double distanciaKm(const PontoGeo& a, const PontoGeo& b) {
    // Haversine: well conditioned for the short legs of a route.
    const double dLat = rad(b.latitude - a.latitude);
    // Needs no wrapping at the 180th meridian: from 179 to -179 the difference is -358, whose
    // squared half sine equals that of 2 degrees.
    const double dLon = rad(b.longitude - a.longitude);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(rad(a.latitude)) *
                                                                   std::cos(rad(b.latitude)) *
                                                                   std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root just above 1 for opposite points, and asin would then return NaN.
    return 2 * raioTerraKm * std::asin(std::min(1.0, std::sqrt(h)));
}

double comprimentoKm(const std::vector<PontoGeo>& caminho) {
    double total = 0;
    for (size_t i = 1; i < caminho.size(); ++i)
        total += distanciaKm(caminho[i - 1], caminho[i]);
    return total;
}
