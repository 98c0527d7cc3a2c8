/*
 * Runs the query behind the monitoring window's load, with vehicle and driver repeated on each
 * order's row, so a caller needing only those can read row 0. The inner joins make a load without
 * orders, or with a vehicle missing from equipamento, come back empty. The left joins keep the
 * rows when the driver is not found and leave the driver's columns null.
 */
#include "monitoring/dados_romaneio.h"

// A wheel type not listed gives null. LPAD turns order 123 into 000000000000123, fifteen
// characters.
db::Result Q_Romaneio(db::Database& database, double codigoEmpresa, double sequencialRomaneio) {
    // The wheel type becomes Trafegus's vehicle type: 1 Carreta, 2 Cavalo, 3 Truck, 5 Utilitário de
    // Carga, 6 Utilitário de Passeio, 7 Toco.
    return database.query(QStringLiteral(R"(
SELECT COALESCE(r.id_viagem_trafegus, 0) AS id_viagem_trafegus,
       COALESCE(p.rota_monitoramento_id, '0') AS rota_monitoramento_id,
       LPAD(p.sequencial_pedido::text, 15, '0') AS sequencial_pedido,
       COALESCE(r.status_monitoramento, 0) AS status_monitoramento,
       r.sequencial_romaneio,
       CASE WHEN p.rota_monitoramento_id IS NULL THEN 1 ELSE 0 END AS rota_monitoramento_pendente,
       r.codigo_veiculo,
       r.codigo_motorista,
       REPLACE(e.numero_placa, ' ', '') AS placa_veiculo,
       CASE e.tipo_rodado WHEN '00' THEN 1 WHEN '03' THEN 2 WHEN '01' THEN 3
                          WHEN '04' THEN 5 WHEN '05' THEN 6 WHEN '02' THEN 7 END AS tipo_rodado,
       en.cpf_cnpj AS cpf_cnpj_motorista,
       f.nome,
       f.id_entidade AS id_entidade_motorista,
       f.id_motorista_trafegus,
       r.polyline_roteirizador
  FROM norax_ven.romaneio r
  JOIN norax_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio
  JOIN norax_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo
  LEFT JOIN norax_rh.funcionario f ON f.codigo_funcionario = r.codigo_motorista
  LEFT JOIN norax_ven.entidade en ON en.id_entidade = f.id_entidade
 WHERE r.codigo_empresa = :codigo_empresa
   AND r.sequencial_romaneio = :sequencial_romaneio
 ORDER BY p.sequencial_pedido)"),
                          {{QStringLiteral("codigo_empresa"), codigoEmpresa},
                           {QStringLiteral("sequencial_romaneio"), sequencialRomaneio}});
}
