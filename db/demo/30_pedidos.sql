-- Demo orders, 20 per company (plus 6 already routed for company 2, next
-- file), dated within the last 30 days from today so the console's default
-- period always finds them. Per company, by position k:
--   1..14  closed, released ('L'), never exported: the pending list
--   15,16  same, but the client is blocked at the tax authority: inconsistent
--   17     every item already labelled: not listed
--   18     cancelled
--   19     still open (not closed)
--   20     already exported: the sent list
-- Order number = company * 10000 + k. Dates carry no time of day: the period
-- ends at midnight of its last day.

-- The texts below are UTF-8 whatever the database's encoding.
SET client_encoding = 'UTF8';

CREATE TEMPORARY TABLE demo_pedido AS
WITH base AS (
    SELECT c AS empresa,
           k,
           date_trunc('day', localtimestamp(0))::timestamp(0) AS hoje,
           (ARRAY[[1001, 1002, 1003, 1008, 1009, 1012, 1005],
                  [1004, 1005, 1010, 1001, 1003, 1012, 1002],
                  [1006, 1007, 1011, 1010, 1008, 1004, 1012]])[c][(k - 1) % 7 + 1] AS cliente
      FROM generate_series(1, 3) AS c, generate_series(1, 20) AS k
)
SELECT b.empresa,
       b.k,
       b.empresa * 10000 + b.k AS sequencial_pedido,
       b.cliente,
       b.hoje - make_interval(days => (b.k * 3 + b.empresa * 5) % 28 + 1) AS emissao,
       b.hoje
  FROM base b;

INSERT INTO norax_ven.pedido
    (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, codigo_cliente_remessa,
     sequencial_local_entrega, codigo_representante, sequencial_categoria_pedido,
     data_emissao, data_entrega, data_faturamento, fechado, situacao, situacao_sintegra,
     observacao, hora_inicial, hora_final)
SELECT d.sequencial_pedido,
       d.empresa,
       d.sequencial_pedido,
       d.cliente,
       CASE WHEN d.cliente = 1012 THEN 1013 END,
       CASE WHEN d.cliente = 1005 THEN 1 + d.k % 2
            WHEN d.cliente = 1010 AND d.k % 2 = 0 THEN 3
            WHEN d.cliente = 1002 AND d.k % 3 = 0 THEN 4 END,
       (d.k + d.empresa) % 4 + 1,
       CASE WHEN d.k % 4 = 0 THEN 2 WHEN d.k % 7 = 0 THEN 3 ELSE 1 END,
       d.emissao,
       least(d.emissao + make_interval(days => d.k % 3), d.hoje),
       -- company 3 routes by billing date, so its orders are billed
       CASE WHEN d.empresa = 3 THEN least(d.emissao + interval '1 day', d.hoje) END,
       CASE WHEN d.k = 19 THEN 0 ELSE 1 END,
       CASE WHEN d.k = 18 THEN 'C' ELSE 'L' END,
       CASE WHEN d.k IN (15, 16) THEN 'B' WHEN d.k % 3 = 0 THEN 'H' END,
       CASE d.k % 5
            WHEN 1 THEN 'Entregar pela manhã, portão lateral'
            WHEN 2 THEN 'Cliente exige nota fiscal impressa na entrega'
            WHEN 3 THEN 'Ligar antes: recebimento só até 14h' END,
       CASE WHEN d.k % 4 = 1 THEN 480 END,
       CASE WHEN d.k % 4 = 1 THEN 510 END
  FROM demo_pedido d;

-- Items: 1 to 4 per order, mixing products sold by unit ('U', boxes and
-- bales) and by weight ('P', kilos of cheese and cold cuts).
INSERT INTO norax_ven.item_pedido
    (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
     quantidade, peso_medio_estoque, valor_unitario, expedido, rotulo)
SELECT x.sequencial_pedido * 10 + x.j,
       x.sequencial_pedido,
       x.produto,
       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 'P' ELSE 'U' END,
       CASE WHEN pr.codigo_unidade_medida = 'KG'
            THEN ((x.k * x.j) % 20 + 5) + 0.5
            ELSE (x.k + x.j) % 10 + 1 END,
       -- the stock's average weight is known for some weighed items only
       CASE WHEN pr.codigo_unidade_medida = 'KG' AND x.j % 2 = 0
            THEN round(pr.peso_liquido * 1.02, 4) END,
       pr.preco_venda,
       0,
       CASE WHEN x.k = 17 OR (x.k = 5 AND x.j = 1)
            THEN 'ETQ-' || x.sequencial_pedido || '-' || x.j END
  FROM (SELECT d.sequencial_pedido, d.k, j,
               (d.k + j * 3 + d.empresa) % 11 + 1 AS produto
          FROM demo_pedido d, generate_series(1, 4) AS j
         WHERE j <= 1 + d.k % 4) x
  JOIN norax_ven.produto pr ON pr.sequencial_produto = x.produto;

UPDATE norax_ven.pedido p
   SET valor = (SELECT round(sum(i.quantidade * i.valor_unitario
                                 * CASE WHEN i.tipo_unidade_medida = 'U'
                                             AND pr.codigo_unidade_peso = 'KG'
                                        THEN pr.peso_liquido ELSE 1 END), 2)
                  FROM norax_ven.item_pedido i
                  JOIN norax_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
                 WHERE i.sequencial_pedido = p.sequencial_pedido)
 WHERE p.sequencial_pedido IN (SELECT sequencial_pedido FROM demo_pedido);

-- Orders already exported, in the file name their layout writes.
INSERT INTO norax_ven.pedido_integracao
    (sequencial_pedido, situacao_pedido, situacao_integracao, nome_arquivo)
SELECT d.sequencial_pedido,
       'L',
       'E',
       CASE d.empresa
            WHEN 3 THEN 'PED' || to_char(d.emissao + interval '1 day 9 hours', 'DDMMYYYY_HH24MISS') || '.xls'
            ELSE pa.caminho_gravacao_arquivo_exp || '/'
                 || CASE d.empresa WHEN 2 THEN 'Pedido-' ELSE 'REMESSA_PEDIDO-' END
                 || to_char(d.emissao + interval '1 day', 'DD-MM-YYYY') || '.txt' END
  FROM demo_pedido d
  JOIN norax_ven.parametros pa ON pa.codigo_empresa = d.empresa
 WHERE d.k = 20;

-- Layout 2 also remembers the clients it sent.
INSERT INTO norax_ven.cliente_integracao (codigo_cliente, situacao_integracao, nome_arquivo)
SELECT d.cliente,
       'E',
       'CLI' || to_char(d.emissao + interval '1 day 9 hours', 'DDMMYYYY_HH24MISS') || '.xls'
  FROM demo_pedido d
 WHERE d.empresa = 3 AND d.k = 20;
