/*
 * Prepares what a bench run feeds on and puts the database back afterwards. The description of the
 * generated data, read from bench.geracao, carries the seed from which the return writers draw
 * plates, distances and order, so the same data gives the same returns, and the highest ids before
 * a run, above which the undo functions delete. The batch can also be multiplied into a larger one
 * whose copied orders have numbers above 900000000, a range that the import's undo and the removal
 * of the copies both rely on. Several functions run VACUUM, which PostgreSQL refuses inside a
 * transaction block, so they must be called with none open.
 */
#include "dados_bench.h"

#include "aleatorio.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

DadosBench leDadosBench(db::Database& database) {
    const db::Result linha = database.query(QStringLiteral("SELECT * FROM bench.geracao"));
    // No row means nothing was generated, and several would leave it open which seed and which
    // maximum ids hold.
    if (linha.rowCount() != 1)
        throw std::runtime_error("bench.geracao não tem uma linha: gere os dados de novo");
    DadosBench dados;
    dados.semente = linha.value(0, QStringLiteral("semente")).toULongLong();
    dados.hoje = linha.value(0, QStringLiteral("hoje")).toDate();
    dados.prontosEmpresa1 = linha.value(0, QStringLiteral("prontos_empresa_1")).toInt();
    dados.lote = linha.value(0, QStringLiteral("lote")).toInt();
    dados.soma = linha.value(0, QStringLiteral("soma")).toString();
    // From here on these are high-water marks: desfazExportacao and desfazImportacao take every
    // row with a higher id for the work of a run and delete it.
    dados.maxRomaneio = linha.value(0, QStringLiteral("max_romaneio")).toLongLong();
    dados.maxRetorno = linha.value(0, QStringLiteral("max_retorno")).toLongLong();
    dados.maxRetornoPedido = linha.value(0, QStringLiteral("max_retorno_pedido")).toLongLong();
    dados.maxPedidoIntegracao = linha.value(0, QStringLiteral("max_pedido_integracao")).toLongLong();
    return dados;
}

// Writes one semicolon-separated line per order, with the route's plate and distance repeated on
// each. The table given in tabelaLote needs the columns sequencial_pedido and posicao; its name
// goes into the SQL as text, since a table name cannot be a bound parameter.
void escreveRetornoRoadnet(db::Database& database, const DadosBench& dados, int rotas, const QString& caminho,
                           const QString& tabelaLote) {
    const db::Result lote =
        database.query(QStringLiteral("SELECT sequencial_pedido FROM %1 ORDER BY posicao").arg(tabelaLote));
    const db::Result placas = database.query(
        QStringLiteral("SELECT replace(replace(trim(numero_placa), '-', ''), ' ', '') AS placa\n"
                       "  FROM norax_fro.equipamento WHERE ativo_inativo = 'A' ORDER BY codigo_equipamento"));
    if (lote.isEmpty() || placas.isEmpty() || rotas < 1)
        throw std::runtime_error("sem lote ou sem veículos ativos para o retorno do Roadnet");

    // Each writer mixes the seed with a constant of its own, so the formats draw different
    // sequences from the same data and each can still be repeated. The order of the draws is part
    // of the result: one more or one fewer changes all that follow.
    Aleatorio aleatorio(dados.semente ^ 0x526f61646e6574ULL);
    std::vector<qlonglong> pedidos;
    for (int i = 0; i < lote.rowCount(); ++i)
        pedidos.push_back(lote.value(i, 0).toLongLong());
    aleatorio.embaralha(pedidos);

    const QString dia = dados.hoje.addDays(1).toString(Qt::ISODate);
    // Division rounded up, so that no order is left over: 205 orders in 10 routes give 21 per
    // route, nine full routes and a last one of 16. With few orders fewer routes may come out: 5
    // orders in 4 routes give 2 per route and so 3 routes.
    const int porRota = int((pedidos.size() + std::size_t(rotas) - 1) / std::size_t(rotas));
    QByteArray conteudo;
    QString placa, distancia;
    for (std::size_t i = 0; i < pedidos.size(); ++i) {
        // Both count from 1: with 21 per route, index 20 is stop 21 of route 1 and index 21 is
        // stop 1 of route 2.
        const int rota = int(i) / porRota + 1;
        const int parada = int(i) % porRota + 1;
        // Plate and distance are drawn at the first stop and kept for the rest of the route, so
        // that its lines agree. Nothing keeps a plate from being drawn again for another route.
        if (parada == 1) {
            const QString normalizada = placas.value(int(aleatorio.ate(placas.rowCount())), 0).toString();
            // Old plates as Roadnet writes them, with a blank or a hyphen; Mercosul ones as they are.
            const bool antiga =
                normalizada.size() == 7 && normalizada.at(3).isDigit() && normalizada.at(4).isDigit();
            // ABC1234 becomes "ABC 1234" on odd routes and "ABC-1234" on even ones; ABC1D23 has a
            // letter in the fifth place and stays whole. The query strips blanks and hyphens
            // beforehand, so the test and the cut at three characters can count on positions.
            placa =
                antiga ? normalizada.left(3) + (rota % 2 ? u' ' : u'-') + normalizada.mid(3) : normalizada;
            distancia = QString::number(double(aleatorio.entre(150, 3800)) / 10, 'f', 1);
            // Odd routes get a decimal comma and even ones a point, so a file with two routes or
            // more makes the reader deal with both.
            if (rota % 2)
                distancia.replace(u'.', u',');
        }
        conteudo += QStringLiteral("%1;%2;%3;%4;%5;%6\r\n")
                        .arg(placa, distancia)
                        .arg(parada)
                        .arg(dia)
                        .arg(pedidos[i])
                        .arg(rota)
                        .toLatin1();
    }
    QFile arquivo(caminho);
    // A short write counts as a failure too, so that the import is not measured on a cut file.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(conteudo) != conteudo.size())
        throw std::runtime_error("não foi possível gravar " + caminho.toStdString());
}

namespace {

// The text from its 1-based position, as the layout tables give it.
void poe(QString& linha, int posicao, const QString& texto) {
    // Pads with blanks up to the end of the new field, then overwrites in place. The replaced
    // stretch is as long as the text, so columns already filled further on do not move: a
    // 7-character plate at position 8 widens the line to 14 and fills 8 to 14.
    if (linha.size() < posicao - 1 + texto.size())
        linha = linha.leftJustified(posicao - 1 + int(texto.size()));
    linha.replace(posicao - 1, texto.size(), texto);
}

} // namespace

// Writes fixed-width text: for each route a HEADER line, a POLYLINE line and then one line per
// stop. The flag monitoramento chooses between two column layouts of the stop line; the other two
// kinds are the same in both.
void escreveRetornoPathfind(db::Database& database, const DadosBench& dados, int rotas,
                            const QString& caminho, bool monitoramento, const QString& tabelaLote) {
    // The coordinates are those of the delivery place when the order has one, otherwise the
    // customer's. The left joins keep an order whose place or customer is not found, so the file
    // still has one stop for each order of the batch. The code below reads the columns by number,
    // so their order here matters.
    const db::Result lote = database.query(
        QStringLiteral(
            "SELECT l.sequencial_pedido, p.codigo_cliente,\n"
            "       CASE WHEN p.sequencial_local_entrega > 0 THEN le.latitude ELSE c.latitude END::text AS "
            "lat,\n"
            "       CASE WHEN p.sequencial_local_entrega > 0 THEN le.longitude ELSE c.longitude END::text AS "
            "lon\n"
            "  FROM %1 l\n"
            "  JOIN norax_ven.pedido p ON p.sequencial_pedido = l.sequencial_pedido\n"
            "  LEFT JOIN norax_fin.local_entrega le ON le.sequencial_local_entrega = "
            "p.sequencial_local_entrega\n"
            "  LEFT JOIN norax_fin.cliente c ON c.codigo_cliente = p.codigo_cliente\n"
            " ORDER BY l.posicao")
            .arg(tabelaLote));
    // PathFind writes the plate as the fleet has it.
    const db::Result placas = database.query(
        QStringLiteral("SELECT trim(numero_placa) AS placa\n"
                       "  FROM norax_fro.equipamento WHERE ativo_inativo = 'A' ORDER BY codigo_equipamento"));
    if (lote.isEmpty() || placas.isEmpty() || rotas < 1)
        throw std::runtime_error("sem lote ou sem veículos ativos para o retorno do PathFind");

    Aleatorio aleatorio(dados.semente ^ 0x5061746846696eULL);
    // Row numbers are shuffled instead of order numbers, because each stop needs the four columns
    // of the same row.
    std::vector<int> ordem;
    for (int i = 0; i < lote.rowCount(); ++i)
        ordem.push_back(i);
    aleatorio.embaralha(ordem);

    const int porRota = int((ordem.size() + std::size_t(rotas) - 1) / std::size_t(rotas));
    QByteArray conteudo;
    QString placa;
    for (std::size_t i = 0; i < ordem.size(); ++i) {
        const int rota = int(i) / porRota + 1;
        const int parada = int(i) % porRota + 1;
        if (parada == 1) {
            placa = placas.value(int(aleatorio.ate(placas.rowCount())), 0).toString();
            // The last route may be shorter, and its header has to announce the stops that really
            // follow: with 205 orders and 21 per route it starts at index 189 and announces 16.
            const int paradas = std::min<int>(porRota, int(ordem.size() - i));
            QString cabecalho = QStringLiteral("HEADER ");
            poe(cabecalho, 8, placa);
            // Positions are 1-based and the widths are chosen to meet: the distance takes 76 to 83
            // and the next number 84 to 90. rightJustified pads but does not cut, so a count of
            // 100 stops would take three columns instead of two.
            poe(cabecalho, 25, QString::number(paradas).rightJustified(2));
            poe(cabecalho, 76,
                QString::number(double(aleatorio.entre(150, 3800)) / 10, 'f', 1).rightJustified(8));
            poe(cabecalho, 84,
                QString::number(double(aleatorio.entre(0, 9000)) / 100, 'f', 2).rightJustified(7));
            conteudo += cabecalho.leftJustified(90).toLatin1() + "\r\n";
            // The text after the plate is the same for every route and does not follow its stops.
            // The padding to 16 makes it start at column 17 even after a shorter plate.
            conteudo += QStringLiteral("POLYLINE %1").arg(placa).leftJustified(16).toLatin1() +
                        "_p~iF~ps|U_ulLnnqC_mqNvxq`@\r\n";
        }
        const int j = ordem[i];
        QString detalhe;
        const QString sequencia = QString::number(parada).rightJustified(3, u'0');
        const QString cliente = lote.value(j, 1).toString().rightJustified(15);
        const QString pedido = lote.value(j, 0).toString().rightJustified(15);
        const QString latitude = lote.value(j, 2).toString().rightJustified(10);
        const QString longitude = lote.value(j, 3).toString().rightJustified(10);
        if (monitoramento) {
            // Seven digits with leading zeros: route 12 gives PF0000012, which fills columns 1 to
            // 9 right up to the next field.
            poe(detalhe, 1, QStringLiteral("PF%1").arg(rota, 7, 10, QChar(u'0')));
            poe(detalhe, 10, QStringLiteral("ROTA-BENCH-1"));
            // From the plate to the order number the fields sit 27 columns further right than in
            // the layout below, behind the two route fields; the POI field pushes the coordinates
            // another 16, from 62 to 105 and from 73 to 116.
            poe(detalhe, 35, placa);
            poe(detalhe, 44, sequencia);
            poe(detalhe, 47, cliente);
            poe(detalhe, 71, pedido);
            poe(detalhe, 87, QStringLiteral("POI%1").arg(lote.value(j, 0).toString()));
            poe(detalhe, 105, latitude);
            poe(detalhe, 116, longitude);
        } else {
            poe(detalhe, 8, placa);
            poe(detalhe, 17, sequencia);
            poe(detalhe, 20, cliente);
            poe(detalhe, 44, pedido);
            poe(detalhe, 62, latitude);
            poe(detalhe, 73, longitude);
        }
        conteudo += detalhe.toLatin1() + "\r\n";
    }
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(conteudo) != conteudo.size())
        throw std::runtime_error("não foi possível gravar " + caminho.toStdString());
}

// Returns the answer as JSON text instead of writing a file. Unlike the two writers above it keeps
// the batch's order and is given the stops per route, not the number of routes. At least one order
// has to be asked for, since the last route is closed without a test.
QString respostaVisilog(db::Database& database, const DadosBench& dados, int pedidos, int porRota) {
    const db::Result lote =
        database.query(QStringLiteral("SELECT sequencial_pedido FROM bench.lote ORDER BY posicao LIMIT :N"),
                       {{QStringLiteral("N"), pedidos}});
    const db::Result placas =
        database.query(QStringLiteral("SELECT trim(numero_placa) FROM norax_fro.equipamento WHERE "
                                      "ativo_inativo = 'A' ORDER BY codigo_equipamento"));
    // Fewer orders than asked for is an error, so that a measurement is not taken on a smaller
    // answer than its caller believes.
    if (lote.rowCount() < pedidos || placas.isEmpty() || porRota < 1)
        throw std::runtime_error("sem lote ou sem veículos ativos para a resposta do Visilog");
    Aleatorio aleatorio(dados.semente ^ 0x5669736c6f67ULL);
    QStringList rotas, pedidosRota;
    QString placa;
    // Builds the route from the plate and the orders gathered so far, then empties the list for
    // the next one. It takes its distance from the same generator as the plates, so the draws
    // alternate: plate, distance, plate.
    const auto fechaRota = [&](int rota) {
        rotas << QStringLiteral(
                     "{\"ROT_CODROTA\":\"%1\",\"ROT_PLACA\":\"%2\",\"ROT_KM\":%3,\"ROT_LISTPED\":[%4]}")
                     .arg(rota)
                     .arg(placa)
                     .arg(double(aleatorio.entre(150, 3800)) / 10)
                     .arg(pedidosRota.join(u','));
        pedidosRota.clear();
    };
    for (int i = 0; i < pedidos; ++i) {
        const int rota = i / porRota + 1;
        if (i % porRota == 0) {
            // The previous route is closed before the new plate is drawn, or it would be written
            // with the next route's plate.
            if (i > 0)
                fechaRota(rota - 1);
            placa = placas.value(int(aleatorio.ate(placas.rowCount())), 0).toString();
        }
        pedidosRota << QStringLiteral("{\"PED_DOC\":%1,\"PED_ROTA_SEQ\":%2,\"PED_ROTA\":%3}")
                           .arg(lote.value(i, 0).toLongLong())
                           .arg(i % porRota + 1)
                           .arg(rota);
    }
    // The loop closes a route only when another begins, so the last one is left for here: 5 orders
    // at 2 per route close route 1 at index 2 and route 2 at index 4, and this call closes (5 - 1)
    // / 2 + 1 = 3.
    fechaRota((pedidos - 1) / porRota + 1);
    return u'[' + rotas.join(u',') + u']';
}

// Makes bench.lote_grande out of the batch itself and vezes - 1 copies of its orders, and returns
// its number of rows. With a batch of 1000 at positions 1 to 1000 and vezes = 3, the copies are
// orders 900000001 to 900002000 at positions 1001 to 3000.
int preparaLoteGrande(db::Database& database, int vezes) {
    removeLoteGrande(database);
    // The temporary table is dropped at commit, so it lives through the loop only because all the
    // steps share this transaction. A failure on the way also leaves no copied orders behind.
    db::Transaction transacao(database);
    // The copies take their number from the position in the batch and lose the load and delivery
    // fields, so that they start out without a load. Positions have to run from 1 without gaps, or
    // the blocks shifted by the batch's size would overlap or leave holes.
    database.executeScript(QStringLiteral(
        "CREATE TABLE bench.lote_grande (posicao integer PRIMARY KEY, sequencial_pedido numeric(10) NOT "
        "NULL);\n"
        "INSERT INTO bench.lote_grande SELECT posicao, sequencial_pedido FROM bench.lote;\n"
        "CREATE TEMP TABLE copias ON COMMIT DROP AS\n"
        "  SELECT p.* FROM norax_ven.pedido p JOIN bench.lote l ON l.sequencial_pedido = "
        "p.sequencial_pedido;\n"
        "UPDATE copias c SET sequencial_pedido = 900000000 + l.posicao\n"
        "  FROM bench.lote l WHERE l.sequencial_pedido = c.sequencial_pedido;\n"
        "UPDATE copias SET sequencial_romaneio = NULL, ordem_carregamento = NULL, ordem_entrega = NULL,\n"
        "       usuario_inclusao_romaneio = NULL, data_inclusao_romaneio = NULL;"));
    const qlonglong tamanho =
        database.query(QStringLiteral("SELECT count(*) FROM bench.lote")).value(0, 0).toLongLong();
    // Starts at 1 because the original batch is already in as the first block; with vezes = 1
    // nothing is copied.
    for (int vez = 1; vez < vezes; ++vez) {
        // The first block already carries 900000000 plus the position; each later one moves on by
        // the batch's size from the block before.
        if (vez > 1)
            database.execute(
                QStringLiteral("UPDATE copias SET sequencial_pedido = sequencial_pedido + :TAMANHO"),
                {{QStringLiteral("TAMANHO"), tamanho}});
        database.execute(QStringLiteral("INSERT INTO norax_ven.pedido SELECT * FROM copias"));
        // ANTES lags one block behind POSICAO because the first block holds the original orders:
        // with a batch of 1000 and vez = 2, position 5 goes in as 2005 with order 900001005, the
        // number the shifted copy has.
        database.execute(
            QStringLiteral("INSERT INTO bench.lote_grande\n"
                           "SELECT posicao + :POSICAO, 900000000 + :ANTES + posicao FROM bench.lote"),
            {{QStringLiteral("POSICAO"), qlonglong(vez) * tamanho},
             {QStringLiteral("ANTES"), qlonglong(vez - 1) * tamanho}});
    }
    transacao.commit();
    // Comes after the commit because VACUUM cannot run in a transaction; it also gives the planner
    // statistics for the new table.
    database.executeScript(QStringLiteral("VACUUM ANALYZE bench.lote_grande"));
    return database.query(QStringLiteral("SELECT count(*) FROM bench.lote_grande")).value(0, 0).toInt();
}

// Deletes by number range alone, whoever inserted the orders, so no order of the generated data
// may be numbered above 900000000. It can be called when there is no large batch.
void removeLoteGrande(db::Database& database) {
    database.execute(QStringLiteral("DELETE FROM norax_ven.pedido WHERE sequencial_pedido > 900000000"));
    database.executeScript(QStringLiteral("DROP TABLE IF EXISTS bench.lote_grande"));
}

// Turns autovacuum off so that no background vacuum or analyze changes the plans or takes up time
// between runs. The setting stays with the tables after the process ends. The first failure ends
// the loop: tables already altered stay so, the rest keep autovacuum, and the bench goes on with a
// warning.
void fixaEstatisticas(db::Database& database) {
    const char* const tabelas[] = {"norax_ven.pedido",
                                   "norax_ven.pedido_integracao",
                                   "norax_ven.romaneio",
                                   "norax_ven.retorno_roteirizador",
                                   "norax_ven.retorno_roteirizador_pedido",
                                   "norax_ven.retorno_roteirizador_inconsis",
                                   "norax.clausula_in_dados"};
    try {
        for (const char* tabela : tabelas)
            database.executeScript(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)")
                                       .arg(QString::fromLatin1(tabela)));
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "autovacuum continua ligado: %s\n", erro.what());
    }
}

// Has the dirty pages written out now, so that less of that writing falls into the next
// measurement. CHECKPOINT needs a privilege the user may lack; without it the timings are only
// less steady, so the error is dropped.
void assentaServidor(db::Database& database) {
    try {
        database.executeScript(QStringLiteral("CHECKPOINT"));
    } catch (const std::exception&) {
    }
}

void desfazExportacao(db::Database& database, const DadosBench& dados) {
    database.execute(
        QStringLiteral("DELETE FROM norax_ven.pedido_integracao WHERE id_pedido_integracao > :max"),
        {{QStringLiteral("max"), dados.maxPedidoIntegracao}});
    // Emptied whole, with no maximum id to spare earlier rows, so nothing in this table outlives
    // an undo.
    database.execute(QStringLiteral("DELETE FROM norax.clausula_in_dados"));
    // Every run starts from the same pages, not from the dead rows of the run before.
    database.executeScript(QStringLiteral("VACUUM norax_ven.pedido_integracao, norax.clausula_in_dados"));
}

// Takes the orders out of their loads before the loads are deleted, and deletes the returns' order
// rows before the returns, so that no step leaves a row pointing at one already gone. The
// statements open no transaction of their own here; after a failure halfway the whole function can
// be run again.
void desfazImportacao(db::Database& database, const DadosBench& dados) {
    // Only orders of the batch or of its copies are touched; others keep their loads. The test for
    // a load spares orders that were never routed a pointless new row version, which the VACUUM
    // below would have to clear.
    database.execute(
        QStringLiteral("UPDATE norax_ven.pedido\n"
                       "   SET sequencial_romaneio = NULL, ordem_carregamento = NULL, ordem_entrega = NULL,\n"
                       "       usuario_inclusao_romaneio = NULL, data_inclusao_romaneio = NULL,\n"
                       "       rota_monitoramento_id = NULL, rota_monitoramento_codigo = NULL,\n"
                       "       rota_monitoramento_poi = NULL\n"
                       " WHERE (sequencial_pedido IN (SELECT sequencial_pedido FROM bench.lote)\n"
                       "        OR sequencial_pedido > 900000000)\n"
                       "   AND sequencial_romaneio IS NOT NULL"));
    database.execute(QStringLiteral("DELETE FROM norax_ven.romaneio WHERE sequencial_romaneio > :max"),
                     {{QStringLiteral("max"), dados.maxRomaneio}});
    database.execute(QStringLiteral("DELETE FROM norax_ven.retorno_roteirizador_pedido\n"
                                    " WHERE id_retorno_roteirizador_pedido > :max"),
                     {{QStringLiteral("max"), dados.maxRetornoPedido}});
    database.execute(
        QStringLiteral("DELETE FROM norax_ven.retorno_roteirizador WHERE id_retorno_roteirizador > :max"),
        {{QStringLiteral("max"), dados.maxRetorno}});
    database.execute(QStringLiteral("DELETE FROM norax_ven.retorno_roteirizador_inconsis"));
    database.execute(QStringLiteral("DELETE FROM norax.clausula_in_dados"));
    // The update leaves an old version of each order it changed and the deletes leave dead rows;
    // clearing them here keeps the tables from growing run after run and slowing the later ones.
    database.executeScript(
        QStringLiteral("VACUUM norax_ven.pedido, norax_ven.romaneio, norax_ven.retorno_roteirizador_pedido,\n"
                       "       norax_ven.retorno_roteirizador, norax_ven.retorno_roteirizador_inconsis, "
                       "norax.clausula_in_dados"));
}
