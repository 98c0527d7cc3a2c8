#pragma once

#include "mapa/ponto_geo.h"
#include "platform/database.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// What the map of one load shows: the depot, the stops in delivery sequence at the coordinates of
// the order's delivery place (or of its client when the order has none), and the path.
struct ParadaMapa {
    int sequencia = 0; // 1, 2, 3 ... in delivery order
    double pedido = 0;
    double cliente = 0;
    QString nome;
    std::optional<PontoGeo> posicao; // absent: see motivo
    QString motivo;                  // why the stop is not on the map
};

struct CenaRomaneio {
    double romaneio = 0;
    std::optional<PontoGeo> deposito;
    std::vector<ParadaMapa> paradas;
    // The stored polyline when the load has a readable one, else depot and stops in sequence.
    std::vector<PontoGeo> caminho;
    bool caminhoDaPolyline = false;
    QString avisoPolyline; // the load's polyline could not be read: why
    double comprimentoKm = 0;

    int paradasNoMapa() const;
    std::vector<const ParadaMapa*> paradasForaDoMapa() const;
    // Every point drawn (depot, stops, path): what "fit to route" shows.
    std::vector<PontoGeo> pontos() const;
};

// One stop as read: coordinates as the database holds them (null when unknown).
struct LinhaParada {
    double pedido = 0;
    double cliente = 0;
    QString nome;
    QVariant latitude, longitude;
};

// Builds the scene of a load from its rows in delivery order. `polyline` is the stored text (null
// or blank when the routing program drew none); `latitudeDeposito`/`longitudeDeposito` the
// company's.
CenaRomaneio montaCena(double romaneio, const QString& polyline, const QVariant& latitudeDeposito,
                       const QVariant& longitudeDeposito, const std::vector<LinhaParada>& linhas);

// The loads of a routing return (or only `romaneio` of it, when not 0), by load number.
std::vector<CenaRomaneio> carregaCenasRetorno(db::Database& database, double idRetorno, double romaneio = 0);
