#include "export/remessa_consultas.h"

namespace {

// Value, units, weight and CCO weight of one order item I of product PR (PR may be missing).
// The divisor of the units of a product sold by weight can be zero when its weights were never
// registered; such an item counts as one unit instead of failing the whole export. As in Oracle, a
// shipped item without a boarding mode is not "<> 'B'": its figures are those of an item not shipped.
QString valoresItem(bool unidadesPorModoEmbarque) {
    const QString expedido = unidadesPorModoEmbarque
                                 ? QStringLiteral("I.EXPEDIDO = 1 AND NULLIF(I.MODO_EMBARQUE, '') <> 'B'")
                                 : QStringLiteral("I.EXPEDIDO = 1");
    return QStringLiteral(R"(
 CROSS JOIN LATERAL (
       SELECT COALESCE(
                CASE WHEN I.EXPEDIDO = 1 THEN
                       CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U'
                             AND COALESCE(NULLIF(PR.CODIGO_UNIDADE_PESO, ''), PR.CODIGO_UNIDADE_MEDIDA) = 'KG'
                            THEN CASE WHEN COALESCE(I.QUANTIDADE_PESO, 0) <> 0 THEN I.QUANTIDADE_PESO
                                      ELSE I.QUANTIDADE * PR.PESO_LIQUIDO END * I.VALOR_UNITARIO
                            WHEN I.TIPO_UNIDADE_MEDIDA = 'U'
                            THEN CASE WHEN COALESCE(I.QUANTIDADE_EXPEDIDO, 0) <> 0 THEN I.QUANTIDADE_EXPEDIDO
                                      ELSE I.QUANTIDADE END * I.VALOR_UNITARIO
                            ELSE CASE WHEN COALESCE(I.QUANTIDADE_PESO, 0) <> 0 THEN I.QUANTIDADE_PESO
                                      ELSE I.QUANTIDADE END * I.VALOR_UNITARIO
                       END
                     ELSE
                       CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U'
                             AND COALESCE(NULLIF(PR.CODIGO_UNIDADE_PESO, ''), PR.CODIGO_UNIDADE_MEDIDA) = 'KG'
                            THEN I.QUANTIDADE * PR.PESO_LIQUIDO * I.VALOR_UNITARIO
                            WHEN I.TIPO_UNIDADE_MEDIDA = 'U'
                            THEN I.QUANTIDADE * I.VALOR_UNITARIO
                            ELSE COALESCE(I.QUANTIDADE, 0) * I.VALOR_UNITARIO
                       END
                END, 0) AS VALOR,
              CASE WHEN %1 THEN
                     CASE WHEN COALESCE(I.QUANTIDADE_EXPEDIDO, 0) <> 0 THEN I.QUANTIDADE_EXPEDIDO
                          ELSE I.QUANTIDADE END
                   WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN COALESCE(I.QUANTIDADE, 1)
                   WHEN I.QUANTIDADE / NULLIF(COALESCE(I.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0), 0) >= 1
                   THEN I.QUANTIDADE / NULLIF(COALESCE(I.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0), 0)
                   ELSE 1
              END AS UNIDADES,
              PESO.PESO,
              CASE WHEN PR.TIPO_CLASSIFICACAO = 'CCO' THEN PESO.PESO ELSE 0 END AS PESO_CCO
         FROM (SELECT CASE WHEN I.EXPEDIDO = 1 AND NULLIF(I.MODO_EMBARQUE, '') <> 'B' THEN
                             CASE WHEN COALESCE(I.QUANTIDADE_PESO, 0) <> 0 THEN I.QUANTIDADE_PESO
                                  ELSE I.QUANTIDADE END
                           WHEN I.TIPO_UNIDADE_MEDIDA = 'U'
                           THEN I.QUANTIDADE * COALESCE(I.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0)
                           ELSE COALESCE(I.QUANTIDADE, 0)
                      END AS PESO) PESO
       ) V)")
        .arg(expedido);
}

// The list read once into an array: the orders are then found through their key, where an IN
// would have the server merge the list with every order of the table.
const QString listaPedidos =
    QStringLiteral("ANY (ARRAY(SELECT NUMERO FROM NORAX.CLAUSULA_IN WHERE CHAVE = 1))");

const QString pedidosSelecionados = QStringLiteral(R"(
   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND P.SEQUENCIAL_PEDIDO = )") + listaPedidos;

} // namespace

ConsultaRemessa qryRemessaCliente() {
    // The address is the order's delivery place when it has one, else the client's own.
    return {QStringLiteral(R"(
SELECT X.*
  FROM (SELECT C.CODIGO_CLIENTE,
               SUBSTR(TRANSLATE(C.RAZAO_SOCIAL, 'ÇÃÕ', 'CAO'), 1, 30) AS RAZAO_SOCIAL,
               CASE WHEN LENGTH(E.RUA) + LENGTH(',' || E.NUMERO) > 50
                    THEN LEFT(E.RUA, GREATEST(LENGTH(LEFT(E.RUA, 49)) - LENGTH(E.NUMERO), 0)) || ',' || E.NUMERO
                    ELSE COALESCE(E.RUA, '') || ',' || E.NUMERO
               END AS ENDERECO,
               SUBSTR(A.CIDADE, 1, 30) AS MUNICIPIO,
               SUBSTR(A.BAIRRO, 1, 30) AS BAIRRO,
               A.UF AS ESTADO,
               NORAX.SO_NUMERO(A.CEP) AS CEP,
               SUBSTR(T.CODIGO, 1, 5) AS CANAL,
               CASE WHEN C.SITUACAO = 'A' THEN '0' ELSE '1' END AS SITUACAO,
               SUBSTR(A.LATITUDE::text, 1, 10) AS LATITUDE,
               SUBSTR(A.LONGITUDE::text, 1, 10) AS LONGITUDE,
               '0000' AS HORA_INICIAL,
               '0000' AS HORA_FINAL,
               SUBSTR(REPLACE(REPLACE(REPLACE(C.CGC, '.', ''), '/', ''), '-', ''), 1, 14) AS CNPJ
          FROM NORAX_VEN.PEDIDO P
          JOIN NORAX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)
          LEFT JOIN NORAX_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA
          LEFT JOIN NORAX_FIN.TIPO_CADASTRO T ON T.ID_TIPO_CADASTRO = C.ID_TIPO_CADASTRO
         CROSS JOIN LATERAL (
               SELECT CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.ENDERECO ELSE L.ENDERECO END AS ENDERECO,
                      CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.NUMERO ELSE L.NUMERO END AS NUMERO,
                      CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.BAIRRO ELSE L.BAIRRO END AS BAIRRO,
                      CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CIDADE ELSE L.CIDADE END AS CIDADE,
                      CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.UF ELSE L.UF END AS UF,
                      CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CEP ELSE L.CEP END AS CEP,
                      CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.LATITUDE ELSE L.LATITUDE END AS LATITUDE,
                      CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.LONGITUDE ELSE L.LONGITUDE END AS LONGITUDE
               ) A
         -- A missing number counts as empty, so a long street without one keeps its first 49 characters.
         CROSS JOIN LATERAL (
               SELECT TRIM(TRANSLATE(A.ENDERECO, 'ÇÃÕ', 'CAO')) AS RUA,
                      COALESCE(TRIM(A.NUMERO), '') AS NUMERO
               ) E
         WHERE UPPER(NULLIF(A.UF, '')) <> 'EX')") +
                pedidosSelecionados + QStringLiteral(R"(
         GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14) X
 ORDER BY X.RAZAO_SOCIAL, X.CODIGO_CLIENTE, X.ENDERECO)"),
            {}};
}

ConsultaRemessa qryRemessaProduto() {
    // Grouped with the item's quantities and price: a product is listed once per such item line.
    // Lines of one product in an order can differ only in their value: ordered by it too, they keep
    // their order and their numbers from one plan to the next.
    return {QStringLiteral(R"(
SELECT X.*,
       ROW_NUMBER() OVER (ORDER BY X.SEQUENCIAL_PEDIDO, X.DESCRICAO, X.CODIGO_PRODUTO, X.VALOR_TOTAL) AS SEQ
  FROM (SELECT P.SEQUENCIAL_PEDIDO,
               PR.CODIGO_PRODUTO,
               PR.SEQUENCIAL_LINHA,
               SUBSTR(PR.DESCRICAO, 1, 30) AS DESCRICAO,
               TO_CHAR(PR.QUANTIDADE_CAIXA, 'FM9999999999999.00') AS QUANTIDADE_CAIXA,
               TO_CHAR(PR.PESO_BRUTO, 'FM9999999999999.00') AS PESO_BRUTO,
               TO_CHAR(PR.PESO_LIQUIDO, 'FM9999999999999.00') AS PESO_LIQUIDO,
               CASE WHEN PR.SITUACAO = 0 THEN 'A' ELSE 'I' END AS SITUACAO,
               ROUND(V.VALOR, 2) AS VALOR_TOTAL
          FROM NORAX_VEN.PEDIDO P
          JOIN NORAX_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
          JOIN NORAX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)") +
                valoresItem(false) + QStringLiteral(R"(
         WHERE PR.SITUACAO = 0)") +
                pedidosSelecionados + QStringLiteral(R"(
         GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9,
                  I.QUANTIDADE, I.QUANTIDADE_EXPEDIDO, I.QUANTIDADE_PESO, I.VALOR_UNITARIO) X
 ORDER BY X.SEQUENCIAL_PEDIDO, X.DESCRICAO, X.CODIGO_PRODUTO, X.VALOR_TOTAL)"),
            {}};
}

ConsultaRemessa qryRemessaPedido() {
    // The items are summed by order before the order's own fields are joined: the grouping then
    // keys on one number instead of every field the file shows.
    return {QStringLiteral(R"(
SELECT COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE) AS CODIGO_CLIENTE,
       'O' AS TIPO_ENTREGA,
       TO_CHAR(COALESCE(P.DATA_ENTREGA, P.DATA_EMISSAO), 'YYYY') AS ANO,
       TO_CHAR(COALESCE(P.DATA_ENTREGA, P.DATA_EMISSAO), 'MM') AS MES,
       TO_CHAR(COALESCE(P.DATA_ENTREGA, P.DATA_EMISSAO), 'DD') AS DIA,
       P.SEQUENCIAL_PEDIDO,
       P.NUMERO_PEDIDO,
       P.CODIGO_REPRESENTANTE,
       TRANSLATE(R.RAZAO_SOCIAL, 'ÇÃÕ', 'CAO') AS NOME_REPRESENTANTE,
       TO_CHAR(T.VALOR, 'FM9999999999999.00') AS VALOR_TOTAL,
       TO_CHAR(T.UNIDADES, 'FM9999999999999.00') AS TOTAL_QTDE,
       TO_CHAR(T.PESO, 'FM9999999999999.000') AS TOTAL_PESO,
       T.PESO_CCO
  FROM (SELECT I.SEQUENCIAL_PEDIDO,
               COALESCE(SUM(V.VALOR), 0) AS VALOR,
               SUM(V.UNIDADES) AS UNIDADES,
               SUM(V.PESO) AS PESO,
               SUM(V.PESO_CCO) AS PESO_CCO
          FROM NORAX_VEN.ITEM_PEDIDO I
          LEFT JOIN NORAX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)") +
                valoresItem(false) + QStringLiteral(R"(
         WHERE I.SEQUENCIAL_PEDIDO = )") +
                listaPedidos + QStringLiteral(R"(
         GROUP BY I.SEQUENCIAL_PEDIDO) T
  JOIN NORAX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = T.SEQUENCIAL_PEDIDO
  LEFT JOIN NORAX_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
 ORDER BY 1, P.NUMERO_PEDIDO, P.SEQUENCIAL_PEDIDO)"),
            {}};
}

namespace {

// The item columns of the order writers; `filtro` picks the orders, `ordem` leads the ordering.
QString itensPedido(const QString& filtro, const QString& ordem) {
    return QStringLiteral(R"(
SELECT I.SEQUENCIAL_PEDIDO,
       PR.CODIGO_PRODUTO,
       TO_CHAR(ROUND(V.UNIDADES), 'FM9999999999999.00') AS QUANTIDADE_CAIXA,
       TO_CHAR(V.PESO, 'FM9999999999999.000') AS PESO_BRUTO,
       TO_CHAR(ROUND(V.VALOR, 2), 'FM9999999999999.00') AS VALOR_TOTAL,
       0 AS VOLUME,
       V.PESO_CCO,
       ROW_NUMBER() OVER (PARTITION BY I.SEQUENCIAL_PEDIDO
                          ORDER BY PR.CODIGO_PRODUTO, I.SEQUENCIAL_ITEM_PEDIDO) AS SEQ
  FROM NORAX_VEN.PEDIDO P
  JOIN NORAX_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
  LEFT JOIN NORAX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)") +
           valoresItem(true) + QStringLiteral("\n WHERE TRUE") + filtro + QStringLiteral("\n ORDER BY ") +
           ordem + QStringLiteral("PR.CODIGO_PRODUTO, I.SEQUENCIAL_ITEM_PEDIDO");
}

} // namespace

ConsultaRemessa qryRemessaItensPedido() {
    return {itensPedido(QStringLiteral("\n   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                                       "\n   AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
                        QString()),
            {}};
}

ConsultaRemessa qryRemessaItensPedidos() {
    return {itensPedido(pedidosSelecionados, QStringLiteral("I.SEQUENCIAL_PEDIDO, ")), {}};
}

ConsultaRemessa qryRemessaVeiculo() {
    // The capacities carry two implied decimals: 1500 is written 150000.
    return {QStringLiteral(R"(
SELECT REPLACE(E.NUMERO_PLACA, ' ', '') AS NUMERO_PLACA,
       E.CODIGO_EQUIPAMENTO AS CODIGO,
       CASE WHEN E.ATIVO_INATIVO = 'A' THEN '000' ELSE '001' END AS SITUACAO,
       REPLACE(TO_CHAR(E.CAPACIDADE_CARGA, 'FM9999999999999.00'), '.', '') AS CAPACIDADE_CARGA,
       REPLACE(TO_CHAR(E.CAPACIDADE_M3, 'FM9999999999999.00'), '.', '') AS CAPACIDADE_M3
  FROM NORAX_FRO.EQUIPAMENTO E
 WHERE E.CODIGO_EQUIPAMENTO IN (SELECT NUMERO FROM NORAX.CLAUSULA_IN WHERE CHAVE = 2)
   AND E.ATIVO_INATIVO = 'A'
 ORDER BY 1, 2)"),
            {}};
}
