#pragma once

#include "mapa/cena_mapa.h"

#include <QByteArray>
#include <vector>

// The loads as an RFC 7946 FeatureCollection (WGS 84, [longitude, latitude]): a Point per stop in
// sequence with load, sequence, order, client and name, and a LineString per load for its path.
// A stop without usable coordinates keeps its feature with a null geometry, so no stop is lost.
QByteArray geojsonRota(const std::vector<CenaRomaneio>& cenas);
