/*
 * Writes the rows a route import leaves in the database: the return record, its stored file, the
 * loads and the rows linking orders to the return. Each writing function builds one SQL statement
 * and runs it on the connection it is given, without opening or ending a transaction, so the
 * caller decides what commits together. The return record has to be there before its file can be
 * stored. The last function runs no SQL: it compares what an update returned with the orders that
 * were sent.
 */
#include "import/registros_retorno.h"

#include <unordered_set>

namespace {

// Bound as text and cast to REGCLASS in the statement, so the name is looked up when the INSERT
// runs, its unquoted capitals folded to lower case.
const QString SequenciaRetornoPedido = QStringLiteral("NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO");

} // namespace

// The id is a parameter and is not drawn here, so the same number can key the link rows and the
// later file update.
void insereRetornoRoteirizador(db::Database& database, double idRetorno, double codigoEmpresa,
                               const QDateTime& dataImportacao, const QString& nomeArquivo) {
    database.execute(
        QStringLiteral(
            "INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR\n"
            "  (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO, NOME_ARQUIVO, SITUACAO)\n"
            "VALUES\n"
            "  (:ID_RETORNO_ROTEIRIZADOR, :CODIGO_EMPRESA, :DATA_IMPORTACAO, :NOME_ARQUIVO, 'F')"),
        {{QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), idRetorno},
         {QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa},
         {QStringLiteral("DATA_IMPORTACAO"), dataImportacao},
         {QStringLiteral("NOME_ARQUIVO"), nomeArquivo}});
}

// Finds the record by id, so the record must have been inserted before; an unknown id would match
// no row.
void gravaArquivoRetorno(db::Database& database, double idRetorno, const QByteArray& conteudo) {
    database.execute(
        QStringLiteral("UPDATE NORAX_VEN.RETORNO_ROTEIRIZADOR\n"
                       "   SET ARQUIVO = :ARQUIVO\n"
                       " WHERE ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO_ROTEIRIZADOR"),
        {{QStringLiteral("ARQUIVO"), conteudo}, {QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), idRetorno}});
}

// Builds the column list and the value list as two parallel texts, the fixed part first and the
// optional columns after it. A value belongs to a column by position alone.
void insereRomaneio(db::Database& database, const RomaneioImportado& romaneio) {
    // These 27 names pair with the 27 entries of `valores`; a column added, removed or moved here
    // needs the same change there. LIBERADO, for example, is sixth and takes the sixth value, 1.
    QString colunas = QStringLiteral(
        "SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPORTACAO, TIPO_TRANSPORTE, EXPEDIDO, LIBERADO,\n"
        "   VALOR_FRETE, LOCAL_EXPEDICAO, POSSUI_ROMANEIO_TRANSBORDO, CODIGO_MODALIDADE_FRETE,\n"
        "   DATA, DATA_SAIDA, KM_FINAL, KM_INICIAL, VALE, SOBRA, EM_EXPEDICAO, IMPRESSO_FATURAMENTO,\n"
        "   IMPRESSO_ESTOQUE, NAO_POSSUI_BO, NAO_POSSUI_CHEQUE, PAGAR_DESCARGA, PAGAR_ENTREGA,\n"
        "   DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, USUARIO_VISTO, CODIGO_VEICULO");
    // statement_timestamp() does not change within a statement, so DATA and DATA_SAIDA get the
    // same moment, cut to whole seconds.
    QString valores = QStringLiteral(
        ":SEQUENCIAL_ROMANEIO, :CODIGO_EMPRESA, 0, :TIPO_TRANSPORTE, 0, 1,\n"
        "   0, 'L', 0, :CODIGO_MODALIDADE_FRETE,\n"
        "   date_trunc('second', statement_timestamp())::timestamp,\n"
        "   date_trunc('second', statement_timestamp())::timestamp, :KM_FINAL, 0, 0, 0, 0, 0,\n"
        "   0, 0, 0, 0, 0,\n"
        "   0, 0, :USUARIO_VISTO, :CODIGO_VEICULO");
    db::Params params{{QStringLiteral("SEQUENCIAL_ROMANEIO"), romaneio.sequencialRomaneio},
                      {QStringLiteral("CODIGO_EMPRESA"), romaneio.codigoEmpresa},
                      {QStringLiteral("TIPO_TRANSPORTE"), romaneio.tipoTransporte},
                      {QStringLiteral("CODIGO_MODALIDADE_FRETE"), romaneio.codigoModalidadeFrete},
                      {QStringLiteral("KM_FINAL"), romaneio.kmFinal},
                      {QStringLiteral("USUARIO_VISTO"), romaneio.usuarioVisto},
                      {QStringLiteral("CODIGO_VEICULO"), romaneio.codigoVeiculo}};
    // Adds the column, its placeholder and its parameter under one name, which keeps the three in
    // step. The name becomes part of the SQL text, so it must be a fixed column name; the value is
    // bound.
    auto opcional = [&](const QString& coluna, const QVariant& valor) {
        colunas += QStringLiteral(", ") + coluna;
        valores += QStringLiteral(", :") + coluna;
        params.set(coluna, valor);
    };
    if (!romaneio.frete.isNull())
        opcional(QStringLiteral("FRETE"), romaneio.frete);
    // The test is whether a value was set, not what it is: a toll of 0 is written as 0.
    if (romaneio.valorPedagio)
        opcional(QStringLiteral("VALOR_PEDAGIO"), *romaneio.valorPedagio);
    if (romaneio.placaVeiculo)
        opcional(QStringLiteral("PLACA_VEICULO"), *romaneio.placaVeiculo);
    if (romaneio.sequencialTransportadora)
        opcional(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), *romaneio.sequencialTransportadora);
    database.execute(QStringLiteral("INSERT INTO NORAX_VEN.ROMANEIO\n  (") + colunas +
                         QStringLiteral(")\nVALUES\n  (") + valores + u')',
                     params);
}

// The lists must have the same length, because unnest fills the shorter ones with NULL: three
// plates with two orders would give a third row without an order.
void insereRetornoPedidos(db::Database& database, double idRetorno, double codigoEmpresa,
                          const QVariantList& placas, const QVariantList& ordensCarregamento,
                          const QVariantList& pedidos, const QVariantList& codigosRotaVisilog) {
    if (pedidos.isEmpty())
        return;
    db::Params params{{QStringLiteral("SEQUENCIA"), SequenciaRetornoPedido},
                      {QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), idRetorno},
                      {QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa},
                      {QStringLiteral("PLACAS"), placas},
                      {QStringLiteral("ORDENS"), ordensCarregamento},
                      {QStringLiteral("PEDIDOS"), pedidos}};
    QString coluna, valor, lista, nome;
    // The optional route codes touch four places of the statement: the insert list, the select
    // list, the unnest arguments and the alias list. The four fragments are filled together or all
    // stay empty.
    if (!codigosRotaVisilog.isEmpty()) {
        coluna = QStringLiteral(", CODIGO_ROTA_VISILOG");
        valor = QStringLiteral(", L.ROTA");
        lista = QStringLiteral(", CAST(:ROTAS AS NUMERIC[])");
        nome = QStringLiteral(", ROTA");
        params.set(QStringLiteral("ROTAS"), codigosRotaVisilog);
    }
    // WITH ORDINALITY numbers the elements from 1, and the inner query sorts by that number before
    // the outer one calls nextval. For orders 70 and 71, the id of 70 is therefore drawn first.
    database.execute(
        QStringLiteral("INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR_PEDIDO\n"
                       "  (ID_RETORNO_ROTEIRIZADOR_PEDIDO, ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA,\n"
                       "   ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO") +
            coluna +
            QStringLiteral(")\n"
                           "SELECT nextval(CAST(:SEQUENCIA AS REGCLASS)), :ID_RETORNO_ROTEIRIZADOR, "
                           ":CODIGO_EMPRESA, L.PLACA,\n"
                           "       L.ORDEM, L.PEDIDO") +
            valor +
            QStringLiteral("\n  FROM (SELECT U.*\n"
                           "          FROM unnest(CAST(:PLACAS AS VARCHAR[]), CAST(:ORDENS AS NUMERIC[]), "
                           "CAST(:PEDIDOS AS NUMERIC[])") +
            lista + QStringLiteral(")\n               WITH ORDINALITY AS U(PLACA, ORDEM, PEDIDO") + nome +
            QStringLiteral(", POSICAO)\n         ORDER BY U.POSICAO) L"),
        params);
}

// Returns indexes and not order numbers, so the caller can look up the same position in its
// parallel lists. With orders 10, 11, 12 sent and 10 and 12 returned, the answer is {1}.
QList<int> pedidosNaoAtualizados(const db::Result& atualizados, const QVariantList& pedidos) {
    QList<int> faltam;
    // Equal counts are taken to mean that every order was reached, which holds while `pedidos` has
    // no duplicates and the update returns one row per order.
    if (atualizados.rowCount() == pedidos.size())
        return faltam;
    // Order numbers are compared as doubles, which is exact for whole numbers up to 2^53.
    std::unordered_set<double> vinculados;
    for (int linha = 0; linha < atualizados.rowCount(); ++linha)
        vinculados.insert(atualizados.value(linha, 0).toDouble());
    for (int i = 0; i < pedidos.size(); ++i)
        if (vinculados.count(pedidos[i].toDouble()) == 0)
            faltam.append(i);
    return faltam;
}
