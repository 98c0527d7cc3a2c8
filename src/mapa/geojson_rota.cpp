/*
 * Writes the loads as one flat GeoJSON list: for each load its stops in scene order, then its
 * path, tied together by the load property. The ordered JSON type keeps keys in the order they are
 * set, so the same scenes give the same text.
 */
#include "mapa/geojson_rota.h"

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

// GeoJSON puts longitude first, while PontoGeo is built with latitude first.
json posicao(const PontoGeo& p) {
    return json::array({p.longitude, p.latitude});
}

} // namespace

QByteArray geojsonRota(const std::vector<CenaRomaneio>& cenas) {
    json features = json::array();
    for (const CenaRomaneio& cena : cenas) {
        for (const ParadaMapa& parada : cena.paradas) {
            json f;
            f["type"] = "Feature";
            if (parada.posicao)
                f["geometry"] = {{"type", "Point"}, {"coordinates", posicao(*parada.posicao)}};
            else
                f["geometry"] = nullptr;
            // The identifiers are doubles in the scene; cast to integers they are written as 1234
            // and not 1234.0.
            f["properties"] = {{"load", qlonglong(cena.romaneio)},
                               {"sequence", parada.sequencia},
                               {"order", qlonglong(parada.pedido)},
                               {"client", qlonglong(parada.cliente)},
                               {"name", parada.nome.toStdString()}};
            features.push_back(f);
        }
        // A line string needs two positions.
        if (cena.caminho.size() >= 2) {
            json coordenadas = json::array();
            for (const PontoGeo& p : cena.caminho)
                coordenadas.push_back(posicao(p));
            json f;
            f["type"] = "Feature";
            f["geometry"] = {{"type", "LineString"}, {"coordinates", coordenadas}};
            f["properties"] = {{"load", qlonglong(cena.romaneio)}};
            features.push_back(f);
        }
    }
    json colecao;
    colecao["type"] = "FeatureCollection";
    colecao["features"] = features;
    return QByteArray::fromStdString(colecao.dump(2)) + '\n';
}
