#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// The map's base layer: Brazil's state borders and its neighbours' outlines, from the Digital
// Chart of the World as GMT packages it (Debian's gmt-dcw, a netCDF file). Paths are in degrees,
// x = longitude and y = latitude, so that one affine transform draws them in any projection of
// ProjecaoMapa.
class BaseMapa {
public:
    struct Contorno {
        QString codigo; // "BRSP", "AR", ...
        QPainterPath caminho;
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
