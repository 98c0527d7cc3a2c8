/*
 * Unit tests for the map code, run without a database: the encoded polyline, distances on the
 * sphere, the projection between degrees and pixels, the building of a load's scene with its
 * legend, and the country outlines read from a data file. Expected values are mostly worked out by
 * hand from round numbers. The scene tests build on the earlier parts, since montaCena decodes a
 * polyline, falls back to straight segments when it cannot, and measures the resulting path.
 */
#include "mapa/base_mapa.h"
#include "mapa/cena_mapa.h"
#include "mapa/desenho_mapa.h"
#include "mapa/distancia_geo.h"
#include "mapa/polyline_codificada.h"
#include "mapa/projecao_mapa.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The sizes are asserted first because the loop indexes both lists. The tolerance of 1e-9 degrees
// is far below the format's step of 1e-5, so a value off by one step fails.
void esperaPontos(const std::vector<PontoGeo>& obtidos, const std::vector<PontoGeo>& esperados) {
    ASSERT_EQ(obtidos.size(), esperados.size());
    for (size_t i = 0; i < obtidos.size(); ++i) {
        EXPECT_NEAR(obtidos[i].latitude, esperados[i].latitude, 1e-9) << "ponto " << i;
        EXPECT_NEAR(obtidos[i].longitude, esperados[i].longitude, 1e-9) << "ponto " << i;
    }
}

// Worked out by hand: value × 1e5, shifted left, inverted when negative, 5-bit groups from the
// lowest with 0x20 on all but the last, each plus 63.
TEST(PolylineCodificada, DecodesHandDerivedTexts) {
    // After the first point the values are differences from the point before: 38.5 + 2.2 gives
    // 40.7, and -120.2 - 0.75 gives -120.95. Each '?' stands for zero, as its code is 63.
    const struct {
        const char* texto;
        std::vector<PontoGeo> pontos;
    } casos[] = {
        {"", {}},
        {"??", {{0, 0}}},
        // 1 → 2 → 'A'; -1 → ~(-2) = 1 → '@'.
        {"A@", {{0.00001, -0.00001}}},
        // -17998321: the six-group value of the format's own worked example.
        {"???`~oia@", {{0, 0}, {0, -179.98321}}},
        {"_p~iF~ps|U_ulLnnqC_mqNvxq`@", {{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}},
        // Blanks around the stored text.
        {"  _p~iF~ps|U \r\n", {{38.5, -120.2}}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        esperaPontos(decodificaPolyline(QByteArray(caso.texto)), caso.pontos);
    }
}

TEST(PolylineCodificada, RefusesMalformedTextsWithAClearReason) {
    // Valid characters run from '?' (63) to '~' (126), so '>' (62) and 0x7f (127) lie just outside
    // on either side. The text ending in '|' breaks off inside a number: 124 - 63 = 61 still has
    // the 0x20 bit set, which announces another group.
    const struct {
        const char* texto;
        const char* motivo;
    } casos[] = {
        {"_p~iF~ps|U_ulL", "latitude sem longitude"},
        {"_p~iF~ps|", "interrompida"},
        {"_p~iF~p s|U", "caractere inválido"},
        {"_p~iF\x7f", "caractere inválido"},
        {"A>", "caractere inválido"},
        {"~~~~~~~~~~~~~~??", "longo demais"},
        // 100 degrees of latitude: 10,000,000 → "_gjaR".
        {"_gjaR?", "fora do globo"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        try {
            decodificaPolyline(QByteArray(caso.texto));
            // Reached only when nothing was thrown, which is itself the failure.
            ADD_FAILURE() << "aceitou";
        } catch (const PolylineInvalida& erro) {
            // Looks for a fragment, so the rest of the message may change freely.
            EXPECT_NE(std::string(erro.what()).find(caso.motivo), std::string::npos) << erro.what();
        }
    }
}

TEST(PolylineCodificada, EncodesWhatItDecodes) {
    const std::vector<PontoGeo> pontos{{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}};
    EXPECT_EQ(codificaPolyline(pontos), QByteArray("_p~iF~ps|U_ulLnnqC_mqNvxq`@"));
    // These coordinates have four decimals and the format keeps five, so the round trip loses
    // nothing. Finer coordinates would come back rounded.
    const std::vector<PontoGeo> rota{{-23.5614, -46.6559}, {-23.5446, -46.6346}, {-22.8973, -47.0583}};
    esperaPontos(decodificaPolyline(codificaPolyline(rota)), rota);
}

TEST(DistanciaGeo, GreatCircleOnTheMeanSphere) {
    // One degree along a great circle, about 111.195 km with this mean radius.
    const double grau = 2 * 3.141592653589793 * 6371.0088 / 360;
    EXPECT_NEAR(distanciaKm({0, 0}, {0, 1}), grau, 1e-6);
    EXPECT_NEAR(distanciaKm({10, 20}, {11, 20}), grau, 1e-6);
    // Opposite points, half the circumference apart: the extreme of the formula's range.
    EXPECT_NEAR(distanciaKm({0, 0}, {0, 180}), 180 * grau, 1e-6);
    // At 60° a degree of longitude is about half as long (a little more along the great circle).
    EXPECT_NEAR(distanciaKm({60, 0}, {60, 1}), grau / 2, 0.01);
    EXPECT_EQ(comprimentoKm({}), 0);
    EXPECT_EQ(comprimentoKm({{1, 1}}), 0);
    // Out, back and then north, one degree each: segments are added up, so the way back does not
    // cancel the way out.
    EXPECT_NEAR(comprimentoKm({{0, 0}, {0, 1}, {0, 0}, {1, 0}}), 3 * grau, 1e-6);
}

TEST(ProjecaoMapa, LongitudesShrinkByTheCosineOfTheCentreLatitude) {
    // The scale of 100 is pixels per degree of latitude, and the centre {60, 10} lands in the
    // middle of the rectangle.
    const ProjecaoMapa p({60, 10}, 100, QRectF(0, 0, 200, 100));
    const QPointF centro = p.projeta({60, 10});
    EXPECT_DOUBLE_EQ(centro.x(), 100);
    EXPECT_DOUBLE_EQ(centro.y(), 50);
    // One degree east at cos 60° = 0.5: 50 px right; one degree north: 100 px up.
    const QPointF ne = p.projeta({61, 11});
    EXPECT_NEAR(ne.x(), 150, 1e-9);
    // Screen y grows downwards: 50 - 100 = -50. The point lies outside the area and is still
    // projected, not clipped.
    EXPECT_NEAR(ne.y(), -50, 1e-9);
    const PontoGeo volta = p.inversa(ne);
    EXPECT_NEAR(volta.latitude, 61, 1e-12);
    EXPECT_NEAR(volta.longitude, 11, 1e-12);
    // One degree of latitude, about 111.195 km, spread over 100 pixels.
    EXPECT_NEAR(p.kmPorPixel(), 1.11195, 1e-5);
}

TEST(ProjecaoMapa, FitsTheRouteIntoTheAreaLessItsMargin) {
    // At the equator the cosine is 1: 4° wide and 2° high into 400 × 200 less 10 px margins.
    const ProjecaoMapa p = ProjecaoMapa::ajustada({{-1, -2}, {1, 2}, {0.5, 0}}, QRectF(0, 0, 420, 220), 10);
    // Both sides agree here: 400 px / 4° and 200 px / 2° give 100. The north-west corner then
    // falls on (10, 10), just inside the margin.
    EXPECT_NEAR(p.escala(), 100, 1e-9);
    EXPECT_NEAR(p.projeta({1, -2}).x(), 10, 1e-9);
    EXPECT_NEAR(p.projeta({1, -2}).y(), 10, 1e-9);
    EXPECT_NEAR(p.projeta({-1, 2}).x(), 410, 1e-9);
    EXPECT_NEAR(p.projeta({-1, 2}).y(), 210, 1e-9);
    // The tighter side decides: a tall route in a wide area.
    const ProjecaoMapa alta = ProjecaoMapa::ajustada({{-4, 0}, {4, 1}}, QRectF(0, 0, 800, 400), 0);
    // The 8° of latitude in 400 px allow 50, the 1° of longitude in 800 px would allow 800; the
    // smaller one keeps the whole route visible.
    EXPECT_NEAR(alta.escala(), 50, 1e-9);
    // One point: a span of a few kilometres around it, centred.
    const ProjecaoMapa um = ProjecaoMapa::ajustada({{-23.5, -46.6}}, QRectF(0, 0, 300, 300), 0);
    EXPECT_NEAR(um.projeta({-23.5, -46.6}).x(), 150, 1e-9);
    // A single point has no extent to divide by, so a minimum span must step in. The two bounds
    // put the 300 px between 0.3 km and 5 km.
    EXPECT_GT(um.kmPorPixel(), 0.001);
    EXPECT_LT(um.kmPorPixel() * 300, 5);
}

TEST(ProjecaoMapa, ZoomKeepsThePointUnderTheCursorAndPanMovesThePicture) {
    ProjecaoMapa p({-23.5, -46.6}, 1000, QRectF(0, 0, 400, 300));
    const QPointF cursor(320, 60);
    // Read before zooming: this is the place that has to stay at the cursor afterwards.
    const PontoGeo sob = p.inversa(cursor);
    p.amplia(1.25, cursor);
    EXPECT_NEAR(p.escala(), 1250, 1e-9);
    EXPECT_NEAR(p.projeta(sob).x(), cursor.x(), 1e-3);
    EXPECT_NEAR(p.projeta(sob).y(), cursor.y(), 1e-3);
    const PontoGeo ponto{-23.4, -46.7};
    const QPointF antes = p.projeta(ponto);
    // The offset moves the picture, not the view, so a point's x grows by the same 35 pixels.
    p.desloca(QPointF(35, 0));
    EXPECT_NEAR(p.projeta(ponto).x(), antes.x() + 35, 1e-9);
    EXPECT_NEAR(p.projeta(ponto).y(), antes.y(), 1e-9);
}

// Coordinates are taken as QVariant so that a null one can be passed, as from an empty database
// column.
LinhaParada linha(double pedido, QVariant lat, QVariant lon) {
    return {pedido, pedido + 1000, QStringLiteral("Cliente %1").arg(pedido), lat, lon};
}

TEST(CenaMapa, StopsWithoutUsableCoordinatesAreListedApartNeverDropped) {
    // The limits themselves are accepted (-90 and 180), one degree beyond is not. Zero is refused
    // only when both coordinates are zero.
    const struct {
        QVariant lat, lon;
        const char* motivo; // empty: on the map
    } casos[] = {
        {-23.5, -46.6, ""},
        {QVariant(), -46.6, "sem coordenadas"},
        {-23.5, QVariant(), "sem coordenadas"},
        {0, 0, "coordenadas impossíveis (0, 0)"},
        {0, -46.6, ""}, // on the equator is possible
        {91, -46.6, "coordenadas impossíveis (91, -46.6)"},
        {-90, 180, ""},
        {-23.5, -181, "coordenadas impossíveis (-23.5, -181)"},
    };
    std::vector<LinhaParada> linhas;
    // Orders are numbered from 1 in the sequence of the cases, so stop i must carry order i + 1.
    int pedido = 0;
    for (const auto& caso : casos)
        linhas.push_back(linha(++pedido, caso.lat, caso.lon));
    const CenaRomaneio cena = montaCena(77, QString(), QVariant(), QVariant(), linhas);
    ASSERT_EQ(cena.paradas.size(), std::size(casos));
    int noMapa = 0;
    for (size_t i = 0; i < cena.paradas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cena.paradas[i].sequencia, int(i) + 1);
        EXPECT_EQ(cena.paradas[i].pedido, double(i + 1));
        EXPECT_EQ(cena.paradas[i].motivo, QString::fromUtf8(casos[i].motivo));
        // *motivo == 0 is true for the empty text, which marks the stops that belong on the map.
        EXPECT_EQ(cena.paradas[i].posicao.has_value(), *casos[i].motivo == 0);
        noMapa += *casos[i].motivo == 0;
    }
    EXPECT_EQ(cena.paradasNoMapa(), noMapa);
    // Three of the eight cases are on the map and five are not; together they account for every
    // row given.
    EXPECT_EQ(cena.paradasForaDoMapa().size(), std::size(casos) - size_t(noMapa));
    // Straight segments through the stops on the map only, in sequence.
    esperaPontos(cena.caminho, {{-23.5, -46.6}, {0, -46.6}, {-90, 180}});
    EXPECT_FALSE(cena.caminhoDaPolyline);
}

// Singular or plural follows the total, stops off the map included: 0 on and 1 off is still "1
// parada". The part in brackets appears only when some stop is off the map.
TEST(CenaMapa, TheLegendCountsTheStopsInWordsThatAgreeAndThoseOffTheMap) {
    const struct {
        int noMapa;
        int fora;
        const char* legenda;
    } casos[] = {
        {1, 0, "Romaneio 42 · percurso 12,5 km · 1 parada"},
        {0, 1, "Romaneio 42 · percurso 12,5 km · 1 parada (1 fora do mapa)"},
        {3, 0, "Romaneio 42 · percurso 12,5 km · 3 paradas"},
        {2, 2, "Romaneio 42 · percurso 12,5 km · 4 paradas (2 fora do mapa)"},
    };
    for (const auto& caso : casos) {
        CenaRomaneio cena;
        cena.romaneio = 42;
        // Shown as "12,5": one decimal, rounded, with a decimal comma.
        cena.comprimentoKm = 12.46;
        for (int i = 0; i < caso.noMapa + caso.fora; ++i) {
            ParadaMapa parada;
            parada.sequencia = i + 1;
            // The remaining stops get no position, and that is what makes the legend count them as
            // off the map.
            if (i < caso.noMapa)
                parada.posicao = PontoGeo{-23.5 - i * 0.01, -46.6};
            cena.paradas.push_back(parada);
        }
        EXPECT_EQ(desenho_mapa::legenda(cena), QString::fromUtf8(caso.legenda));
    }
}

TEST(CenaMapa, ThePathIsThePolylineWhenTheLoadHasOneElseDepotAndStopsInSequence) {
    const std::vector<LinhaParada> linhas{linha(1, 40.7, -120.95), linha(2, 43.252, -126.453)};
    // A polyline of blanks counts as none, so the path is built from the depot and the stops.
    const CenaRomaneio reta = montaCena(5, QStringLiteral("  "), 38.5, -120.2, linhas);
    ASSERT_TRUE(reta.deposito.has_value());
    esperaPontos(reta.caminho, {{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}});
    EXPECT_FALSE(reta.caminhoDaPolyline);
    // The length is that of the path drawn, depot to first stop to second, without a way back to
    // the depot.
    EXPECT_NEAR(reta.comprimentoKm,
                distanciaKm({38.5, -120.2}, {40.7, -120.95}) +
                    distanciaKm({40.7, -120.95}, {43.252, -126.453}),
                1e-9);

    // With a readable polyline the path ends at 40.7, -120.95 although the second stop lies
    // further on: stops do not extend it.
    const CenaRomaneio desenhada =
        montaCena(5, QStringLiteral("_p~iF~ps|U_ulLnnqC"), QVariant(), QVariant(), linhas);
    EXPECT_TRUE(desenhada.caminhoDaPolyline);
    EXPECT_FALSE(desenhada.deposito.has_value());
    esperaPontos(desenhada.caminho, {{38.5, -120.2}, {40.7, -120.95}});

    // A polyline that cannot be read: straight segments, and the reason kept.
    const CenaRomaneio ilegivel = montaCena(5, QStringLiteral("_p~iF~ps|U_ulL"), 0, 0, linhas);
    // The text stops after a latitude, which the decoder refuses. The scene must still be built,
    // so the error ends up in avisoPolyline instead of reaching the caller.
    EXPECT_FALSE(ilegivel.caminhoDaPolyline);
    EXPECT_FALSE(ilegivel.deposito.has_value()); // 0,0 is no depot
    EXPECT_NE(ilegivel.avisoPolyline.indexOf(QStringLiteral("latitude sem longitude")), -1);
    esperaPontos(ilegivel.caminho, {{40.7, -120.95}, {43.252, -126.453}});
}

TEST(BaseMapa, ReadsBrazilsStatesAndNeighboursFromTheDataSet) {
    // Needs the GMT country outlines installed at this path; without them the test fails at the
    // next line.
    const BaseMapa base = BaseMapa::carrega(QStringLiteral("/usr/share/gmt-dcw/dcw-gmt.nc"));
    ASSERT_TRUE(base.disponivel()) << base.erro().toStdString();
    QStringList codigos;
    // Stays an empty rectangle if BRSP is not among the outlines, in which case the limits checked
    // at the end fail.
    QRectF saoPaulo;
    for (const BaseMapa::Contorno& c : base.contornos()) {
        codigos << c.codigo;
        if (c.codigo == QStringLiteral("BRSP"))
            saoPaulo = c.limites;
    }
    for (const char* esperado :
         {"BR", "AR", "PY", "UY", "BO", "PE", "CO", "VE", "BRSP", "BRMG", "BRDF", "BRRS"})
        EXPECT_TRUE(codigos.contains(QString::fromLatin1(esperado))) << esperado;
    // The 27 are Brazil's 26 states and the Federal District; BR itself is counted in the 11.
    EXPECT_EQ(codigos.size(), 11 + 27);
    // São Paulo state: about 44.2°W–53.1°W, 19.8°S–25.3°S (longitudes west of Greenwich are negative).
    EXPECT_NEAR(saoPaulo.left(), -53.11, 0.05);
    EXPECT_NEAR(saoPaulo.right(), -43.86, 0.2);
    // Longitude is x and latitude is y, so top(), the smaller y, is the southern edge and bottom()
    // the northern one.
    EXPECT_NEAR(saoPaulo.top(), -25.30, 0.05);
    EXPECT_NEAR(saoPaulo.bottom(), -19.78, 0.05);
}

TEST(BaseMapa, AMissingOrForeignFileGivesNoLayerAndSaysWhy) {
    QTemporaryDir pasta;
    // The folder is new and empty, so the file cannot exist.
    const BaseMapa ausente = BaseMapa::carrega(pasta.filePath(QStringLiteral("nada.nc")));
    EXPECT_FALSE(ausente.disponivel());
    EXPECT_NE(ausente.erro().indexOf(QStringLiteral("não encontrado")), -1);
    QFile lixo(pasta.filePath(QStringLiteral("lixo.nc")));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("isto não é netCDF");
    // Closing writes the buffered text to disk before the loader opens the file.
    lixo.close();
    const BaseMapa estranho = BaseMapa::carrega(lixo.fileName());
    EXPECT_FALSE(estranho.disponivel());
    // Here only some reason is required, not its wording, unlike the missing file above.
    EXPECT_FALSE(estranho.erro().isEmpty());
}

} // namespace
