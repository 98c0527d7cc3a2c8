#pragma once

// A point on the WGS 84 ellipsoid, in decimal degrees.
struct PontoGeo {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const PontoGeo&) const = default;
};

// False for what cannot be a delivery place: outside [-90, 90] / [-180, 180], not a number, or
// exactly 0,0 (a blank coordinate saved as zero).
bool coordenadaPlausivel(const PontoGeo& ponto);
