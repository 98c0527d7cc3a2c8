/*
 * Paints one load's map in layers from bottom to top: background, borders, path, depot, stops,
 * highlighted stop, then scale bar and text boxes. desenha fixes that order and restores the
 * painter at the end, because several helpers leave their own pen and brush behind. Nothing is
 * kept between calls: paradaEm finds the stop under a point by projecting the stops again, so it
 * must be given the projection that was used to draw.
 */
#include "mapa/desenho_mapa.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <utility>
#include <vector>

namespace desenho_mapa {

namespace {

// One ring in pixels, in runs that stay near the view: points less than a pixel from the last one
// kept are dropped, and a stretch outside the view is not drawn.
void desenhaAnel(QPainter& painter, const QPolygonF& anel, const ProjecaoMapa& projecao,
                 const QRectF& vista) {
    // Two probes give the pixel of (0, 0) and the step per degree, and each ring point is then
    // scaled from them without a call to projeta. This holds only while the projection is linear
    // in longitude and in latitude; another kind would need projeta for each point.
    const QPointF origem = projecao.projeta({0, 0});
    const QPointF umGrau = projecao.projeta({1, 1}) - origem;
    QPolygonF trecho;
    QPointF anterior;
    bool anteriorDentro = false;
    const auto desenhaTrecho = [&] {
        if (trecho.size() >= 2)
            painter.drawPolyline(trecho);
        trecho.clear();
    };
    for (qsizetype i = 0; i <= anel.size(); ++i) {
        const QPointF& g = anel[i == anel.size() ? 0 : i]; // back to the first point: a closed ring
        const QPointF p(origem.x() + g.x() * umGrau.x(), origem.y() + g.y() * umGrau.y());
        const bool dentro = vista.contains(p);
        if (!dentro && !anteriorDentro) {
            // Still outside: the segment may cross the view only if it is long.
            if (i > 0 && QRectF(anterior, p).normalized().intersects(vista)) {
                // Both ends are outside, but the box around the segment touches the view. The box
                // test also lets through segments that only pass near a corner; the painter's clip
                // hides those.
                trecho << anterior << p;
            } else {
                desenhaTrecho();
            }
        } else {
            // The line comes in from outside: starting the run at the previous point makes it
            // reach the edge of the view instead of beginning at the first point inside.
            if (trecho.isEmpty() && i > 0)
                trecho << anterior;
            // The distance is |dx| + |dy| from the last point kept, not from the previous one, so
            // small steps add up until one is kept: 0.3 + 0.4 is dropped, 0.5 + 0.4 is kept. A
            // point outside is kept at any distance, so that the run crosses the edge on its way
            // out.
            if (trecho.isEmpty() ||
                std::abs(p.x() - trecho.last().x()) + std::abs(p.y() - trecho.last().y()) >= 0.8 || !dentro)
                trecho << p;
        }
        anterior = p;
        anteriorDentro = dentro;
    }
    desenhaTrecho();
}

void desenhaBase(QPainter& painter, const ProjecaoMapa& projecao, const BaseMapa& base) {
    const QRectF area = projecao.area();
    // The two extra pixels put the cut ends of the lines beyond the clip, where they do not show.
    const QRectF vista = area.adjusted(-2, -2, 2, 2);
    const PontoGeo a = projecao.inversa(area.topLeft());
    const PontoGeo b = projecao.inversa(area.bottomRight());
    // Two opposite corners of the area in degrees; normalized() gives a positive width and height
    // whichever way the axes run. Comparing bounds in degrees skips whole outlines and rings
    // before any point is scaled.
    const QRectF visivel =
        QRectF(QPointF(a.longitude, b.latitude), QPointF(b.longitude, a.latitude)).normalized();
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (const BaseMapa::Contorno& c : base.contornos()) {
        if (!c.limites.intersects(visivel))
            continue;
        painter.setPen(
            QPen(c.estado ? QColor(0xa0, 0x98, 0x88) : QColor(0x6d, 0x64, 0x55), c.estado ? 1 : 1.6));
        // aneis and limitesAneis run in parallel: the bounds at an index belong to the ring at
        // that index.
        for (qsizetype i = 0; i < c.aneis.size(); ++i)
            if (c.limitesAneis[i].intersects(visivel))
                desenhaAnel(painter, c.aneis[i], projecao, vista);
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
    // A dashed line marks a path that only joins the stops, as opposed to a stored polyline.
    QPen pen(corCaminho, 3, cena.caminhoDaPolyline ? Qt::SolidLine : Qt::DashLine, Qt::RoundCap,
             Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(linha);
}

// The markers are drawn once into small images and stamped at each stop: a load may have hundreds.
class Marcadores {
public:
    // Renders the ten digits in white on transparent, each with a margin of one pixel at the left
    // and top so that smoothed edges are not cut. desenha takes that pixel off again when it
    // places them.
    explicit Marcadores(const QFont& fonte) : fonte_(fonte) {
        const QFontMetricsF m(fonte);
        for (int d = 0; d < 10; ++d) {
            const QString digito = QString::number(d);
            largura_[d] = m.horizontalAdvance(digito);
            QImage img(QSize(int(std::ceil(largura_[d])) + 2, int(std::ceil(m.height())) + 2),
                       QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setFont(fonte);
            p.setPen(Qt::white);
            p.drawText(QPointF(1, 1 + m.ascent()), digito);
            digitos_[d] = img;
        }
        altura_ = m.height();
    }

    // Centres the number by the sum of its digits' advances: "12" with digits 6 pixels wide starts
    // 6 pixels left of the centre. The number must not be negative, because a minus sign has digit
    // value -1 and would index outside the arrays.
    void desenha(QPainter& painter, QPointF centro, double raio, const QColor& cor, int numero) {
        const QImage& fundo = circulo(raio, cor);
        const QPoint canto = (centro - QPointF(fundo.width() / 2.0, fundo.height() / 2.0)).toPoint();
        painter.drawImage(canto, fundo);
        const QString texto = QString::number(numero);
        double largura = 0;
        for (const QChar c : texto)
            largura += largura_[c.digitValue()];
        double x = centro.x() - largura / 2;
        const double y = centro.y() - altura_ / 2;
        for (const QChar c : texto) {
            const int d = c.digitValue();
            // Whole pixels keep the digit image from being resampled and blurred. x itself stays
            // unrounded, so the rounding does not add up from digit to digit.
            painter.drawImage(QPointF(std::round(x) - 1, std::round(y) - 1), digitos_[d]);
            x += largura_[d];
        }
    }

private:
    // Finds the disc for this radius and colour or draws and keeps it. A linear search is enough,
    // since desenha asks for two kinds. The reference points into circulos_ and is valid only
    // until the next new disc is added, so use it before calling again.
    const QImage& circulo(double raio, const QColor& cor) {
        for (const auto& [chave, imagem] : circulos_)
            if (chave.first == raio && chave.second == cor.rgba())
                return imagem;
        // Leaves 1.5 pixels on each side for the white outline, half of which falls outside the
        // radius: a radius of 9 gives an image 21 pixels wide.
        const int lado = int(std::ceil(2 * raio + 3));
        QImage img(lado, lado, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(cor);
        p.drawEllipse(QPointF(lado / 2.0, lado / 2.0), raio, raio);
        // Painting ends before the image is stored, because QImage makes a deep copy of an image
        // that still has an active painter.
        p.end();
        circulos_.push_back({{raio, cor.rgba()}, img});
        return circulos_.back().second;
    }

    QFont fonte_;
    QImage digitos_[10];
    double largura_[10] = {};
    double altura_ = 0;
    std::vector<std::pair<std::pair<double, QRgb>, QImage>> circulos_;
};

void desenhaEscala(QPainter& painter, const ProjecaoMapa& projecao) {
    const double km = comprimentoEscalaKm(projecao, 100);
    // The length was rounded down to a round number, so the bar is at most 100 pixels long and its
    // true width is worked out again here.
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

// canto is the top left corner of the box, or its top right with direita, in which case the box
// grows to the left. The text's bounding rectangle seldom starts at zero, hence the explicit move.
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

// Takes the largest of 5, 2 and 1 times the power of ten that still fits. At 0.37 km per pixel,
// 100 pixels are 37 km: the power is 10, 50 is too long, so the bar is 20 km. The scale and pixels
// must be positive for the logarithm. The last return serves when rounding leaves even the power
// itself just above the target.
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
    const qsizetype paradas = qsizetype(cena.paradas.size());
    // The load number is a double; as an integer it prints in full, where arg() on a double would
    // turn 1234567 into 1.23457e+06.
    QString texto = QStringLiteral("Romaneio %1 · percurso %2 km · %3 %4")
                        .arg(qlonglong(cena.romaneio))
                        .arg(br.toString(cena.comprimentoKm, 'f', 1))
                        .arg(paradas)
                        .arg(paradas == 1 ? QStringLiteral("parada") : QStringLiteral("paradas"));
    const int fora = int(cena.paradas.size()) - cena.paradasNoMapa();
    if (fora > 0)
        texto += QStringLiteral(" (%1 fora do mapa)").arg(fora);
    return texto;
}

const ParadaMapa* paradaEm(const CenaRomaneio& cena, const ProjecaoMapa& projecao, QPointF ponto) {
    const ParadaMapa* achada = nullptr;
    // The reach starts at 9 + 2 = 11 pixels and shrinks to the nearest stop so far, so the closest
    // marker is found and a point farther from all of them gives null.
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
    // Keeps long border segments and markers inside this map, which matters when imagemRota paints
    // several maps on one image.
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
        // Built from the font set above and used for this call only, so a change of font needs no
        // cache to be cleared.
        Marcadores marcadores(fonte);
        const ParadaMapa* destaque = nullptr;
        for (const ParadaMapa& p : cena->paradas) {
            if (!p.posicao)
                continue;
            // Zero means no highlight, so it is tested first and does not match a stop whose order
            // is 0.
            if (pedidoDestacado != 0 && p.pedido == pedidoDestacado) {
                destaque = &p;
                continue;
            }
            marcadores.desenha(painter, projecao.projeta(*p.posicao), raioParada, corParada, p.sequencia);
        }
        // On top of the others, a little larger.
        if (destaque)
            marcadores.desenha(painter, projecao.projeta(*destaque->posicao), raioParada + 3, corDestaque,
                               destaque->sequencia);
    }
    // The scale bar and the boxes are horizontal and vertical lines, which are sharper without
    // smoothing.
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
