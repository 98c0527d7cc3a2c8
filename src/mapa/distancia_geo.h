#pragma once

#include "mapa/ponto_geo.h"

#include <vector>

// Great-circle distances on a sphere of the Earth's mean radius (6,371.0088 km): within half a
// percent of the ellipsoid, enough to read a route's length.
double distanciaKm(const PontoGeo& a, const PontoGeo& b);
double comprimentoKm(const std::vector<PontoGeo>& caminho);
