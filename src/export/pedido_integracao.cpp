#include "export/pedido_integracao.h"

#include "export/remessa_arquivo.h"
#include "host/database_helpers.h"
#include "host/text_helpers.h"

#include <stdexcept>

namespace {

// The host's database stores an empty text as null; so do we, so the lists read the same.
QVariant textoOuNulo(const QString& texto) {
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

void gravaRegistro(db::Database& database, const PedidoIntegracao& registro, const QString& nomeArquivo) {
    const double id = ProximoSequencial(database, QStringLiteral("NORAX_VEN.SQ_PEDIDO_INTEGRACAO"));
    bool numero = false;
    const double sequencialPedido = registro.numeroPedido.trimmed().toDouble(&numero);
    if (!numero)
        throw std::invalid_argument(
            QStringLiteral("'%1' não é um número de pedido válido").arg(registro.numeroPedido).toStdString());
    database.execute(QStringLiteral(R"(
WITH ATUALIZADO AS (
    UPDATE NORAX_VEN.PEDIDO_INTEGRACAO
       SET SITUACAO_PEDIDO = :SITUACAO_PEDIDO,
           SITUACAO_INTEGRACAO = :SITUACAO_INTEGRACAO,
           NOME_ARQUIVO = :NOME_ARQUIVO
     WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
    RETURNING 1)
INSERT INTO NORAX_VEN.PEDIDO_INTEGRACAO
       (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO)
SELECT CAST(:ID_PEDIDO_INTEGRACAO AS NUMERIC), CAST(:SEQUENCIAL_PEDIDO AS NUMERIC),
       CAST(:SITUACAO_PEDIDO AS VARCHAR), CAST(:SITUACAO_INTEGRACAO AS VARCHAR), CAST(:NOME_ARQUIVO AS VARCHAR)
 WHERE NOT EXISTS (SELECT 1 FROM ATUALIZADO))"),
                     {{QStringLiteral("ID_PEDIDO_INTEGRACAO"), id},
                      {QStringLiteral("SEQUENCIAL_PEDIDO"), sequencialPedido},
                      {QStringLiteral("SITUACAO_PEDIDO"), textoOuNulo(registro.situacaoPedido)},
                      {QStringLiteral("SITUACAO_INTEGRACAO"), textoOuNulo(registro.situacaoIntegracao)},
                      {QStringLiteral("NOME_ARQUIVO"), textoOuNulo(nomeArquivo)}});
}

// After a record failed inside the list's own transaction: the records before it are booked again
// in a transaction of their own, as they would have stayed with a commit each. A failure here gives
// way to the error of the record that failed.
void regravaAnteriores(db::Database& database, db::Transaction& transacao,
                       const QList<PedidoIntegracao>& anteriores, const QString& nomeArquivo) {
    try {
        transacao.rollback();
        if (anteriores.isEmpty())
            return;
        db::Transaction novamente(database);
        for (const PedidoIntegracao& registro : anteriores)
            gravaRegistro(database, registro, nomeArquivo);
        novamente.commit();
    } catch (const std::exception&) {
    }
}

} // namespace

QList<PedidoIntegracao> pedidosMarcados(const ListaPedidos& lista) {
    QList<PedidoIntegracao> registros;
    for (const int linha : lista.ordemExibicao) {
        if (lista.linhas.value(linha, QStringLiteral("SELECIONADO")).toDouble() != 1)
            continue;
        registros.append(
            {PreencheEsquerda(textoCampo(lista.linhas.value(linha, QStringLiteral("SEQUENCIAL_PEDIDO"))), 15,
                              u' '),
             textoCampo(lista.linhas.value(linha, QStringLiteral("SITUACAO"))), QStringLiteral("E")});
    }
    return registros;
}

void gravaPedidoIntegracao(db::Database& database, const QList<PedidoIntegracao>& registros,
                           const QString& nomeArquivo, const std::function<void()>& aposRegistro) {
    if (registros.isEmpty())
        return;
    // One commit for the list instead of one per order: each commit waits for the server's disk.
    const bool transacaoPropria = !database.inTransaction();
    db::Transaction transacao(database);
    for (qsizetype i = 0; i < registros.size(); ++i) {
        try {
            if (transacaoPropria) {
                gravaRegistro(database, registros[i], nomeArquivo);
            } else {
                // In the caller's transaction a refused record is taken back alone: the caller keeps
                // a usable transaction, the records before it and the server's own error.
                db::Savepoint registro(database);
                gravaRegistro(database, registros[i], nomeArquivo);
                registro.release();
            }
        } catch (...) {
            if (aposRegistro)
                aposRegistro();
            if (transacaoPropria)
                regravaAnteriores(database, transacao, registros.first(i), nomeArquivo);
            throw;
        }
        if (aposRegistro)
            aposRegistro();
    }
    transacao.commit();
}
