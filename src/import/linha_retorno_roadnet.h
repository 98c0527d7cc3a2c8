#pragma once

#include <QString>

// One stop of a Roadnet answer: "plate;distance;stop;yyyy-mm-dd;order;route", fields after the
// sixth ignored.
struct LinhaRetornoRoadnet {
    QString placa;
    double distancia = 0;
    double sequencia = 0;
    double pedido = 0;
    double rota = 0;
};

// Throws std::runtime_error naming the field that is not a number or the date that does not exist.
LinhaRetornoRoadnet leLinhaRetornoRoadnet(const QString& linha);
