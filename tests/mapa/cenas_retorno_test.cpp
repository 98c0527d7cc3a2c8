/*
 * Checks how carregaCenasRetorno turns a stored route return into one map scene per load, with its
 * depot, its stops and its path. The fixture seeds two returns whose orders cover the different
 * sources of a position, and confere compares a scene's stops with an expected list. The tests
 * then look at the path, the choice of a single load and a company without coordinates.
 */
#include "mapa/cena_mapa.h"
#include "support/test_database.h"

namespace {

// Return 700 made load 9001 (orders 501-504) and load 9002 (505); load 9003 (506) belongs to
// return 701. The company's address is at -23, -46.
class CenasRetorno : public DatabaseTest {
protected:
    // The base class goes first, since the script below already uses db. Company 1 may exist
    // beforehand, so its insert falls back to an update of the coordinates. Place 10 differs from
    // its client's position, place 11 has none, and order 505 carries place 0.
    void SetUp() override {
        DatabaseTest::SetUp();
        db.executeScript(QStringLiteral(R"(
INSERT INTO norax_fis.empresa (codigo_empresa, razao_social, latitude, longitude) VALUES (1, 'Empresa', -23, -46)
    ON CONFLICT (codigo_empresa) DO UPDATE SET latitude = -23, longitude = -46;
INSERT INTO norax_fin.cliente (codigo_cliente, razao_social, latitude, longitude) VALUES
    (1, 'Alfa', -23.1, -46.1), (2, 'Beta', NULL, NULL), (3, 'Gama', -23.3, -46.3);
INSERT INTO norax_fin.local_entrega (sequencial_local_entrega, codigo_cliente, latitude, longitude) VALUES
    (10, 3, -23.35, -46.35), (11, 1, NULL, NULL);
INSERT INTO norax_ven.romaneio (sequencial_romaneio, codigo_empresa, polyline_roteirizador) VALUES
    (9001, 1, NULL), (9002, 1, '_p~iF~ps|U_ulLnnqC'), (9003, 1, NULL);
INSERT INTO norax_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, sequencial_local_entrega,
                              sequencial_romaneio, ordem_entrega) VALUES
    (501, 1, 1, NULL, 9001, 2), (502, 1, 3, 10, 9001, 1), (503, 1, 2, NULL, 9001, 3),
    (504, 1, 1, 11, 9001, NULL), (505, 1, 3, 0, 9002, 1), (506, 1, 1, NULL, 9003, 1);
INSERT INTO norax_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa) VALUES (700, 1), (701, 1);
INSERT INTO norax_ven.retorno_roteirizador_pedido (id_retorno_roteirizador, sequencial_pedido, ordem_carregamento)
VALUES (700, 501, 2), (700, 502, 1), (700, 503, 3), (700, 504, 4), (700, 505, 1), (701, 506, 1);
)"));
    }
};

// Has no sequence field, as the position in the list is the expected one. An empty posicao means a
// stop that is listed but not on the map.
struct Esperada {
    double pedido;
    const char* nome;
    std::optional<PontoGeo> posicao;
};

void confere(const CenaRomaneio& cena, const std::vector<Esperada>& esperadas) {
    // Guards the indexing below. On failure it returns from this helper only, and the calling test
    // goes on.
    ASSERT_EQ(cena.paradas.size(), esperadas.size());
    for (size_t i = 0; i < esperadas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cena.paradas[i].sequencia, int(i) + 1);
        EXPECT_EQ(cena.paradas[i].pedido, esperadas[i].pedido);
        EXPECT_EQ(cena.paradas[i].nome, QString::fromUtf8(esperadas[i].nome));
        EXPECT_EQ(cena.paradas[i].posicao, esperadas[i].posicao);
    }
}

// Delivery order puts 502 before 501, and 504, which has no ordem_entrega, comes last.
TEST_F(CenasRetorno, StopsInDeliveryOrderAtTheDeliveryPlaceElseTheClientFromTheCompanysDepot) {
    const std::vector<CenaRomaneio> cenas = carregaCenasRetorno(db, 700);
    ASSERT_EQ(cenas.size(), 2u);
    EXPECT_EQ(cenas[0].romaneio, 9001);
    EXPECT_EQ(cenas[0].deposito, (PontoGeo{-23, -46}));
    // 504's delivery place has no coordinates: the client's are not where it goes.
    confere(cenas[0], {{502, "Gama", PontoGeo{-23.35, -46.35}},
                       {501, "Alfa", PontoGeo{-23.1, -46.1}},
                       {503, "Beta", std::nullopt},
                       {504, "Alfa", std::nullopt}});
    EXPECT_EQ(cenas[0].paradas[2].cliente, 2);
    EXPECT_EQ(cenas[0].paradas[2].motivo, QStringLiteral("sem coordenadas"));
    EXPECT_FALSE(cenas[0].caminhoDaPolyline);
    // Depot, 502 and 501: the two stops without coordinates are left out of the path though they
    // stay in the list.
    EXPECT_EQ(cenas[0].caminho, (std::vector<PontoGeo>{{-23, -46}, {-23.35, -46.35}, {-23.1, -46.1}}));

    EXPECT_EQ(cenas[1].romaneio, 9002);
    // Delivery place 0 is none.
    confere(cenas[1], {{505, "Gama", PontoGeo{-23.3, -46.3}}});
    // The stored polyline replaces the straight segments altogether; the path touches neither the
    // depot nor the stop at -23.3.
    EXPECT_TRUE(cenas[1].caminhoDaPolyline);
    EXPECT_EQ(cenas[1].caminho, (std::vector<PontoGeo>{{38.5, -120.2}, {40.7, -120.95}}));
}

TEST_F(CenasRetorno, OneLoadOfTheReturnOrNoneWhenTheLoadIsAnothers) {
    const std::vector<CenaRomaneio> uma = carregaCenasRetorno(db, 700, 9002);
    ASSERT_EQ(uma.size(), 1u);
    EXPECT_EQ(uma[0].romaneio, 9002);
    // Load 9003 exists but belongs to return 701, so asking for it under 700 gives an empty
    // result.
    EXPECT_TRUE(carregaCenasRetorno(db, 700, 9003).empty());
    ASSERT_EQ(carregaCenasRetorno(db, 701).size(), 1u);
    // Without the company's coordinates the path starts at the first stop.
    db.executeScript(QStringLiteral("UPDATE norax_fis.empresa SET latitude = NULL WHERE codigo_empresa = 1"));
    // Only the latitude was set to null, and that is enough to leave the scene without a depot.
    const std::vector<CenaRomaneio> semDeposito = carregaCenasRetorno(db, 700, 9001);
    ASSERT_EQ(semDeposito.size(), 1u);
    EXPECT_FALSE(semDeposito[0].deposito.has_value());
    EXPECT_EQ(semDeposito[0].caminho, (std::vector<PontoGeo>{{-23.35, -46.35}, {-23.1, -46.1}}));
}

} // namespace
