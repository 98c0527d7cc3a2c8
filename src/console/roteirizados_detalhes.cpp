/*
 * Reads the loads and orders reached from one routing return, lays out their two grids, and turns
 * a load's cross docking on or off. Both switches go through alteraRomaneio, which locks the load,
 * then its orders, counts the loaded lots again and only then runs the lambda it was given. That
 * lambda rewrites ordem_carregamento from whichever sequence the orders carry and then sets the
 * flag, so one commit covers both. A refused switch comes back as a ResultadoCrossDocking value,
 * while an exception is rethrown to the caller.
 */
#include "console/roteirizados_detalhes.h"

#include <functional>

namespace detalhes {

// The IN subquery gives each load once, however many of the return's orders it carries; an order
// with no load adds no row. The left joins keep a load whose vehicle, owner or model is not found.
// carregamento_iniciado counts the lots recorded for all orders of the load, including orders
// outside this return, and 0 means loading has not started.
const QString qryRomaneios = QStringLiteral(R"SQL(
SELECT r.sequencial_romaneio,
       r.data_saida,
       r.hora_saida,
       r.id_integracao_ravex,
       COALESCE(r.cross_docking, 0) AS cross_docking,
       e.numero_placa,
       m.descricao AS modelo,
       pr.descricao AS proprietario,
       (SELECT count(*)
          FROM norax_ven.pedido pc
          JOIN norax_ven.item_pedido i ON i.sequencial_pedido = pc.sequencial_pedido
          JOIN norax_ven.item_pedido_lote l ON l.sequencial_item_pedido = i.sequencial_item_pedido
         WHERE pc.sequencial_romaneio = r.sequencial_romaneio) AS carregamento_iniciado
  FROM norax_ven.romaneio r
  LEFT JOIN norax_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo
  LEFT JOIN norax_fro.proprietario pr ON pr.codigo_proprietario = e.codigo_proprietario
  LEFT JOIN norax_fro.modelo m ON m.codigo_modelo = e.codigo_modelo
 WHERE r.sequencial_romaneio IN (SELECT p.sequencial_romaneio
                                   FROM norax_ven.retorno_roteirizador_pedido rp
                                   JOIN norax_ven.pedido p ON p.sequencial_pedido = rp.sequencial_pedido
                                  WHERE rp.id_retorno_roteirizador = :id_retorno_roteirizador)
 ORDER BY r.sequencial_romaneio
)SQL");

// Sorted by load and then by loading order, with the order number settling ties. PostgreSQL puts
// nulls last in an ascending sort, so orders without a load come at the end, as do unnumbered
// orders within a load.
const QString qryPedidos = QStringLiteral(R"SQL(
SELECT p.sequencial_pedido,
       p.data_emissao,
       c.razao_social,
       p.valor,
       p.ordem_carregamento,
       p.sequencial_romaneio,
       p.id_integracao_ravex
  FROM norax_ven.retorno_roteirizador_pedido rp
  JOIN norax_ven.pedido p ON p.sequencial_pedido = rp.sequencial_pedido
  JOIN norax_fin.cliente c ON c.codigo_cliente = p.codigo_cliente
 WHERE rp.id_retorno_roteirizador = :id_retorno_roteirizador
 ORDER BY p.sequencial_romaneio, p.ordem_carregamento, p.sequencial_pedido
)SQL");

const QString mensagemCarregamentoIniciado =
    QStringLiteral("Não é possível selecionar um Romaneio com o carregamento já iniciado!");

namespace {

// Captions are decoded as UTF-8 because several hold accented letters, such as "Saída" and
// "Emissão".
GridColumn coluna(const char* caption, const char* field, bool visible = true, const char* format = "") {
    GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromUtf8(field);
    c.visible = visible;
    c.displayFormat = QString::fromUtf8(format);
    return c;
}

// The key has to match the :id_retorno_roteirizador placeholder that both detail queries use.
db::Params retorno(double idRetorno) {
    return {{QStringLiteral("id_retorno_roteirizador"), idRetorno}};
}

// The row lock makes two switches of the same load take turns: the second waits here until the
// first one's transaction ends.
const QString bloqueiaRomaneio = QStringLiteral(R"SQL(
SELECT r.sequencial_romaneio
  FROM norax_ven.romaneio r
 WHERE r.sequencial_romaneio = :sequencial_romaneio
   FOR UPDATE
)SQL");

// In number order, as an import takes the orders it links: the updates that follow would otherwise
// lock them in whatever order the table is scanned and could wait crosswise with an import.
const QString bloqueiaPedidosDoRomaneio = QStringLiteral(R"SQL(
SELECT p.sequencial_pedido
  FROM norax_ven.pedido p
 WHERE p.sequencial_romaneio = :sequencial_romaneio
 ORDER BY p.sequencial_pedido
   FOR NO KEY UPDATE
)SQL");

// Same joins as carregamento_iniciado in qryRomaneios, so the grid and the check under lock agree
// on what counts as started: one lot on one item is enough.
const QString carregamentoIniciado = QStringLiteral(R"SQL(
SELECT count(*)
  FROM norax_ven.pedido p
  JOIN norax_ven.item_pedido i ON i.sequencial_pedido = p.sequencial_pedido
  JOIN norax_ven.item_pedido_lote l ON l.sequencial_item_pedido = i.sequencial_item_pedido
 WHERE p.sequencial_romaneio = :sequencial_romaneio
)SQL");

// Numbers the load's orders 1, 2, 3 ... walking `coluna` from its highest value (orders without one
// first, as Oracle sorts nulls in a descending walk): over the loading order this reverses it, over
// the delivery order it loads the last delivered first.
QString carregamentoInvertido(const QString& coluna) {
    // Loading orders 1, 2, 3 become 3, 2, 1; with values 1, 2 and null, the null order gets 1, the
    // 2 stays 2 and the 1 becomes 3. Equal values are split by the higher order number first, so
    // the result has no gaps or repeats. A column name cannot be a bound parameter, so %1 is
    // pasted in as text and must stay a fixed name from the code.
    return QStringLiteral(R"SQL(
UPDATE norax_ven.pedido p
   SET ordem_carregamento = s.reordenacao
  FROM (SELECT q.sequencial_pedido,
               row_number() OVER (ORDER BY q.%1 DESC NULLS FIRST,
                                           q.sequencial_pedido DESC) AS reordenacao
          FROM norax_ven.pedido q
         WHERE q.sequencial_romaneio = :sequencial_romaneio) s
 WHERE p.sequencial_pedido = s.sequencial_pedido
)SQL")
        .arg(coluna);
}

struct Sequencias {
    bool carregamento = false; // some order of the load has a loading order
    bool entrega = false;      // some order of the load has a delivery order
};

Sequencias sequenciasDoRomaneio(db::Database& database, const db::Params& romaneio) {
    // count(column) skips nulls, so one numbered order among several is enough for true. An
    // aggregate without GROUP BY returns one row even for a load with no orders, which gives 0 and
    // 0.
    const db::Result contagem =
        database.query(QStringLiteral("SELECT count(ordem_carregamento), count(ordem_entrega)\n"
                                      "  FROM norax_ven.pedido\n"
                                      " WHERE sequencial_romaneio = :sequencial_romaneio"),
                       romaneio);
    return {contagem.value(0, 0).toLongLong() > 0, contagem.value(0, 1).toLongLong() > 0};
}

// Runs `altera` on the locked load and commits the session, unless the load's loading has started
// since the details were read or `altera` finds no sequence to work from.
ResultadoCrossDocking alteraRomaneio(db::Database& database, double sequencialRomaneio,
                                     const std::function<bool(const db::Params&)>& altera) {
    const db::Params romaneio{{QStringLiteral("sequencial_romaneio"), sequencialRomaneio}};
    // True when the transaction was begun here. The refusal and error paths roll back only in that
    // case, leaving a caller's own transaction for the caller to end.
    const bool propria = database.begin();
    try {
        database.query(bloqueiaRomaneio, romaneio);
        // PostgreSQL locks rows as the query produces them, so the complete result is asked for
        // although its values are not used.
        database.query(bloqueiaPedidosDoRomaneio, romaneio, db::Database::Fetch::Whole);
        // Counted anew because the figure the grid shows may be out of date by now.
        if (database.query(carregamentoIniciado, romaneio).value(0, 0).toLongLong() > 0) {
            if (propria)
                database.rollback();
            return ResultadoCrossDocking::CarregamentoIniciado;
        }
        if (!altera(romaneio)) {
            if (propria)
                database.rollback();
            return ResultadoCrossDocking::SemSequencia;
        }
        // Not conditional on propria: work the caller already had pending in the session is
        // committed together with the switch.
        database.commit();
    } catch (...) {
        // An exception can arrive after the transaction has already ended, hence the second test.
        if (propria && database.inTransaction())
            database.rollback();
        throw;
    }
    return ResultadoCrossDocking::Alterado;
}

} // namespace

db::Result abreRomaneios(db::Database& database, double idRetorno) {
    return database.query(qryRomaneios, retorno(idRetorno));
}

db::Result abrePedidos(db::Database& database, double idRetorno) {
    return database.query(qryPedidos, retorno(idRetorno));
}

// The two flags only change visibility: the list has the same nine columns in the same positions
// either way. The loading count is always hidden but stays bound to its field.
QList<GridColumn> colunasRomaneios(bool ravex, bool crossDocking) {
    GridColumn cross = coluna("Cross Docking", "CROSS_DOCKING", crossDocking);
    cross.checkBox = true;
    cross.width = 100;
    return {coluna("Romaneio", "SEQUENCIAL_ROMANEIO"),
            cross,
            coluna("ID Ravex", "id_integracao_ravex", ravex),
            coluna("Data Saída", "DATA_SAIDA", true, "dd/mm/yyyy"),
            coluna("Hora Saída", "HORA_SAIDA"),
            coluna("Placa", "NUMERO_PLACA"),
            coluna("Modelo", "MODELO"),
            coluna("Proprietário", "PROPRIETARIO"),
            coluna("Carregamento Iniciado", "CARREGAMENTO_INICIADO", false)};
}

QList<GridColumn> colunasPedidos(bool ravex) {
    return {coluna("Pedido", "SEQUENCIAL_PEDIDO"),
            coluna("ID Ravex", "id_integracao_ravex", ravex),
            coluna("Emissão", "DATA_EMISSAO", true, "dd/mm/yyyy"),
            coluna("Cliente", "RAZAO_SOCIAL"),
            coluna("Valor", "VALOR", true, "##,##0.00"),
            coluna("Ordem", "ORDEM_CARREGAMENTO")};
}

// Delivery order is preferred and copied as it stands: deliveries 1, 2, 3 load as 1, 2, 3, and an
// order without one ends up with no loading order. Only when no order has a delivery order is the
// current loading order reversed.
ResultadoCrossDocking marcaCrossDocking(db::Database& database, double sequencialRomaneio) {
    return alteraRomaneio(database, sequencialRomaneio, [&database](const db::Params& romaneio) {
        const Sequencias sequencias = sequenciasDoRomaneio(database, romaneio);
        if (sequencias.entrega) {
            database.execute(QStringLiteral("UPDATE norax_ven.pedido SET ordem_carregamento = ordem_entrega "
                                            "WHERE sequencial_romaneio = :sequencial_romaneio"),
                             romaneio);
        } else if (sequencias.carregamento) {
            // Loaded last delivery first: delivery order is the loading order reversed.
            database.execute(carregamentoInvertido(QStringLiteral("ordem_carregamento")), romaneio);
        } else {
            // Returned before anything is written, so the flag is left as it was and the caller
            // gets SemSequencia.
            return false;
        }
        database.execute(QStringLiteral("UPDATE norax_ven.romaneio SET cross_docking = 1 "
                                        "WHERE sequencial_romaneio = :sequencial_romaneio"),
                         romaneio);
        return true;
    });
}

// Tries the sequences the other way round from marcaCrossDocking: an existing loading order is
// reversed first, so a load marked as 1, 2, 3 goes back to 3, 2, 1. Delivery order serves only
// when no order has a loading order, and is reversed too, so the last delivery is loaded first.
ResultadoCrossDocking desmarcaCrossDocking(db::Database& database, double sequencialRomaneio) {
    return alteraRomaneio(database, sequencialRomaneio, [&database](const db::Params& romaneio) {
        const Sequencias sequencias = sequenciasDoRomaneio(database, romaneio);
        if (sequencias.carregamento)
            database.execute(carregamentoInvertido(QStringLiteral("ordem_carregamento")), romaneio);
        else if (sequencias.entrega)
            database.execute(carregamentoInvertido(QStringLiteral("ordem_entrega")), romaneio);
        else
            return false;
        database.execute(QStringLiteral("UPDATE norax_ven.romaneio SET cross_docking = 0 "
                                        "WHERE sequencial_romaneio = :sequencial_romaneio"),
                         romaneio);
        return true;
    });
}

QString mensagemSemSequencia(double sequencialRomaneio) {
    // The cast prints the number as whole digits, such as 1234567, where a double could come out
    // in exponent form.
    return QStringLiteral("O romaneio %1 não tem ordem de carregamento nem de entrega: a sequência de "
                          "carregamento não foi alterada.")
        .arg(qlonglong(sequencialRomaneio));
}

} // namespace detalhes
