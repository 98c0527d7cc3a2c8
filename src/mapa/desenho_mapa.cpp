#include "mapa/desenho_mapa.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

namespace desenho_mapa {

namespace {

// Longitude and latitude in degrees to pixels: the projection is affine in them.
QTransform transformacao(const ProjecaoMapa& p) {
    const QPointF origem = p.projeta({0, 0});
    const QPointF umGrau = p.projeta({1, 1});
    return QTransform(umGrau.x() - origem.x(), 0, 0, umGrau.y() - origem.y(), origem.x(), origem.y());
}

void desenhaBase(QPainter& painter, const ProjecaoMapa& projecao, const BaseMapa& base) {
    const QRectF area = projecao.area();
    const PontoGeo a = projecao.inversa(area.topLeft());
    const PontoGeo b = projecao.inversa(area.bottomRight());
    const QRectF visivel =
        QRectF(QPointF(a.longitude, b.latitude), QPointF(b.longitude, a.latitude)).normalized();
    painter.save();
    painter.setTransform(transformacao(projecao), true);
    painter.setBrush(Qt::NoBrush);
    for (const BaseMapa::Contorno& c : base.contornos()) {
        if (!c.limites.intersects(visivel))
            continue;
        QPen pen(c.estado ? QColor(0xa0, 0x98, 0x88) : QColor(0x6d, 0x64, 0x55), c.estado ? 1 : 1.6);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawPath(c.caminho);
    }
    painter.restore();
}

void desenhaCaminho(QPainter& painter, const CenaRomaneio& cena, const ProjecaoMapa& projecao) {
    if (cena.caminho.size() < 2)
        return;
    QPolygonF linha;
    linha.reserve(qsizetype(cena.caminho.size()));
    for (const PontoGeo& p : cena.caminho)
        linha << projecao.projeta(p);
    QPen pen(corCaminho, 3, cena.caminhoDaPolyline ? Qt::SolidLine : Qt::DashLine, Qt::RoundCap,
             Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(linha);
}

void desenhaMarcador(QPainter& painter, QPointF centro, double raio, const QColor& cor,
                     const QString& texto) {
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(cor);
    painter.drawEllipse(centro, raio, raio);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(centro.x() - raio, centro.y() - raio, 2 * raio, 2 * raio), Qt::AlignCenter,
                     texto);
}

void desenhaEscala(QPainter& painter, const ProjecaoMapa& projecao) {
    const double km = comprimentoEscalaKm(projecao, 100);
    const double pixels = km / projecao.kmPorPixel();
    const QRectF area = projecao.area();
    const QPointF inicio(area.left() + 12, area.bottom() - 14);
    const QPointF fim(inicio.x() + pixels, inicio.y());
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(inicio, fim);
    painter.drawLine(inicio, inicio - QPointF(0, 5));
    painter.drawLine(fim, fim - QPointF(0, 5));
    const QString texto = km >= 1 ? QStringLiteral("%1 km").arg(km) : QStringLiteral("%1 m").arg(km * 1000);
    painter.drawText(QPointF(inicio.x(), inicio.y() - 7), texto);
}

void desenhaCaixaTexto(QPainter& painter, QPointF canto, const QString& texto, bool direita) {
    const QFontMetricsF m(painter.font());
    QRectF caixa = m.boundingRect(texto).adjusted(-6, -4, 6, 4);
    caixa.moveTopLeft(direita ? canto - QPointF(caixa.width(), 0) : canto);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRect(caixa);
    painter.setPen(Qt::black);
    painter.drawText(caixa, Qt::AlignCenter, texto);
}

} // namespace

double comprimentoEscalaKm(const ProjecaoMapa& projecao, double pixels) {
    const double alvo = projecao.kmPorPixel() * pixels;
    const double potencia = std::pow(10.0, std::floor(std::log10(alvo)));
    for (const double passo : {5.0, 2.0, 1.0})
        if (passo * potencia <= alvo)
            return passo * potencia;
    return potencia;
}

QString legenda(const CenaRomaneio& cena) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QString texto = QStringLiteral("Romaneio %1 · percurso %2 km · %3 paradas")
                        .arg(qlonglong(cena.romaneio))
                        .arg(br.toString(cena.comprimentoKm, 'f', 1))
                        .arg(cena.paradas.size());
    const int fora = int(cena.paradas.size()) - cena.paradasNoMapa();
    if (fora > 0)
        texto += QStringLiteral(" (%1 fora do mapa)").arg(fora);
    return texto;
}

const ParadaMapa* paradaEm(const CenaRomaneio& cena, const ProjecaoMapa& projecao, QPointF ponto) {
    const ParadaMapa* achada = nullptr;
    double melhor = raioParada + 2;
    for (const ParadaMapa& p : cena.paradas) {
        if (!p.posicao)
            continue;
        const QPointF d = projecao.projeta(*p.posicao) - ponto;
        const double distancia = std::hypot(d.x(), d.y());
        // The stop drawn last (on top) wins a tie.
        if (distancia <= melhor) {
            melhor = distancia;
            achada = &p;
        }
    }
    return achada;
}

void desenha(QPainter& painter, const CenaRomaneio* cena, const ProjecaoMapa& projecao, const BaseMapa& base,
             double pedidoDestacado) {
    const QRectF area = projecao.area();
    painter.save();
    painter.setClipRect(area);
    painter.fillRect(area, corFundo);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (base.disponivel())
        desenhaBase(painter, projecao, base);
    QFont fonte = painter.font();
    fonte.setPixelSize(11);
    fonte.setBold(true);
    painter.setFont(fonte);
    if (cena) {
        desenhaCaminho(painter, *cena, projecao);
        if (cena->deposito) {
            const QPointF d = projecao.projeta(*cena->deposito);
            painter.setPen(QPen(Qt::white, 1.5));
            painter.setBrush(corDeposito);
            painter.drawRect(QRectF(d.x() - raioParada, d.y() - raioParada, 2 * raioParada, 2 * raioParada));
            painter.setPen(Qt::white);
            painter.drawText(QRectF(d.x() - raioParada, d.y() - raioParada, 2 * raioParada, 2 * raioParada),
                             Qt::AlignCenter, QStringLiteral("D"));
        }
        const ParadaMapa* destaque = nullptr;
        for (const ParadaMapa& p : cena->paradas) {
            if (!p.posicao)
                continue;
            if (pedidoDestacado != 0 && p.pedido == pedidoDestacado) {
                destaque = &p;
                continue;
            }
            desenhaMarcador(painter, projecao.projeta(*p.posicao), raioParada, corParada,
                            QString::number(p.sequencia));
        }
        // On top of the others, a little larger.
        if (destaque)
            desenhaMarcador(painter, projecao.projeta(*destaque->posicao), raioParada + 3, corDestaque,
                            QString::number(destaque->sequencia));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    fonte.setBold(false);
    painter.setFont(fonte);
    desenhaEscala(painter, projecao);
    if (cena)
        desenhaCaixaTexto(painter, area.topLeft() + QPointF(8, 8), legenda(*cena), false);
    if (!base.disponivel())
        desenhaCaixaTexto(painter, area.topRight() + QPointF(-8, 8),
                          QStringLiteral("Sem mapa de fundo (gmt-dcw não encontrado)"), true);
    painter.restore();
}

} // namespace desenho_mapa
