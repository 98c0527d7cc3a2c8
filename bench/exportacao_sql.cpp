/*
 * Times the PathFind export's SQL for one batch, without the application's own layers around it.
 * mede reads the batch's order keys, builds the full list of statements and parameters, then sends
 * them one after another through executa, which turns named parameters into libpq's positional
 * ones and keeps just the row count. Both public functions go through mede and differ in the four
 * file queries they pass. Order matters inside the transaction: lock, booking, staged keys, file
 * queries, file name, commit.
 */
#include "exportacao_sql.h"

#include "export/pedido_integracao.h"
#include "export/remessa_consultas.h"
#include "platform/database.h"
#include "platform/named_parameters.h"
#include "remessa_consultas_antes.h"

#include <QStringList>
#include <libpq-fe.h>
#include <stdexcept>
#include <vector>

namespace {

[[noreturn]] void falha(const QString& texto) {
    throw std::runtime_error(texto.toStdString());
}

struct Comando {
    QString sql;
    db::Params parametros;
};

// A value as libpq's text: arrays as array literals, null as no value.
QByteArray texto(const QVariant& valor, bool* nulo) {
    *nulo = valor.isNull();
    if (valor.typeId() == QMetaType::QVariantList) {
        QStringList itens;
        for (const QVariant& item : valor.toList()) {
            // The unquoted NULL is the array's null element, while a quoted one would be text.
            // Backslashes are doubled before quotes are escaped, since the other order would
            // double the backslashes just added. A list of 12.0, null and a"b becomes
            // {12,NULL,"a\"b"}.
            if (item.isNull())
                itens << QStringLiteral("NULL");
            else if (item.typeId() == QMetaType::Double)
                itens << QString::number(item.toDouble(), 'g', 17);
            else
                itens << u'"' +
                             item.toString()
                                 .replace(u'\\', QStringLiteral("\\\\"))
                                 .replace(u'"', QStringLiteral("\\\"")) +
                             u'"';
        }
        return (u'{' + itens.join(u',') + u'}').toUtf8();
    }
    // Seventeen significant digits let a double survive the trip through text unchanged.
    if (valor.typeId() == QMetaType::Double)
        return QByteArray::number(valor.toDouble(), 'g', 17);
    return valor.toString().toUtf8();
}

// Returns the rows read.
int executa(PGconn* conexao, const Comando& comando) {
    const db::NamedSql traduzida = db::translateNamedParameters(comando.sql);
    // textos owns the bytes that valores points into, so it has to live until PQexecParams
    // returns. A null value travels as a null pointer, which libpq sends as SQL NULL; an empty
    // string stays an empty string.
    std::vector<QByteArray> textos;
    std::vector<const char*> valores;
    textos.reserve(size_t(traduzida.names.size()));
    for (const QString& nome : traduzida.names) {
        bool nulo = false;
        textos.push_back(texto(comando.parametros.value(nome), &nulo));
        valores.push_back(nulo ? nullptr : textos.back().constData());
    }
    const QByteArray sql = traduzida.sql.toUtf8();
    PGresult* resultado = PQexecParams(conexao, sql.constData(), int(valores.size()), nullptr, valores.data(),
                                       nullptr, nullptr, 0);
    // Status and row count are read before PQclear frees the result; the error text below comes
    // from the connection, which outlives it.
    const ExecStatusType estado = PQresultStatus(resultado);
    const int linhas = PQntuples(resultado);
    PQclear(resultado);
    if (estado != PGRES_TUPLES_OK && estado != PGRES_COMMAND_OK)
        falha(QString::fromUtf8(PQerrorMessage(conexao)) + QStringLiteral("\n") + comando.sql);
    return linhas;
}

// The booking's statements, as the export sends them (the booking itself is the same before and
// after the file queries were reshaped).
const QString bloqueio = QStringLiteral(R"(
SELECT P.SEQUENCIAL_PEDIDO
  FROM NORAX_VEN.PEDIDO P
 WHERE P.SEQUENCIAL_PEDIDO = ANY(CAST(:PEDIDOS AS NUMERIC[]))
   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND EXISTS (SELECT 1 FROM NORAX_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)
 ORDER BY P.SEQUENCIAL_PEDIDO
   FOR UPDATE OF P)");
const QString estado = QStringLiteral(R"(
SELECT ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO
  FROM NORAX_VEN.PEDIDO_INTEGRACAO
 WHERE SEQUENCIAL_PEDIDO = ANY(CAST(:PEDIDOS AS NUMERIC[]))
 ORDER BY ID_PEDIDO_INTEGRACAO)");

ResultadoMedicao mede(const ContextoMedicao& contexto, const QList<ConsultaRemessa>& arquivos) {
    db::Database database;
    abreSessao(database, contexto);
    PGconn* conexao = database.handle();
    // The batch as the pending list holds it after "select all".
    const db::Result lote = database.query(QStringLiteral(
        "SELECT p.sequencial_pedido, p.situacao\n"
        "  FROM bench.lote l JOIN norax_ven.pedido p ON p.sequencial_pedido = l.sequencial_pedido\n"
        " ORDER BY l.posicao"));
    // Three parallel lists: entry l of each describes the same order. The batch keys are
    // numeric(10), so a double holds them exactly.
    QVariantList pedidos, situacoes, enviados;
    for (int l = 0; l < lote.rowCount(); ++l) {
        pedidos << lote.value(l, 0).toDouble();
        situacoes << lote.value(l, 1);
        enviados << QStringLiteral("E");
    }
    const double empresa = contexto.empresa;
    const db::Params todos{{QStringLiteral("PEDIDOS"), pedidos}, {QStringLiteral("CODIGO_EMPRESA"), empresa}};
    // The booking goes in with a null file name, which the UPDATE near the end fills for the same
    // orders.
    QList<Comando> comandos{
        {QStringLiteral("BEGIN"), {}},
        {bloqueio, todos},
        {estado, todos},
        {sqlGravaLotePedidoIntegracao(),
         {{QStringLiteral("SEQUENCIA"), QStringLiteral("NORAX_VEN.SQ_PEDIDO_INTEGRACAO")},
          {QStringLiteral("PEDIDOS"), pedidos},
          {QStringLiteral("SITUACOES_PEDIDO"), situacoes},
          {QStringLiteral("SITUACOES_INTEGRACAO"), enviados},
          {QStringLiteral("NOME_ARQUIVO"), QVariant()}}},
        {QStringLiteral("DELETE FROM NORAX.CLAUSULA_IN WHERE CHAVE = 1"), {}},
        {QStringLiteral("INSERT INTO NORAX.CLAUSULA_IN ( CHAVE , NUMERO )\n"
                        "SELECT 1 , N.NUMERO\n"
                        "  FROM unnest(CAST(:NUMEROS AS numeric[])) WITH ORDINALITY AS N(NUMERO, POSICAO)\n"
                        " ORDER BY N.POSICAO"),
         {{QStringLiteral("NUMEROS"), pedidos}}},
    };
    for (const ConsultaRemessa& consulta : arquivos) {
        db::Params parametros = consulta.parametros;
        parametros.set(QStringLiteral("CODIGO_EMPRESA"), empresa);
        comandos.append({consulta.sql, parametros});
    }
    comandos.append({QStringLiteral("UPDATE NORAX_VEN.PEDIDO_INTEGRACAO SET NOME_ARQUIVO = :NOME_ARQUIVO "
                                    "WHERE SEQUENCIAL_PEDIDO = ANY(CAST(:PEDIDOS AS NUMERIC[]))"),
                     {{QStringLiteral("NOME_ARQUIVO"), QStringLiteral("REMESSA_PEDIDO.txt")},
                      {QStringLiteral("PEDIDOS"), pedidos}}});
    comandos.append({QStringLiteral("COMMIT"), {}});

    // The clock starts once the list is built, so building it is not measured; the parameter
    // translation inside executa is.
    const Cronometro cronometro;
    int reservados = 0;
    for (const Comando& comando : comandos) {
        const int linhas = executa(conexao, comando);
        // The lock statement is recognised by its text; its row count is the number of orders
        // locked.
        if (comando.sql == bloqueio)
            reservados = linhas;
    }
    const ResultadoMedicao resultado = cronometro.fim(comandos.size());
    // Checked after the clock stops. An order of another company or without items is not locked,
    // and a short count would mean timing a smaller job than the one to be compared.
    if (reservados != contexto.esperado)
        falha(QStringLiteral("%1 pedidos bloqueados; esperados %2").arg(reservados).arg(contexto.esperado));
    return resultado;
}

} // namespace

ResultadoMedicao medeExportacaoPathfindSql(const ContextoMedicao& contexto) {
    return mede(contexto,
                {qryRemessaCliente(), qryRemessaProduto(), qryRemessaPedido(), qryRemessaItensPedidos()});
}

ResultadoMedicao medeExportacaoPathfindSqlAntes(const ContextoMedicao& contexto) {
    return mede(contexto, {antes::qryRemessaCliente(), antes::qryRemessaProduto(), antes::qryRemessaPedido(),
                           antes::qryRemessaItensPedidos()});
}
