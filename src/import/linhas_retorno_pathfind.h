#pragma once

#include <QString>

// The two detail layouts of a PathFind answer: the standard one, and the one that carries the trip
// monitoring route (code, route id, point of interest) onto the orders.
enum class LayoutDetalhePathFind { Padrao, Monitoramento };

// A route's header line: "HEADER " at 1-7, plate at 8-15, deliveries at 25-26, distance at 76-83,
// toll at 84-90.
struct CabecalhoPathFind {
    QString placa;
    double quantidadeEntregas = 0;
    double distancia = 0;
    double valorPedagio = 0;
};

// One stop of a route; positions by layout.
struct DetalhePathFind {
    QString placa;
    double sequencia = 0;
    double codigoCliente = 0;
    double pedido = 0;
    QString latitude;
    QString longitude;
    // Monitoring layout only.
    QString rotaCodigo;
    QString rotaId;
    QString rotaPoi;
};

// The first line of a file is a header of exactly this many characters.
inline constexpr int TamanhoPrimeiroCabecalhoPathFind = 90;
// A polyline line's label takes the first positions; its text starts after them.
inline constexpr int PosicoesRotuloPolylinePathFind = 16;

bool ehCabecalhoPathFind(const QString& linha);
bool ehPolylinePathFind(const QString& linha);
// Each throws std::runtime_error naming the field that is not a number.
CabecalhoPathFind leCabecalhoPathFind(const QString& linha);
DetalhePathFind leDetalhePathFind(const QString& linha, LayoutDetalhePathFind layout);
