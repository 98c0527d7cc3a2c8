-- Demo company 4 on the generic router (layout 1): fixed-width CLI and PED text files built from
-- the console's list. Ten orders ready for routing within the last 30 days, by issue date, for
-- clients of the shared master data; none exported yet.

-- The texts below are UTF-8 whatever the database's encoding.
SET client_encoding = 'UTF8';

\set home /tmp
\getenv home HOME

INSERT INTO norax_fis.empresa
    (codigo_empresa, razao_social, nome_fantasia, cgc, endereco, numero, bairro, cidade, uf, cep)
VALUES
    (4, 'Frios e Laticínios Vale do Paraíba Ltda', 'Vale do Paraíba', '45.678.901/0001-28',
     'Avenida Independência', '880', 'Centro', 'Campinas', 'SP', '13010-110');

INSERT INTO norax_ven.parametros
    (codigo_empresa, layout_exportacao_dados, caminho_gravacao_arquivo_exp,
     roteirizar_pedidos_filtro, roteirizar_pedidos, roteirizacao_crossdocking, frete_padrao,
     id_tipo_despesa_pedagio, id_categoria_viagem, atualizar_coordenadas_cliente,
     utiliza_monitoramento_viagem, layout_integracao, usuario_ws_visilog, senha_ws_visilog)
VALUES
    (4, 1, :'home' || '/roteirizacao/empresa_04', 'E', 'L', 0, '0', NULL, NULL, 0, 0, NULL, NULL, NULL);

CREATE TEMPORARY TABLE demo_pedido_roteirizador AS
SELECT 40000 + k AS sequencial_pedido,
       k,
       (ARRAY[1001, 1003, 1005, 1008, 1009, 1011, 1002, 1004, 1010, 1013])[k] AS cliente,
       date_trunc('day', localtimestamp(0))::timestamp(0) - make_interval(days => (k * 5) % 27 + 1) AS emissao
  FROM generate_series(1, 10) AS k;

INSERT INTO norax_ven.pedido
    (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, codigo_representante,
     sequencial_categoria_pedido, data_emissao, data_entrega, fechado, situacao, observacao,
     hora_inicial, hora_final)
SELECT d.sequencial_pedido,
       4,
       d.sequencial_pedido,
       d.cliente,
       d.k % 4 + 1,
       1,
       d.emissao,
       d.emissao + make_interval(days => d.k % 3 + 1),
       1,
       'L',
       CASE WHEN d.k % 3 = 0 THEN 'Descarga pela rua de trás' END,
       CASE WHEN d.k % 2 = 0 THEN 420 END,
       CASE WHEN d.k % 2 = 0 THEN 450 END
  FROM demo_pedido_roteirizador d;

-- One to three items per order, by unit and by weight.
INSERT INTO norax_ven.item_pedido
    (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
     quantidade, peso_medio_estoque, valor_unitario, expedido)
SELECT x.sequencial_pedido * 10 + x.j,
       x.sequencial_pedido,
       x.produto,
       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 'P' ELSE 'U' END,
       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN (x.k * x.j) % 15 + 4.5 ELSE (x.k + x.j) % 8 + 2 END,
       NULL,
       pr.preco_venda,
       0
  FROM (SELECT d.sequencial_pedido, d.k, j, (d.k * 2 + j * 5) % 11 + 1 AS produto
          FROM demo_pedido_roteirizador d, generate_series(1, 3) AS j
         WHERE j <= 1 + d.k % 3) x
  JOIN norax_ven.produto pr ON pr.sequencial_produto = x.produto;
