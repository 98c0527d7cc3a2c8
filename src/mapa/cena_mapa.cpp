/*
 * Turns the rows of a routing return into one drawable scene per load. carregaCenasRetorno runs
 * the query, cuts the ordered rows into runs with the same load number and hands each run to
 * montaCena, which numbers the stops, checks their coordinates and picks the path. The stored
 * polyline wins when it decodes to two points or more; otherwise the path joins the depot and the
 * placed stops in sequence.
 */
#include "mapa/cena_mapa.h"

#include "mapa/distancia_geo.h"
#include "mapa/polyline_codificada.h"

namespace {

// The ORDER BY carries two rules: the rows of a load must be adjacent for the grouping in
// carregaCenasRetorno, and their order within it becomes the stop sequence. The last key settles
// ties the same way on every run. The place is picked by CASE, so a delivery place without
// coordinates yields null and does not fall back to the client's.
const QString consultaParadas = QStringLiteral(R"SQL(
SELECT r.sequencial_romaneio,
       r.polyline_roteirizador,
       e.latitude AS deposito_latitude,
       e.longitude AS deposito_longitude,
       p.sequencial_pedido,
       p.codigo_cliente,
       c.razao_social,
       CASE WHEN p.sequencial_local_entrega > 0 THEN le.latitude ELSE c.latitude END AS latitude,
       CASE WHEN p.sequencial_local_entrega > 0 THEN le.longitude ELSE c.longitude END AS longitude
  FROM norax_ven.retorno_roteirizador_pedido rp
  JOIN norax_ven.pedido p ON p.sequencial_pedido = rp.sequencial_pedido
  JOIN norax_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio
  JOIN norax_fin.cliente c ON c.codigo_cliente = p.codigo_cliente
  LEFT JOIN norax_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega
  LEFT JOIN norax_fis.empresa e ON e.codigo_empresa = r.codigo_empresa
 WHERE rp.id_retorno_roteirizador = :id_retorno_roteirizador
   AND (CAST(:sequencial_romaneio AS numeric) = 0
        OR r.sequencial_romaneio = CAST(:sequencial_romaneio AS numeric))
 ORDER BY r.sequencial_romaneio, p.ordem_entrega NULLS LAST, rp.ordem_carregamento NULLS LAST,
          p.sequencial_pedido
)SQL");

// motivo is written only on failure and may be null, as montaCena passes it for the depot.
std::optional<PontoGeo> coordenada(const QVariant& latitude, const QVariant& longitude, QString* motivo) {
    if (latitude.isNull() || longitude.isNull()) {
        if (motivo)
            *motivo = QStringLiteral("sem coordenadas");
        return std::nullopt;
    }
    const PontoGeo p{latitude.toDouble(), longitude.toDouble()};
    if (!coordenadaPlausivel(p)) {
        if (motivo)
            *motivo = QStringLiteral("coordenadas impossíveis (%1, %2)")
                          .arg(latitude.toString(), longitude.toString());
        return std::nullopt;
    }
    return p;
}

} // namespace

int CenaRomaneio::paradasNoMapa() const {
    int n = 0;
    for (const ParadaMapa& p : paradas)
        n += p.posicao.has_value();
    return n;
}

// The pointers lead into paradas, so they hold only while this scene lives and its vector is left
// unchanged.
std::vector<const ParadaMapa*> CenaRomaneio::paradasForaDoMapa() const {
    std::vector<const ParadaMapa*> fora;
    for (const ParadaMapa& p : paradas)
        if (!p.posicao)
            fora.push_back(&p);
    return fora;
}

// A decoded polyline need not pass through the stops, hence they are added to it. When the path
// was built from the stops, they come out twice.
std::vector<PontoGeo> CenaRomaneio::pontos() const {
    std::vector<PontoGeo> todos = caminho;
    if (deposito)
        todos.push_back(*deposito);
    for (const ParadaMapa& p : paradas)
        if (p.posicao)
            todos.push_back(*p.posicao);
    return todos;
}

CenaRomaneio montaCena(double romaneio, const QString& polyline, const QVariant& latitudeDeposito,
                       const QVariant& longitudeDeposito, const std::vector<LinhaParada>& linhas) {
    CenaRomaneio cena;
    cena.romaneio = romaneio;
    cena.deposito = coordenada(latitudeDeposito, longitudeDeposito, nullptr);
    int sequencia = 0;
    for (const LinhaParada& linha : linhas) {
        ParadaMapa parada;
        // The number is taken before the position is checked: if the second of three stops has no
        // coordinates, the map shows 1 and 3.
        parada.sequencia = ++sequencia;
        parada.pedido = linha.pedido;
        parada.cliente = linha.cliente;
        parada.nome = linha.nome;
        parada.posicao = coordenada(linha.latitude, linha.longitude, &parada.motivo);
        cena.paradas.push_back(parada);
    }
    if (!polyline.trimmed().isEmpty()) {
        try {
            cena.caminho = decodificaPolyline(polyline.toLatin1());
            cena.caminhoDaPolyline = cena.caminho.size() >= 2;
            if (!cena.caminhoDaPolyline)
                cena.avisoPolyline = QStringLiteral("polyline com menos de dois pontos");
        } catch (const PolylineInvalida& erro) {
            cena.avisoPolyline = QString::fromUtf8(erro.what());
        }
    }
    // Reached with a blank, unreadable or too short polyline. The clear matters for the last case,
    // where a single decoded point is still in the path.
    if (!cena.caminhoDaPolyline) {
        cena.caminho.clear();
        if (cena.deposito)
            cena.caminho.push_back(*cena.deposito);
        for (const ParadaMapa& p : cena.paradas)
            if (p.posicao)
                cena.caminho.push_back(*p.posicao);
    }
    // Measured on the path chosen above, so without a polyline it is the sum of straight legs,
    // with no return to the depot.
    cena.comprimentoKm = comprimentoKm(cena.caminho);
    return cena;
}

std::vector<CenaRomaneio> carregaCenasRetorno(db::Database& database, double idRetorno, double romaneio) {
    const db::Result linhas =
        database.query(consultaParadas, {{QStringLiteral("id_retorno_roteirizador"), idRetorno},
                                         {QStringLiteral("sequencial_romaneio"), romaneio}});
    std::vector<CenaRomaneio> cenas;
    int inicio = 0;
    // Each pass takes the rows from inicio up to, not including, fim. Loads 7, 7, 9 give the runs
    // 0 to 2 and 2 to 3.
    while (inicio < linhas.rowCount()) {
        const double numero = linhas.value(inicio, QStringLiteral("SEQUENCIAL_ROMANEIO")).toDouble();
        int fim = inicio;
        std::vector<LinhaParada> paradas;
        while (fim < linhas.rowCount() &&
               linhas.value(fim, QStringLiteral("SEQUENCIAL_ROMANEIO")).toDouble() == numero) {
            paradas.push_back({linhas.value(fim, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble(),
                               linhas.value(fim, QStringLiteral("CODIGO_CLIENTE")).toDouble(),
                               linhas.value(fim, QStringLiteral("RAZAO_SOCIAL")).toString(),
                               linhas.value(fim, QStringLiteral("LATITUDE")),
                               linhas.value(fim, QStringLiteral("LONGITUDE"))});
            ++fim;
        }
        // Polyline and depot belong to the load and repeat on its rows, so the first row of the
        // run speaks for all.
        cenas.push_back(montaCena(numero,
                                  linhas.value(inicio, QStringLiteral("POLYLINE_ROTEIRIZADOR")).toString(),
                                  linhas.value(inicio, QStringLiteral("DEPOSITO_LATITUDE")),
                                  linhas.value(inicio, QStringLiteral("DEPOSITO_LONGITUDE")), paradas));
        inicio = fim;
    }
    return cenas;
}
