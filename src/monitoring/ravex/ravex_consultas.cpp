/*
 * Reads the rows that the Ravex calls are built from: order, client, boxes and weight, items,
 * fleet type and vehicle. Except for boxes and weight, the rows also carry the Ravex ids stored so
 * far, so a query run before an id was written has to be run again to show it. The functions keep
 * no state, and a key that matches nothing gives no rows. Quoted aliases keep their capitals.
 */
#include "monitoring/ravex/ravex_consultas.h"

namespace ravex {

// The client is an inner join, so an order whose client is not found returns no row, while a
// missing client type or delivery place only leaves nulls. NULLIF turns an empty uf into null: a
// place with uf '' gets identificaUF 'cliente', and both Ravex ids come from the client. Longitude
// and latitude fall back separately, from place to client to 0.
db::Result Q_Pedido(db::Database& database, double codigoEmpresa, double sequencialPedido) {
    // The address, state and city are the delivery place's when it has a state, else the client's;
    // identificaUF tells the state and city lookups where to keep the ids they find.
    return database.query(QStringLiteral(R"(
SELECT p.sequencial_pedido,
       p.data_entrega,
       p.data_emissao,
       p.valor,
       p.observacao,
       c.codigo_cliente,
       c.cgc,
       c.inscricao_estadual,
       c.razao_social,
       SUBSTR(norax.so_numero(norax_ven.pkg_entidade_telefone_entidade(c.id_entidade)), 1, 20) AS telefone,
       c.e_mail,
       c.contato,
       CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN CONCAT(le.endereco, ', ', le.numero)
            ELSE CONCAT(c.endereco, ', ', c.numero) END AS endereco,
       COALESCE(CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.bairro ELSE c.bairro END, ' ') AS bairro,
       SUBSTR(norax.so_numero(CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.cep ELSE c.cep END), 1, 10)
           AS cep,
       COALESCE(le.longitude, c.longitude, 0) AS longitude,
       COALESCE(le.latitude, c.latitude, 0) AS latitude,
       CASE WHEN NULLIF(le.uf, '') IS NOT NULL THEN le.uf ELSE c.uf END AS uf,
       CASE WHEN NULLIF(le.uf, '') IS NOT NULL THEN le.cidade ELSE c.cidade END AS cidade,
       CASE WHEN NULLIF(le.uf, '') IS NOT NULL THEN 'localEntrega' ELSE 'cliente' END AS "identificaUF",
       CASE WHEN NULLIF(le.uf, '') IS NOT NULL THEN le.id_cidade_ravex ELSE c.id_cidade_ravex END AS "id_cidade_Ravex",
       CASE WHEN NULLIF(le.uf, '') IS NOT NULL THEN le.id_uf_ravex ELSE c.id_uf_ravex END AS id_uf_ravex,
       le.sequencial_local_entrega,
       tc.id_integracao_ravex AS "grupoReferenciaId",
       c.id_integracao_ravex AS "pontoReferenciaId",
       p.id_integracao_ravex AS ped_integracao_ravex
  FROM norax_ven.pedido p
  JOIN norax_fin.cliente c ON c.codigo_cliente = COALESCE(p.codigo_cliente_remessa, p.codigo_cliente)
  LEFT JOIN norax_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente
  LEFT JOIN norax_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega
 WHERE p.codigo_empresa = :codigo_empresa
   AND p.sequencial_pedido = :sequencial_pedido)"),
                          {{QStringLiteral("codigo_empresa"), codigoEmpresa},
                           {QStringLiteral("sequencial_pedido"), sequencialPedido}});
}

// The code arrives as a double and is bound as a whole number, 1250.0 as 1250. A client without a
// type still gives its row, with null type columns; an unknown code gives none.
db::Result Q_ValidaClienteRavex(db::Database& database, double codigoCliente) {
    return database.query(QStringLiteral(R"(
SELECT c.codigo_cliente,
       c.sequencial_tipo_cliente,
       c.id_integracao_ravex AS cliente_integracao_ravex,
       tc.id_integracao_ravex AS tipo_cliente_integracao_ravex,
       tc.descricao AS descricao_tipo_cliente
  FROM norax_fin.cliente c
  LEFT JOIN norax_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente
 WHERE c.codigo_cliente = :codigo_cliente)"),
                          {{QStringLiteral("codigo_cliente"), qlonglong(codigoCliente)}});
}

// Boxes and weight are worked out per item in the LATERAL part, then summed per product. An
// unshipped item sold by weight is divided by its average weight, or else the product's net
// weight: 100 at 25 gives 4 boxes, while 10 at 25 gives 0.4, which GREATEST lifts to 1. NULLIF
// keeps a zero weight from dividing by zero. For unit 'U', 4 units are 4 boxes and weigh 4 x 25 =
// 100. Shipped items (expedido = 1) prefer the weight in quantidade_peso.
db::Result Q_Peso(db::Database& database, double codigoEmpresa, double sequencialPedido) {
    // A product sold by weight whose weights were never registered counts as one box.
    return database.query(QStringLiteral(R"(
SELECT pr.codigo_produto,
       REPLACE(TO_CHAR(ROUND(SUM(v.caixas)), 'FM9999999999999D00'), ',', '.') AS quantidade_caixa,
       REPLACE(TO_CHAR(SUM(v.peso), 'FM9999999999999D00'), ',', '.') AS peso_bruto,
       0 AS volume
  FROM norax_ven.pedido p
  JOIN norax_ven.item_pedido i ON i.sequencial_pedido = p.sequencial_pedido
  LEFT JOIN norax_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
 CROSS JOIN LATERAL (
       SELECT CASE WHEN i.expedido = 1 AND NULLIF(i.modo_embarque, '') <> 'B'
                   THEN COALESCE(i.quantidade_expedido, i.quantidade)
                   WHEN i.tipo_unidade_medida = 'U' THEN COALESCE(i.quantidade, 1)
                   ELSE GREATEST(COALESCE(i.quantidade
                                          / NULLIF(COALESCE(i.peso_medio_estoque, pr.peso_liquido), 0), 1), 1)
              END AS caixas,
              CASE WHEN i.expedido = 1 THEN COALESCE(i.quantidade_peso, i.quantidade)
                   WHEN i.tipo_unidade_medida = 'U'
                   THEN i.quantidade * COALESCE(i.peso_medio_estoque, pr.peso_liquido)
                   ELSE i.quantidade
              END AS peso) v
 WHERE p.codigo_empresa = :codigo_empresa
   AND p.sequencial_pedido = :sequencial_pedido
 GROUP BY pr.codigo_produto
 ORDER BY pr.codigo_produto)"),
                          {{QStringLiteral("codigo_empresa"), codigoEmpresa},
                           {QStringLiteral("sequencial_pedido"), sequencialPedido}});
}

// The window count repeats the number of rows returned: 3 on each line of a three-item order. An
// item without a product is dropped by the inner join and not counted. The sort by item key keeps
// row positions stable for callers that hold an index.
db::Result Q_ItemPedido(db::Database& database, double codigoEmpresa, double sequencialPedido) {
    return database.query(QStringLiteral(R"(
SELECT i.quantidade,
       i.valor_unitario,
       i.sequencial_item_pedido,
       i.id_integracao_ravex AS item_integracao_ravex,
       p.id_integracao_ravex AS ped_integracao_ravex,
       pr.id_integracao_ravex AS prod_integracao_ravex,
       pr.codigo_produto,
       pr.sequencial_produto,
       pr.descricao,
       pr.unidade_medida_indea,
       pr.peso_bruto,
       pr.peso_liquido,
       pr.preco_venda,
       COUNT(*) OVER () AS total_registro
  FROM norax_ven.pedido p
  JOIN norax_ven.item_pedido i ON i.sequencial_pedido = p.sequencial_pedido
  JOIN norax_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
 WHERE p.codigo_empresa = :codigo_empresa
   AND p.sequencial_pedido = :sequencial_pedido
 ORDER BY i.sequencial_item_pedido)"),
                          {{QStringLiteral("codigo_empresa"), codigoEmpresa},
                           {QStringLiteral("sequencial_pedido"), sequencialPedido}});
}

// The tare is the largest among vehicles of the type: with 7000 and 8200 on record, 8200 is
// returned. A vehicle without a fleet type gives no row; one without an owner gives null owner
// columns.
db::Result Q_TipoVeiculo(db::Database& database, double codigoEquipamento) {
    return database.query(QStringLiteral(R"(
SELECT pp.cnpj_cpf,
       pp.id_integracao_ravex AS transportadorid,
       tf.id_integracao_ravex AS "tipoVeiculoId",
       e.numero_patrimonio AS frota,
       e.numero_placa,
       tf.capacidade_m3 AS peso,
       tf.capacidade_kg AS cubagem,
       (SELECT MAX(t.tara_kg) FROM norax_fro.v_equipamento t WHERE t.codigo_tipo = e.codigo_tipo) AS tara,
       e.codigo_tipo,
       pp.descricao AS nome,
       pp.codigo_proprietario,
       tf.id_integracao_ravex
  FROM norax_fro.v_equipamento e
  JOIN norax_fro.tipo_frota tf ON tf.codigo_tipo = e.codigo_tipo
  LEFT JOIN norax_fro.proprietario pp ON pp.codigo_proprietario = e.codigo_proprietario
 WHERE e.codigo_equipamento = :codigo_equipamento)"),
                          {{QStringLiteral("codigo_equipamento"), codigoEquipamento}});
}

// The tare is this vehicle's own, unlike in Q_TipoVeiculo. tipo_rodado becomes 2 for '02' and '05'
// and 3 otherwise, null included, because a null IN test falls to ELSE. equipamentoId is null
// while no Ravex id is stored.
db::Result Q_Veiculo(db::Database& database, double codigoEquipamento) {
    return database.query(QStringLiteral(R"(
SELECT pp.id_integracao_ravex AS transportadorid,
       tf.id_integracao_ravex AS "tipoVeiculoId",
       e.numero_patrimonio AS frota,
       e.numero_placa AS placa,
       tf.capacidade_m3 AS peso,
       tf.capacidade_kg AS cubagem,
       e.tara_kg AS tara,
       CASE WHEN e.tipo_rodado IN ('02', '05') THEN 2 ELSE 3 END AS tipo_rodado,
       pp.id_integracao_ravex,
       pp.codigo_proprietario,
       NULLIF(pp.cnpj_cpf, '') AS "CNPJ_CPF",
       e.codigo_equipamento,
       e.id_integracao_ravex AS "equipamentoId"
  FROM norax_fro.v_equipamento e
  JOIN norax_fro.tipo_frota tf ON tf.codigo_tipo = e.codigo_tipo
  LEFT JOIN norax_fro.proprietario pp ON pp.codigo_proprietario = e.codigo_proprietario
 WHERE e.codigo_equipamento = :codigo_equipamento)"),
                          {{QStringLiteral("codigo_equipamento"), codigoEquipamento}});
}

} // namespace ravex
