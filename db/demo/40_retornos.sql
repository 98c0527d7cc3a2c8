-- Two Roadnet returns already imported for company 2, so the "Roteirizados"
-- tab has something to show: the first can be undone; the second cannot,
-- because the loading of one of its loads has started.

-- The texts below are UTF-8 whatever the database's encoding.
SET client_encoding = 'UTF8';

\set hoje 'date_trunc(''day'', localtimestamp(0))::timestamp(0)'

INSERT INTO norax_ven.pedido
    (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, sequencial_local_entrega,
     codigo_representante, sequencial_categoria_pedido, data_emissao, data_entrega,
     fechado, situacao, situacao_sintegra, observacao)
VALUES
    (20021, 2, 20021, 1004, NULL, 1, 1, :hoje - interval '8 days', :hoje - interval '6 days', 1, 'L', 'H', NULL),
    (20022, 2, 20022, 1005, 2,    2, 1, :hoje - interval '8 days', :hoje - interval '6 days', 1, 'L', 'H', 'Descarga pela doca 3'),
    (20023, 2, 20023, 1010, 3,    3, 1, :hoje - interval '7 days', :hoje - interval '6 days', 1, 'L', 'H', NULL),
    (20024, 2, 20024, 1001, NULL, 4, 1, :hoje - interval '7 days', :hoje - interval '5 days', 1, 'L', 'H', NULL),
    (20025, 2, 20025, 1003, NULL, 1, 1, :hoje - interval '4 days', :hoje - interval '2 days', 1, 'L', 'H', NULL),
    (20026, 2, 20026, 1002, 4,    2, 1, :hoje - interval '4 days', :hoje - interval '2 days', 1, 'L', 'H', NULL);

INSERT INTO norax_ven.item_pedido
    (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
     quantidade, valor_unitario, expedido)
SELECT v.item, v.pedido, v.produto,
       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 'P' ELSE 'U' END,
       v.quantidade, pr.preco_venda, 0
  FROM (VALUES (200211, 20021, 2, 24.5), (200212, 20021, 4, 6),
               (200221, 20022, 3, 10),   (200222, 20022, 1, 12.5),
               (200231, 20023, 5, 4),
               (200241, 20024, 10, 17.5), (200242, 20024, 7, 20),
               (200251, 20025, 4, 8),    (200252, 20025, 11, 10),
               (200261, 20026, 3, 5)) AS v (item, pedido, produto, quantidade)
  JOIN norax_ven.produto pr ON pr.sequencial_produto = v.produto;

UPDATE norax_ven.pedido p
   SET valor = (SELECT round(sum(i.quantidade * i.valor_unitario), 2)
                  FROM norax_ven.item_pedido i
                 WHERE i.sequencial_pedido = p.sequencial_pedido)
 WHERE p.sequencial_pedido BETWEEN 20021 AND 20026;

-- They went out in a Roadnet order file before being routed.
INSERT INTO norax_ven.pedido_integracao (sequencial_pedido, situacao_pedido, situacao_integracao, nome_arquivo)
SELECT p.sequencial_pedido, 'L', 'E',
       pa.caminho_gravacao_arquivo_exp || '/Pedido-' || to_char(p.data_emissao, 'DD-MM-YYYY') || '.txt'
  FROM norax_ven.pedido p
  JOIN norax_ven.parametros pa ON pa.codigo_empresa = p.codigo_empresa
 WHERE p.sequencial_pedido BETWEEN 20021 AND 20026;

-- Stops of each return as the routing program wrote them:
-- plate; distance; stop; date; order; route.
CREATE TEMPORARY TABLE demo_parada (retorno char(1), rota int, placa text, distancia numeric,
                                    parada int, pedido numeric, veiculo numeric);
INSERT INTO demo_parada VALUES
    ('A', 1, 'GHI 9012', 84.6, 1, 20021, 5),
    ('A', 1, 'GHI 9012', 84.6, 2, 20022, 5),
    ('A', 1, 'GHI 9012', 84.6, 3, 20023, 5),
    ('A', 2, 'QWE5678', 31.2, 1, 20024, 2),
    ('B', 1, 'HJK-5F67', 52.9, 1, 20025, 9),
    ('B', 1, 'HJK-5F67', 52.9, 2, 20026, 9);

SELECT nextval('norax_ven.sq_retorno_roteirizador') AS retorno_a \gset
SELECT nextval('norax_ven.sq_retorno_roteirizador') AS retorno_b \gset

CREATE TEMPORARY TABLE demo_retorno AS
SELECT 'A'::char(1) AS retorno, :retorno_a::numeric AS id, :hoje - interval '3 days' + interval '10 hours 15 minutes' AS quando
UNION ALL
SELECT 'B', :retorno_b, :hoje - interval '1 day' + interval '16 hours 40 minutes';

INSERT INTO norax_ven.retorno_roteirizador
    (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo, situacao, arquivo)
SELECT r.id, 2, r.quando,
       'retorno_roadnet_' || to_char(r.quando, 'YYYYMMDD_HH24MI') || '.txt',
       'F',
       convert_to(string_agg(concat_ws(';', s.placa, s.distancia, s.parada,
                                       to_char(r.quando, 'YYYY-MM-DD'), s.pedido, s.rota),
                             E'\r\n' ORDER BY s.rota, s.parada) || E'\r\n',
                  'LATIN1')
  FROM demo_retorno r
  JOIN demo_parada s ON s.retorno = r.retorno
 GROUP BY r.id, r.quando;

-- One load per route, with the values an import gives a new load.
CREATE TEMPORARY TABLE demo_carga AS
SELECT s.retorno, s.rota, min(s.placa) AS placa, min(s.distancia) AS distancia,
       min(s.veiculo) AS veiculo, nextval('norax_ven.sq_romaneio') AS romaneio
  FROM demo_parada s
 GROUP BY s.retorno, s.rota
 ORDER BY s.retorno, s.rota;

INSERT INTO norax_ven.romaneio
    (sequencial_romaneio, codigo_empresa, exportacao, tipo_transporte, expedido, liberado,
     valor_frete, local_expedicao, possui_romaneio_transbordo, codigo_modalidade_frete, frete,
     data, data_saida, km_final, km_inicial, vale, sobra, em_expedicao, impresso_faturamento,
     impresso_estoque, nao_possui_bo, nao_possui_cheque, pagar_descarga, pagar_entrega,
     despesa_adicional_frete, expedicao_palm, usuario_visto, codigo_veiculo, valor_pedagio)
SELECT c.romaneio, 2, 0, 'PR', 0, 1, 0, 'L', 0, pa.frete_padrao, 'E',
       r.quando, r.quando, c.distancia, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       'LOGISTICA', c.veiculo, 0
  FROM demo_carga c
  JOIN demo_retorno r ON r.retorno = c.retorno
  JOIN norax_ven.parametros pa ON pa.codigo_empresa = 2;

INSERT INTO norax_ven.retorno_roteirizador_pedido
    (id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento, sequencial_pedido)
SELECT r.id, 2, s.placa, s.parada, s.pedido
  FROM demo_parada s
  JOIN demo_retorno r ON r.retorno = s.retorno
 ORDER BY r.id, s.rota, s.parada;

UPDATE norax_ven.pedido p
   SET sequencial_romaneio       = c.romaneio,
       ordem_carregamento        = s.parada,
       ordem_entrega             = s.parada,
       usuario_inclusao_romaneio = 'LOGISTICA',
       data_inclusao_romaneio    = r.quando
  FROM demo_parada s
  JOIN demo_carga c ON c.retorno = s.retorno AND c.rota = s.rota
  JOIN demo_retorno r ON r.retorno = s.retorno
 WHERE p.sequencial_pedido = s.pedido;

-- Lots already picked for an item of the second return: its loading started.
INSERT INTO norax_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido) VALUES (1, 200251);
