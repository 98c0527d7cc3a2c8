#pragma once

#include "mapa/base_mapa.h"
#include "mapa/cena_mapa.h"
#include "mapa/projecao_mapa.h"

#include <QColor>
#include <QPointF>

class QPainter;

// Draws the map of one load into the projection's area: base layer, path, depot, numbered stops,
// scale bar and legend. The window, the PNG of the command line and the bench draw through here.
namespace desenho_mapa {

inline const QColor corFundo{0xf4, 0xf1, 0xea};
inline const QColor corParada{0xc6, 0x28, 0x28};
inline const QColor corDestaque{0xff, 0x8f, 0x00};
inline const QColor corDeposito{0x26, 0x32, 0x38};
inline const QColor corCaminho{0x15, 0x65, 0xc0};
constexpr double raioParada = 9;

// `pedidoDestacado`: the order whose stop is drawn highlighted (0: none). `cena` may be null (no
// load focused).
void desenha(QPainter& painter, const CenaRomaneio* cena, const ProjecaoMapa& projecao, const BaseMapa& base,
             double pedidoDestacado = 0);

// The stop drawn at `ponto` (within its marker), or null.
const ParadaMapa* paradaEm(const CenaRomaneio& cena, const ProjecaoMapa& projecao, QPointF ponto);

// The legend's text: "Romaneio N · percurso X km · P paradas" (and how many are not on the map).
QString legenda(const CenaRomaneio& cena);
// The length of the scale bar in km for a bar of about `pixels` at this projection: 1, 2 or 5
// times a power of ten.
double comprimentoEscalaKm(const ProjecaoMapa& projecao, double pixels);

} // namespace desenho_mapa
