/*
 * Reads the rows behind the Trafegus registrations and the trip document, one stateless function
 * per query, with values bound by name. Two SQL texts, the delivery places and the transport
 * documents, serve several functions, which run them as they stand, wrap them or append an ending.
 * The results chain by key: codigo_cliente from the delivery places is what
 * Q_ConhecimentosTrafegus filters on, and its id_cte selects the invoices in
 * Q_NFeConhecimentosTrafegus.
 */
#include "monitoring/trafegus/trafegus_consultas.h"

namespace trafegus {

namespace {

// The names must match the :codigo_empresa and :sequencial_romaneio written in the SQL. Returned
// by value, so a caller can add its own parameter.
db::Params carga(double codigoEmpresa, double romaneio) {
    return {{QStringLiteral("codigo_empresa"), codigoEmpresa},
            {QStringLiteral("sequencial_romaneio"), romaneio}};
}

// The delivery places of the load's orders: the order's delivery place when it has one, else its
// client (the remittance client when set). Texts as Trafegus takes them: no "Ç", "Ã", "Õ", cut to
// its field sizes, the street shortened so that street, comma and number fit in 50.
const char* const locais = R"(
WITH lugar AS (
SELECT p.sequencial_pedido, p.ordem_carregamento,
       cl.codigo_cliente, cl.nome_fantazia, cl.cgc,
       TRIM(TRANSLATE(CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.endereco ELSE cl.endereco END,
                      'ÇÃÕ', 'CAO')) AS rua,
       CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.numero ELSE cl.numero END AS numero,
       CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.bairro ELSE cl.bairro END AS bairro,
       CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.cidade ELSE cl.cidade END AS cidade,
       CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.uf ELSE cl.uf END AS uf,
       CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.cep ELSE cl.cep END AS cep,
       CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.latitude ELSE cl.latitude END AS latitude,
       CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.longitude ELSE cl.longitude END AS longitude
  FROM norax_ven.pedido p
  JOIN norax_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio
  JOIN norax_fin.cliente cl ON cl.codigo_cliente = COALESCE(p.codigo_cliente_remessa, p.codigo_cliente)
  LEFT JOIN norax_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega
 WHERE p.sequencial_romaneio = :sequencial_romaneio
   AND (:codigo_empresa = 0 OR r.codigo_empresa = :codigo_empresa)
)
SELECT DISTINCT ON (l.ordem_carregamento, l.codigo_cliente)
       l.codigo_cliente,
       SUBSTR(TRANSLATE(l.nome_fantazia, 'ÇÃÕ', 'CAO'), 1, 30) AS nome_fantasia,
       l.nome_fantazia,
       CASE WHEN LENGTH(l.rua || ',' || COALESCE(l.numero, '')) > 50
            THEN SUBSTR(l.rua, 1, GREATEST(50 - LENGTH(',' || COALESCE(l.numero, '')), 0))
            ELSE l.rua END || ',' || COALESCE(l.numero, '') AS endereco,
       l.numero,
       SUBSTR(l.cidade, 1, 30) AS municipio,
       SUBSTR(l.bairro, 1, 30) AS bairro,
       l.uf AS estado,
       NULLIF(REGEXP_REPLACE(l.cep, '[^0-9]', '', 'g'), '') AS cep,
       SUBSTR(l.latitude::text, 1, 10) AS latitude,
       SUBSTR(l.longitude::text, 1, 10) AS longitude,
       NULLIF(SUBSTR(TRANSLATE(l.cgc, './-', ''), 1, 14), '') AS cnpj,
       ci.codigo_municipio_ibge
  FROM lugar l
  LEFT JOIN norax_fin.cidade ci ON UPPER(ci.descricao) = UPPER(l.cidade) AND ci.uf = l.uf
 WHERE COALESCE(l.uf, ' ') <> 'EX'
 ORDER BY l.ordem_carregamento, l.codigo_cliente, l.sequencial_pedido)";

// The authorised transport documents of the load's invoices.
const char* const conhecimentos = R"(
SELECT c.numero_documento, c.valor_prestacao_servico_total, c.id_cte,
       MIN(p.ordem_carregamento) AS ordem_carregamento
  FROM norax_fis.cte c
  JOIN norax_fis.cte_viagem cv ON cv.id_cte = c.id_cte
  JOIN norax_fis.cte_viagem_pedido cvp ON cvp.id_cte_viagem = cv.id_cte_viagem
  JOIN norax_mat.nota_saida n ON n.sequencial_nota_saida = cvp.sequencial_nota_saida
  JOIN norax_ven.pedido p ON p.sequencial_pedido = n.sequencial_pedido
 WHERE c.situacao = 'A'
   AND p.sequencial_romaneio = :sequencial_romaneio
   AND (:codigo_empresa = 0 OR c.codigo_empresa = :codigo_empresa))";

} // namespace

// Left joins throughout, so the load's row comes back with nulls where carrier, driver, assistants
// or vehicle are missing. possui_entregador looks at the codes on the load, not at the joined
// employees: with codigo_entregador null and codigo_entregador2 = 8 it is 1, even if employee 8
// has no row.
db::Result Q_BuscaAjudanteRomaneio(db::Database& database, double codigoEmpresa, double romaneio) {
    return database.query(QStringLiteral(R"(
SELECT t.razao_social,
       m.nome AS motorista_nome,
       a.id_entidade AS id_entidade_entregador, ea.cpf_cnpj AS cpf_cnpj_entregador, a.nome AS entregador_nome,
       a2.id_entidade AS id_entidade_entregador2, ea2.cpf_cnpj AS cpf_cnpj_entregador2,
       a2.nome AS entregador_nome2,
       SUBSTR(de.descricao, 1, 100) AS veiculo_descricao,
       CASE WHEN r.codigo_entregador IS NULL AND r.codigo_entregador2 IS NULL THEN 0 ELSE 1 END
           AS possui_entregador
  FROM norax_ven.romaneio r
  LEFT JOIN norax_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora
  LEFT JOIN norax_rh.funcionario m ON m.codigo_funcionario = r.codigo_motorista
  LEFT JOIN norax_rh.funcionario a ON a.codigo_funcionario = r.codigo_entregador
  LEFT JOIN norax_ven.entidade ea ON ea.id_entidade = a.id_entidade
  LEFT JOIN norax_rh.funcionario a2 ON a2.codigo_funcionario = r.codigo_entregador2
  LEFT JOIN norax_ven.entidade ea2 ON ea2.id_entidade = a2.id_entidade
  LEFT JOIN norax_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo
  LEFT JOIN norax_fro.descricao_equipamento de ON de.id_descricao_equipamento = e.id_descricao_equipamento
 WHERE r.codigo_empresa = :codigo_empresa
   AND r.sequencial_romaneio = :sequencial_romaneio)"),
                          carga(codigoEmpresa, romaneio));
}

// One row per load, summed over its invoices. The inner joins give no row for a load without
// invoices, nor does one come when situacao is 'C' or null, since null <> 'C' is not true. A
// single interstate invoice makes the whole trip '2': SP to SP together with SP to MG gives '2',
// SP to SP alone '1'. A null invoice value counts as 0.
db::Result Q_InserirViagemTrafegus(db::Database& database, double codigoEmpresa, double romaneio) {
    // Oracle's comparison: an invoice without either state is no interstate one.
    return database.query(QStringLiteral(R"(
SELECT r.sequencial_romaneio AS viag_codigo_externo,
       CASE WHEN BOOL_OR(n.uf_dest <> n.uf) THEN '2' ELSE '1' END AS viag_ttra_codigo,
       pa.codigo_pgr_padrao AS viag_pgpg_codigo,
       t.cgc AS documento_transportador,
       t.razao_social,
       t.id_entidade,
       ROUND(SUM(COALESCE(n.valor_total, 0)), 2)::float8 AS viag_valor_carga
  FROM norax_ven.romaneio r
  JOIN norax_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio
  JOIN norax_mat.nota_saida n ON n.sequencial_pedido = p.sequencial_pedido
  LEFT JOIN norax_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora
  LEFT JOIN norax_ven.parametros pa ON pa.codigo_empresa = r.codigo_empresa
 WHERE r.sequencial_romaneio = :sequencial_romaneio
   AND (:codigo_empresa = 0 OR r.codigo_empresa = :codigo_empresa)
   AND r.situacao <> 'C'
 GROUP BY r.sequencial_romaneio, pa.codigo_pgr_padrao, t.cgc, t.razao_social, t.id_entidade)"),
                          carga(codigoEmpresa, romaneio));
}

// The inner join gives no row, rather than a null plate, when the load has no vehicle.
db::Result Q_VeiculoTrafegus(db::Database& database, double codigoEmpresa, double romaneio) {
    return database.query(QStringLiteral(R"(
SELECT e.numero_placa AS placa, e.uf_placa
  FROM norax_ven.romaneio r
  JOIN norax_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo
 WHERE r.sequencial_romaneio = :sequencial_romaneio
   AND (:codigo_empresa = 0 OR r.codigo_empresa = :codigo_empresa))"),
                          carga(codigoEmpresa, romaneio));
}

// The employee record is required but the entidade is optional: a driver not linked to one comes
// back with the name and a null cpf_moto.
db::Result Q_MotoristaTrafegus(db::Database& database, double codigoEmpresa, double romaneio) {
    return database.query(QStringLiteral(R"(
SELECT f.nome AS motorista_nome, en.cpf_cnpj AS cpf_moto
  FROM norax_ven.romaneio r
  JOIN norax_rh.funcionario f ON f.codigo_funcionario = r.codigo_motorista
  LEFT JOIN norax_ven.entidade en ON en.id_entidade = f.id_entidade
 WHERE r.sequencial_romaneio = :sequencial_romaneio
   AND (:codigo_empresa = 0 OR r.codigo_empresa = :codigo_empresa))"),
                          carga(codigoEmpresa, romaneio));
}

// The address comes from the company's own record, the coordinates from a client with the same
// cgc. Without such a client the row still comes, with null coordinates; with clients 12 and 40
// the ordering and the limit pick 12.
db::Result Q_OrigemEmpresaTrafegus(db::Database& database, double codigoEmpresa) {
    return database.query(QStringLiteral(R"(
SELECT e.nome_fantasia, e.endereco, e.cep, e.numero, e.bairro, e.cidade, e.uf,
       c.latitude AS refe_latitude, c.longitude AS refe_longitude, c.codigo_cliente
  FROM norax_fis.empresa e
  LEFT JOIN norax_fin.cliente c ON c.cgc = e.cgc
 WHERE e.codigo_empresa = :codigo_empresa
 ORDER BY c.codigo_cliente
 LIMIT 1)"),
                          {{QStringLiteral("codigo_empresa"), codigoEmpresa}});
}

// DISTINCT ON keeps one row per loading position and client, that of the lowest sequencial_pedido:
// orders 10 and 11 of one client at position 1 give only the place of order 10. The address is cut
// on the street side so the number survives: with number 123 the suffix takes 4 characters, and a
// 60-character street keeps 46.
db::Result Q_LocalEntregaTrafegus(db::Database& database, double codigoEmpresa, double romaneio) {
    return database.query(QString::fromUtf8(locais), carga(codigoEmpresa, romaneio));
}

// The shared text stops inside its WHERE clause, so the ending must start with AND and supply the
// GROUP BY that its MIN needs. Grouping also folds the invoice join: a document covering three
// invoices comes back once. The client is chosen by the same COALESCE as in the delivery places,
// so the keys agree.
db::Result Q_ConhecimentosTrafegus(db::Database& database, double codigoEmpresa, double romaneio,
                                   double codigoCliente) {
    db::Params params = carga(codigoEmpresa, romaneio);
    params.set(QStringLiteral("codigo_cliente"), codigoCliente);
    return database.query(QString::fromUtf8(conhecimentos) + QStringLiteral(R"(
   AND COALESCE(p.codigo_cliente_remessa, p.codigo_cliente) = :codigo_cliente
 GROUP BY c.numero_documento, c.valor_prestacao_servico_total, c.id_cte
 ORDER BY c.numero_documento, c.id_cte)"),
                          params);
}

// The document alone does not decide: the test on sequencial_romaneio drops those of its invoices
// whose orders belong to another load.
db::Result Q_NFeConhecimentosTrafegus(db::Database& database, double codigoEmpresa, double romaneio,
                                      double idCte) {
    db::Params params = carga(codigoEmpresa, romaneio);
    params.set(QStringLiteral("id_cte"), idCte);
    return database.query(QStringLiteral(R"(
SELECT n.numero_documento AS vnfi_numero, n.sequencial_pedido AS vnfi_pedido, n.valor_total AS vnfi_valor
  FROM norax_fis.cte_viagem cv
  JOIN norax_fis.cte_viagem_pedido cvp ON cvp.id_cte_viagem = cv.id_cte_viagem
  JOIN norax_mat.nota_saida n ON n.sequencial_nota_saida = cvp.sequencial_nota_saida
  JOIN norax_ven.pedido p ON p.sequencial_pedido = n.sequencial_pedido
 WHERE cv.id_cte = :id_cte
   AND p.sequencial_romaneio = :sequencial_romaneio
   AND (:codigo_empresa = 0 OR n.codigo_empresa = :codigo_empresa)
 ORDER BY n.numero_documento, n.sequencial_nota_saida)"),
                          params);
}

// Takes the first row of the inner ordering: lowest ordem_carregamento, then lowest client code.
// The outer query has no ordering of its own, so changing the shared ORDER BY changes which client
// is chosen here.
db::Result Q_ClienteUltimaEntregaTrafegus(db::Database& database, double codigoEmpresa, double romaneio) {
    return database.query(
        QStringLiteral("SELECT * FROM (%1) AS locais LIMIT 1").arg(QString::fromUtf8(locais)),
        carga(codigoEmpresa, romaneio));
}

// Covers the whole load, without a client filter. With document 500 at position 2 and 501 at
// position 1, 501 is returned; the document number only decides between equal positions.
db::Result Q_ConhecimentoUltimaEntregaTrafegus(db::Database& database, double codigoEmpresa,
                                               double romaneio) {
    return database.query(QString::fromUtf8(conhecimentos) + QStringLiteral(R"(
 GROUP BY c.numero_documento, c.valor_prestacao_servico_total, c.id_cte
 ORDER BY MIN(p.ordem_carregamento), c.numero_documento
 LIMIT 1)"),
                          carga(codigoEmpresa, romaneio));
}

} // namespace trafegus
