/*
 * Rejects unusable coordinates; the finiteness test is needed because NaN makes each range
 * comparison false and would pass.
 */
#include "mapa/ponto_geo.h"

#include <cmath>

bool coordenadaPlausivel(const PontoGeo& p) {
    if (!std::isfinite(p.latitude) || !std::isfinite(p.longitude))
        return false;
    if (p.latitude < -90 || p.latitude > 90 || p.longitude < -180 || p.longitude > 180)
        return false;
    return !(p.latitude == 0 && p.longitude == 0);
}
