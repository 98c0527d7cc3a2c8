#include "export/pedido_integracao.h"

#include "export/remessa_arquivo.h"
#include "host/database_helpers.h"
#include "host/text_helpers.h"
#include "platform/database_error.h"

#include <optional>
#include <stdexcept>
#include <unordered_set>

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

// The whole list in one statement: a sequence value drawn for every record in its order, the orders
// already booked updated, the others inserted with their value. Only for a list of valid, distinct
// order numbers; false when the server refused it, with nothing of it kept, so that the record by
// record path can find the culprit and report it as before.
bool gravaLote(db::Database& database, const QList<PedidoIntegracao>& registros, const QVariantList& pedidos,
               const QString& nomeArquivo) {
    QVariantList situacoesPedido, situacoesIntegracao;
    for (const PedidoIntegracao& registro : registros) {
        situacoesPedido.append(textoOuNulo(registro.situacaoPedido));
        situacoesIntegracao.append(textoOuNulo(registro.situacaoIntegracao));
    }
    const QString& sql = sqlGravaLotePedidoIntegracao();
    const db::Params parametros{
        {QStringLiteral("SEQUENCIA"), QStringLiteral("NORAX_VEN.SQ_PEDIDO_INTEGRACAO")},
        {QStringLiteral("PEDIDOS"), pedidos},
        {QStringLiteral("SITUACOES_PEDIDO"), situacoesPedido},
        {QStringLiteral("SITUACOES_INTEGRACAO"), situacoesIntegracao},
        {QStringLiteral("NOME_ARQUIVO"), textoOuNulo(nomeArquivo)}};
    try {
        if (!database.inTransaction()) {
            db::Transaction transacao(database);
            database.execute(sql, parametros);
            transacao.commit();
        } else {
            db::Savepoint lote(database);
            database.execute(sql, parametros);
            lote.release();
        }
        return true;
    } catch (const db::DatabaseError&) {
        return false;
    }
}

// The order numbers of a list that can go in one statement: every one a number and none twice (a
// repeated order is updated by its second record, which only the record by record path does).
std::optional<QVariantList> pedidosDoLote(const QList<PedidoIntegracao>& registros) {
    QVariantList pedidos;
    std::unordered_set<double> vistos;
    for (const PedidoIntegracao& registro : registros) {
        bool numero = false;
        const double pedido = registro.numeroPedido.trimmed().toDouble(&numero);
        if (!numero || vistos.count(pedido) > 0)
            return std::nullopt;
        vistos.insert(pedido);
        pedidos.append(pedido);
    }
    return pedidos;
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

QList<int> linhasMarcadas(const ListaPedidos& lista) {
    QList<int> linhas;
    for (const int linha : lista.ordemExibicao) {
        if (lista.linhas.value(linha, QStringLiteral("SELECIONADO")).toDouble() == 1)
            linhas << linha;
    }
    return linhas;
}

QList<PedidoIntegracao> pedidosDasLinhas(const ListaPedidos& lista, const QList<int>& linhas) {
    QList<PedidoIntegracao> registros;
    for (const int linha : linhas) {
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
    if (const std::optional<QVariantList> pedidos = pedidosDoLote(registros);
        pedidos && gravaLote(database, registros, *pedidos, nomeArquivo)) {
        if (aposRegistro)
            for (qsizetype i = 0; i < registros.size(); ++i)
                aposRegistro();
        return;
    }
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

const QString& sqlGravaLotePedidoIntegracao() {
    static const QString sql = QStringLiteral(R"(
WITH REGISTROS AS (
    SELECT nextval(CAST(:SEQUENCIA AS REGCLASS)) AS ID_PEDIDO_INTEGRACAO, R.SEQUENCIAL_PEDIDO,
           R.SITUACAO_PEDIDO, R.SITUACAO_INTEGRACAO
      FROM (SELECT U.*
              FROM unnest(CAST(:PEDIDOS AS NUMERIC[]), CAST(:SITUACOES_PEDIDO AS VARCHAR[]),
                          CAST(:SITUACOES_INTEGRACAO AS VARCHAR[]))
                   WITH ORDINALITY AS U(SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, POSICAO)
             ORDER BY U.POSICAO) R),
ATUALIZADOS AS (
    UPDATE NORAX_VEN.PEDIDO_INTEGRACAO PI
       SET SITUACAO_PEDIDO = R.SITUACAO_PEDIDO,
           SITUACAO_INTEGRACAO = R.SITUACAO_INTEGRACAO,
           NOME_ARQUIVO = :NOME_ARQUIVO
      FROM REGISTROS R
     WHERE PI.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO
    RETURNING PI.SEQUENCIAL_PEDIDO)
INSERT INTO NORAX_VEN.PEDIDO_INTEGRACAO
       (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO)
SELECT R.ID_PEDIDO_INTEGRACAO, R.SEQUENCIAL_PEDIDO, R.SITUACAO_PEDIDO, R.SITUACAO_INTEGRACAO,
       CAST(:NOME_ARQUIVO AS VARCHAR)
  FROM REGISTROS R
 WHERE NOT EXISTS (SELECT 1 FROM ATUALIZADOS A WHERE A.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO))");
    return sql;
}
