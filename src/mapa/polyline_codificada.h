#pragma once

#include "mapa/ponto_geo.h"

#include <QByteArray>
#include <stdexcept>
#include <vector>

// The encoded polyline format routing programs use for a drawn path: each coordinate as the
// difference from the previous one, times 1e5, zig-zag signed and written in 5-bit groups offset by
// 63 in printable ASCII.
struct PolylineInvalida : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws PolylineInvalida for a character outside '?'..'~', a value cut short, a latitude without
// its longitude, or a point outside the globe. Blanks around the text are ignored.
std::vector<PontoGeo> decodificaPolyline(const QByteArray& texto);
QByteArray codificaPolyline(const std::vector<PontoGeo>& pontos);
