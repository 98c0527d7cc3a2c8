#pragma once

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

// The map's base layer: Brazil's state borders and its neighbours' outlines, from the Digital
// Chart of the World as GMT packages it (Debian's gmt-dcw, a netCDF file). Rings are in degrees,
// x = longitude and y = latitude, each with its bounds so that a view draws only what it shows.
class BaseMapa {
public:
    struct Contorno {
        QString codigo; // "BRSP", "AR", ...
        QList<QPolygonF> aneis;
        QList<QRectF> limitesAneis;
        QRectF limites;
        bool estado = false; // a Brazilian state (drawn lighter than a border between countries)
    };

    // Reads the file; an empty layer with `erro` set when it is missing or unreadable.
    static BaseMapa carrega(const QString& arquivo);
    // The system's data set, read once per process: ROTEIRIZACAO_DCW names another file.
    static const BaseMapa& padrao();
    static QString arquivoPadrao();

    bool disponivel() const { return !contornos_.isEmpty(); }
    const QList<Contorno>& contornos() const { return contornos_; }
    const QString& erro() const { return erro_; }

private:
    QList<Contorno> contornos_;
    QString erro_;
};
