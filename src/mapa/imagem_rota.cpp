/*
 * Stacks the maps in one image by giving each load a horizontal strip and a projection of its own,
 * fitted to its points.
 */
#include "mapa/imagem_rota.h"

#include "mapa/desenho_mapa.h"
#include "mapa/projecao_mapa.h"

#include <QPainter>

QImage imagemRota(const std::vector<CenaRomaneio>& cenas, const BaseMapa& base, QSize painel) {
    // Without loads there is still one panel, drawn with a null scene, so the image shows the base
    // layer instead of having no height.
    const int paineis = std::max<int>(1, int(cenas.size()));
    QImage imagem(painel.width(), painel.height() * paineis, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter painter(&imagem);
    for (int i = 0; i < paineis; ++i) {
        const QRectF area(0, i * painel.height(), painel.width(), painel.height());
        const CenaRomaneio* cena = cenas.empty() ? nullptr : &cenas[size_t(i)];
        const ProjecaoMapa projecao =
            ProjecaoMapa::ajustada(cena ? cena->pontos() : std::vector<PontoGeo>{}, area, 48);
        desenho_mapa::desenha(painter, cena, projecao, base);
    }
    return imagem;
}
