/*
 * Decides whether a client enters a Visilog export and later records the clients that were sent.
 * Both sides meet in NORAX_VEN.CLIENTE_INTEGRACAO: the look-up reads the situation that the
 * recording overwrites. A client recorded as "E" therefore stays out of later exports until its
 * row is set to "P".
 */
#include "export/cliente_integracao.h"

#include "host/database_helpers.h"

namespace {

// The host's database stores an empty text as null; so do we.
QVariant textoOuNulo(const QString& texto) {
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

} // namespace

QString entradaClienteVisilog(db::Database& database, double codigoCliente) {
    // If a client has several rows, the one with the lowest id decides.
    const db::Result Q_VerificaClienteIntegrado =
        database.query(QStringLiteral(R"(
SELECT SITUACAO_INTEGRACAO
  FROM NORAX_VEN.CLIENTE_INTEGRACAO
 WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE
 ORDER BY ID_CLIENTE_INTEGRACAO)"),
                       {{QStringLiteral("CODIGO_CLIENTE"), codigoCliente}});
    if (Q_VerificaClienteIntegrado.isEmpty())
        return QStringLiteral("I");
    if (Q_VerificaClienteIntegrado.value(0, QStringLiteral("SITUACAO_INTEGRACAO")).toString() == u"P")
        return QStringLiteral("A");
    // Any situation other than "P", null included, counts as already sent.
    return {};
}

// Opens no transaction, so a caller that needs the whole list to stand or fall together must
// provide one.
void gravaClienteIntegracao(db::Database& database, const QList<ClienteIntegracao>& registros,
                            const QString& nomeArquivo) {
    for (const ClienteIntegracao& registro : registros) {
        const double id = ProximoSequencial(database, QStringLiteral("NORAX_VEN.SQ_CLIENTE_INTEGRACAO"));
        // Update and insert are one statement: RETURNING yields a row for each one updated, and
        // the insert runs only when there was none. The code is cast to a number, so its text must
        // be numeric.
        database.execute(QStringLiteral(R"(
WITH ATUALIZADO AS (
    UPDATE NORAX_VEN.CLIENTE_INTEGRACAO
       SET SITUACAO_INTEGRACAO = :SITUACAO_INTEGRACAO,
           NOME_ARQUIVO = :NOME_ARQUIVO
     WHERE CODIGO_CLIENTE = CAST(:CODIGO_CLIENTE AS NUMERIC)
    RETURNING 1)
INSERT INTO NORAX_VEN.CLIENTE_INTEGRACAO
       (ID_CLIENTE_INTEGRACAO, CODIGO_CLIENTE, SITUACAO_INTEGRACAO, NOME_ARQUIVO)
SELECT CAST(:ID_CLIENTE_INTEGRACAO AS NUMERIC), CAST(:CODIGO_CLIENTE AS NUMERIC),
       CAST(:SITUACAO_INTEGRACAO AS VARCHAR), CAST(:NOME_ARQUIVO AS VARCHAR)
 WHERE NOT EXISTS (SELECT 1 FROM ATUALIZADO))"),
                         {{QStringLiteral("ID_CLIENTE_INTEGRACAO"), id},
                          {QStringLiteral("CODIGO_CLIENTE"), registro.codigoCliente.trimmed()},
                          {QStringLiteral("SITUACAO_INTEGRACAO"), textoOuNulo(registro.situacaoIntegracao)},
                          {QStringLiteral("NOME_ARQUIVO"), textoOuNulo(nomeArquivo)}});
    }
}
