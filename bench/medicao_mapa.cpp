/*
 * Times the building and painting of one load's route map into an image in memory. Stops and path
 * come from a random walk with a fixed seed, and the path is encoded before the clock starts. The
 * base layer is loaded and a two-stop scene painted beforehand, so first-use costs stay out. The
 * result is checked after the clock is read, and a mismatch throws.
 */
#include "medicao_mapa.h"

#include "mapa/base_mapa.h"
#include "mapa/cena_mapa.h"
#include "mapa/desenho_mapa.h"
#include "mapa/polyline_codificada.h"
#include "mapa/projecao_mapa.h"

#include <QImage>
#include <QPainter>
#include <random>
#include <stdexcept>

ResultadoMedicao medeMapa300Paradas(const ContextoMedicao& contexto) {
    const int paradas = contexto.esperado > 0 ? contexto.esperado : 300;
    std::mt19937 gerador(20261215);
    std::uniform_real_distribution<double> passo(-0.02, 0.02);
    std::vector<LinhaParada> linhas;
    std::vector<PontoGeo> caminho{{-23.527, -46.68}};
    PontoGeo atual = caminho.front();
    for (int i = 0; i < paradas; ++i) {
        // Braces evaluate left to right, so latitude takes the first draw and longitude the
        // second. Adding or reordering draws changes every later stop.
        const PontoGeo proxima{atual.latitude + passo(gerador), atual.longitude + passo(gerador)};
        // Bends sit at 1/4, 1/2 and 3/4 of the leg, with latitude nudged by up to 0.002 degrees.
        // Each stop adds four points: 300 stops give a path of 1201.
        for (int curva = 1; curva <= 3; ++curva)
            caminho.push_back(
                {atual.latitude + (proxima.latitude - atual.latitude) * curva / 4 + passo(gerador) / 10,
                 atual.longitude + (proxima.longitude - atual.longitude) * curva / 4});
        caminho.push_back(proxima);
        linhas.push_back({double(100000 + i), double(5000 + i), QStringLiteral("Cliente %1").arg(i),
                          proxima.latitude, proxima.longitude});
        atual = proxima;
    }
    const QString polyline = QString::fromLatin1(codificaPolyline(caminho));
    // Read once per process, as the window does; not part of drawing a load.
    const BaseMapa& base = BaseMapa::padrao();
    QImage imagem(1200, 800, QImage::Format_RGB32);
    // The window has painted before the user focuses this load: fonts and glyphs are ready.
    {
        const CenaRomaneio pequena = montaCena(2, QString(), -23.527, -46.68, {linhas[0], linhas[1]});
        QPainter painter(&imagem);
        desenho_mapa::desenha(painter, &pequena,
                              ProjecaoMapa::ajustada(pequena.pontos(), QRectF(imagem.rect()), 36), base);
    }

    const Cronometro cronometro;
    const CenaRomaneio cena = montaCena(1, polyline, -23.527, -46.68, linhas);
    {
        // The block ends the painter before the clock is read.
        QPainter painter(&imagem);
        const ProjecaoMapa projecao = ProjecaoMapa::ajustada(cena.pontos(), QRectF(imagem.rect()), 36);
        desenho_mapa::desenha(painter, &cena, projecao, base, linhas[size_t(paradas / 2)].pedido);
    }
    const ResultadoMedicao resultado = cronometro.fim(0);
    if (cena.paradasNoMapa() != paradas || !cena.caminhoDaPolyline || cena.caminho.size() != caminho.size())
        throw std::runtime_error("o mapa não recebeu as paradas e o caminho gerados");
    if (!base.disponivel())
        throw std::runtime_error("base do mapa indisponível: " + base.erro().toStdString());
    return resultado;
}
