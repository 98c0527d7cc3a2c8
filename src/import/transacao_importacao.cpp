/*
 * Settles the savepoint, made only when the connection was already in a transaction, before the
 * transaction object, in both confirma and desfaz.
 */
#include "import/transacao_importacao.h"

TransacaoImportacao::TransacaoImportacao(db::Database& database)
    : doChamador_(database.inTransaction()), transacao_(database) {
    if (doChamador_)
        savepoint_.emplace(database);
}

void TransacaoImportacao::confirma() {
    if (savepoint_)
        savepoint_->release();
    transacao_.commit();
}

void TransacaoImportacao::desfaz() {
    if (savepoint_)
        savepoint_->rollback();
    transacao_.rollback();
}
