/*
 * Turns the contents of a fixed list of tables into one string, one query per table, so that two
 * states of the database can be compared as text.
 */
#include "support/despejo_tabelas.h"

#include "support/test_database.h"

#include <QStringList>

QString despejoTabelasImportacao(db::Database& database) {
    static const QStringList tabelas{
        QStringLiteral("norax_ven.romaneio"),
        QStringLiteral("norax_ven.retorno_roteirizador"),
        QStringLiteral("norax_ven.retorno_roteirizador_pedido"),
        QStringLiteral("norax_ven.retorno_roteirizador_inconsis"),
        QStringLiteral("norax_ven.pedido"),
        QStringLiteral("norax_fin.cliente"),
        QStringLiteral("norax_fin.local_entrega"),
        QStringLiteral("norax_fro.lancamento_despesa"),
        QStringLiteral("norax_fro.item_lancamento_despesa"),
        QStringLiteral("norax_mat.integracao_recurso"),
        QStringLiteral("norax_mat.integracao_log"),
        QStringLiteral("norax.clausula_in_dados"),
    };
    QString despejo;
    // Sorting by the row's own text makes the result independent of physical row order, and the
    // name line keeps equal rows of two tables apart. Over an empty table string_agg gives NULL.
    for (const QString& tabela : tabelas)
        despejo +=
            QStringLiteral("-- ") + tabela + u'\n' +
            escalar(database, QStringLiteral("SELECT string_agg(t::text, E'\\n' ORDER BY t::text) FROM ") +
                                  tabela + QStringLiteral(" t"))
                .toString() +
            u'\n';
    return despejo;
}
