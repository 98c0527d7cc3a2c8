/*
 * Reads a load's invoiced trip from the database at four levels: the load, its orders as
 * deliveries, the electronic invoices of those orders, and the items of one invoice. Each function
 * runs one SELECT and returns its rows under column aliases that act as the contract with the
 * reader, so renaming an alias changes what the trip members must ask for. The load number and
 * company are bound the same way in all four. Nothing is written and no state is kept here.
 */
#include "monitoring/ravex/ravex_viagem_consultas.h"

namespace ravex {

namespace {

// Binds the two placeholders the four queries share; the names must match those in the SQL,
// without the colon. With company 3 only loads of company 3 pass the filter; with 0 its second
// half, :codigo_empresa = 0, is true for every load.
db::Params carga(double sequencialRomaneio, double codigoEmpresa) {
    return {{QStringLiteral("sequencial_romaneio"), sequencialRomaneio},
            {QStringLiteral("codigo_empresa"), codigoEmpresa}};
}

} // namespace

// The load joins config_norax ON TRUE, so it comes back once per row of that table: a single trip
// row presupposes at most one row there. The vehicle, its owner and the company's parameters are
// LEFT JOINs, so a load without them still gives a row, with null ids.
db::Result Q_ViagemFaturada(db::Database& database, double sequencialRomaneio, double codigoEmpresa) {
    // The totals are correlated subqueries, so several invoices do not multiply the load's row:
    // two invoices of 120 and 80 kg gross give pesobrutototal 200, and a load without invoices
    // gives null, not 0. A departure on 10 March at 08:00 gives an estimated end on 11 March at
    // 08:00. A null or empty situacao becomes null in NULLIF and fails the comparison with 'C', so
    // such a load gives no row either.
    return database.query(QStringLiteral(R"(
SELECT r.sequencial_romaneio AS identificador,
       r.data_saida AS estimativainicio,
       r.data_saida + INTERVAL '1 day' AS estimativafim,
       0 AS temperaturaminima,
       0 AS temperaturamaxima,
       'DIS' AS tipo,
       (SELECT SUM(n.peso_bruto) FROM norax_mat.nota_saida n JOIN norax_ven.pedido p
            ON p.sequencial_pedido = n.sequencial_pedido WHERE p.sequencial_romaneio = r.sequencial_romaneio)
           AS pesobrutototal,
       (SELECT SUM(n.peso_liquido) FROM norax_mat.nota_saida n JOIN norax_ven.pedido p
            ON p.sequencial_pedido = n.sequencial_pedido WHERE p.sequencial_romaneio = r.sequencial_romaneio)
           AS pesoliquidototal,
       (SELECT SUM(n.valor_total) FROM norax_mat.nota_saida n JOIN norax_ven.pedido p
            ON p.sequencial_pedido = n.sequencial_pedido WHERE p.sequencial_romaneio = r.sequencial_romaneio)
           AS valor,
       (SELECT SUM(n.quantidade_volumes) FROM norax_mat.nota_saida n JOIN norax_ven.pedido p
            ON p.sequencial_pedido = n.sequencial_pedido WHERE p.sequencial_romaneio = r.sequencial_romaneio)
           AS quantidadecaixas,
       r.km_final AS kmestimado,
       0 AS possuemordemespecial,
       0 AS divisaoempresarial,
       0 AS origemid,
       0 AS destinoid,
       0 AS tabelafreteid,
       0 AS motoristaid,
       0 AS viagemplanejadaid,
       0 AS projetoid,
       pa.id_embarcador_ravex,
       pa.id_empresa_ravex AS unidadeid,
       pr.id_integracao_ravex AS cooperativaid,
       pr.id_integracao_ravex AS transportadoraid,
       e.id_integracao_ravex AS veiculoid,
       COALESCE(r.id_viagem_monitoramento, 0) AS id_monitoramento
  FROM norax_ven.romaneio r
  JOIN norax_fis.empresa em ON em.codigo_empresa = r.codigo_empresa
  LEFT JOIN norax.config_norax c ON TRUE
  LEFT JOIN norax_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo
  LEFT JOIN norax_fro.proprietario pr ON pr.codigo_proprietario = e.codigo_proprietario
  LEFT JOIN norax_ven.parametros pa ON pa.codigo_empresa = r.codigo_empresa
 WHERE r.sequencial_romaneio = :sequencial_romaneio
   AND (r.codigo_empresa = :codigo_empresa OR :codigo_empresa = 0)
   AND COALESCE(r.transbordo_carga, 0) = 0
   AND NULLIF(r.situacao, '') <> 'C'
   AND NOT EXISTS (SELECT 1
                     FROM norax_ven.pedido p
                     JOIN norax_mat.nota_saida n ON n.sequencial_pedido = p.sequencial_pedido
                     JOIN norax_mat.nota_devolucao d ON d.sequencial_nota_saida = n.sequencial_nota_saida
                    WHERE p.sequencial_romaneio = r.sequencial_romaneio))"),
                          carga(sequencialRomaneio, codigoEmpresa));
}

// The window and the final ORDER BY use the same keys, so row i carries sequencia i + 1; change
// them together. With loading orders 1, 2 and 3, the order loaded third gets sequencia 1. The
// order number breaks ties and keeps the numbering stable between calls.
db::Result Q_Entregas(db::Database& database, double sequencialRomaneio, double codigoEmpresa) {
    // The address falls back column by column: a delivery place without a bairro takes the
    // customer's bairro but keeps its own city. The customer is the shipping one when the order
    // has it, otherwise the buyer. A missing city or state makes the joined 'city/state' text null
    // as a whole.
    return database.query(QStringLiteral(R"(
SELECT ROW_NUMBER() OVER (ORDER BY p.ordem_carregamento DESC, p.sequencial_pedido) AS sequencia,
       1 AS quantidadeestimadanotasfiscais,
       COALESCE(le.latitude, c.latitude) AS latitude,
       COALESCE(le.longitude, c.longitude) AS longitude,
       NULL AS dataestimadainicioentrega,
       NULL AS dataestimadafimentrega,
       (SELECT SUM(n.peso_bruto) FROM norax_mat.nota_saida n WHERE n.sequencial_pedido = p.sequencial_pedido)
           AS peso_bruto,
       (SELECT SUM(n.peso_liquido) FROM norax_mat.nota_saida n WHERE n.sequencial_pedido = p.sequencial_pedido)
           AS peso_liquido,
       0 AS cubagem,
       tc.descricao AS tipocliente,
       COALESCE(le.cidade, c.cidade) || '/' || COALESCE(le.uf, c.uf) AS cidade,
       COALESCE(le.bairro, c.bairro) AS bairro,
       c.id_integracao_ravex AS pontoreferenciaid,
       NULL AS agendamentodatahora,
       p.sequencial_pedido,
       p.id_entrega_monitoramento
  FROM norax_ven.pedido p
  JOIN norax_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio
  LEFT JOIN norax_fin.cliente c ON c.codigo_cliente = COALESCE(p.codigo_cliente_remessa, p.codigo_cliente)
  LEFT JOIN norax_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente
  LEFT JOIN norax_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega
 WHERE p.sequencial_romaneio = :sequencial_romaneio
   AND (r.codigo_empresa = :codigo_empresa OR :codigo_empresa = 0)
   AND NULLIF(r.situacao, '') <> 'C'
 ORDER BY p.ordem_carregamento DESC, p.sequencial_pedido)"),
                          carga(sequencialRomaneio, codigoEmpresa));
}

// The three transport document tables are joined inside the parentheses before the LEFT JOIN
// applies. An invoice whose document is missing or not in situation 'A' therefore stays, with null
// numerocte and dataemissaocte and valorcte 0; as plain inner joins they would drop it.
db::Result Q_NotasFiscais(db::Database& database, double sequencialRomaneio, double codigoEmpresa) {
    // Here numeropedido carries the order's id_entrega_monitoramento, not its sequencial_pedido. A
    // plain column added to the SELECT must also go into the GROUP BY.
    return database.query(QStringLiteral(R"(
SELECT 1 AS sequencia,
       'E' AS tipoocorrencia,
       nf.numero,
       nf.serie,
       SUM(n.peso_bruto) AS pesobruto,
       SUM(n.peso_liquido) AS pesoliquido,
       SUM(n.valor_total) AS valor,
       SUM(n.quantidade_volumes) AS quantidadecaixas,
       MIN(ct.numero_documento) AS numerocte,
       MIN(ct.data_emissao) AS dataemissaocte,
       COALESCE(MIN(ct.valor_total_carga), 0) AS valorcte,
       pa.id_embarcador_ravex AS remetendeid,
       SUM(n.quantidade_volumes) AS quantidadeestimadaitens,
       r.id_viagem_monitoramento,
       n.sequencial_nota_saida,
       p.id_entrega_monitoramento AS numeropedido,
       nf.id_integracao_monitoramento AS id_monitoramento_nota,
       nf.id_nota_fiscal
  FROM norax_nfe.nota_fiscal nf
  JOIN norax_mat.nota_saida n ON n.sequencial_nota_saida = nf.sequencial_nota_saida
  JOIN norax_ven.pedido p ON p.sequencial_pedido = n.sequencial_pedido
  JOIN norax_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio
  LEFT JOIN norax_ven.parametros pa ON pa.codigo_empresa = r.codigo_empresa
  LEFT JOIN (norax_fis.cte_viagem_pedido cvp
             JOIN norax_fis.cte_viagem cv ON cv.id_cte_viagem = cvp.id_cte_viagem
             JOIN norax_fis.cte ct ON ct.id_cte = cv.id_cte AND ct.situacao = 'A')
         ON cvp.sequencial_nota_saida = n.sequencial_nota_saida
 WHERE nf.situacao = 'A'
   AND p.sequencial_romaneio = :sequencial_romaneio
   AND (r.codigo_empresa = :codigo_empresa OR :codigo_empresa = 0)
   AND NULLIF(r.situacao, '') <> 'C'
 GROUP BY nf.id_nota_fiscal, nf.numero, nf.serie, pa.id_embarcador_ravex, r.id_viagem_monitoramento,
          n.sequencial_nota_saida, p.id_entrega_monitoramento, nf.id_integracao_monitoramento
 ORDER BY nf.id_nota_fiscal)"),
                          carga(sequencialRomaneio, codigoEmpresa));
}

// Invoice and load must both match: an invoice id that belongs to another load gives no rows.
db::Result Q_ItensNotasFiscais(db::Database& database, double idNotaFiscal, double sequencialRomaneio,
                               double codigoEmpresa) {
    db::Params params = carga(sequencialRomaneio, codigoEmpresa);
    params.set(QStringLiteral("id_nota_fiscal"), idNotaFiscal);
    // An item sold by 'KG' weighs its quantity, so 12.5 KG gives 12.5; other units multiply by the
    // product's weight, so 10 boxes of 2.4 give 24. Since one invoice is selected, the numbering
    // restarts at 1 for each call.
    return database.query(QStringLiteral(R"(
SELECT ROW_NUMBER() OVER (ORDER BY i.id_nota_fiscal, i.id_item_nota) AS sequencia,
       i.codigo_produto AS referenciaitem,
       pr.descricao AS descricaoitem,
       i.unidade_medida AS unidade,
       i.valor_unitario AS valorunitario,
       i.quantidade_volumes AS quantidade,
       CASE WHEN i.unidade_medida = 'KG' THEN i.quantidade_volumes
            ELSE i.quantidade_volumes * pr.peso_bruto END AS pesobruto,
       CASE WHEN i.unidade_medida = 'KG' THEN i.quantidade_volumes
            ELSE i.quantidade_volumes * pr.peso_bruto END AS pesoliquido,
       ROW_NUMBER() OVER (ORDER BY i.id_nota_fiscal, i.id_item_nota) AS prioridade,
       i.id_item_nota,
       i.id_integracao_monitoramento,
       i.id_nota_fiscal,
       pr.id_integracao_ravex AS produtoid
  FROM norax_nfe.item_nota i
  JOIN norax_nfe.nota_fiscal nf ON nf.id_nota_fiscal = i.id_nota_fiscal
  JOIN norax_mat.nota_saida n ON n.sequencial_nota_saida = nf.sequencial_nota_saida
  JOIN norax_ven.pedido p ON p.sequencial_pedido = n.sequencial_pedido
  JOIN norax_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio
  JOIN norax_ven.produto pr ON pr.codigo_produto = i.codigo_produto
 WHERE i.id_nota_fiscal = :id_nota_fiscal
   AND p.sequencial_romaneio = :sequencial_romaneio
   AND (r.codigo_empresa = :codigo_empresa OR :codigo_empresa = 0)
   AND NULLIF(r.situacao, '') <> 'C'
 ORDER BY i.id_nota_fiscal, i.id_item_nota)"),
                          params);
}

} // namespace ravex
