-- Demo company 5 on layout 4 (Ravex 2.0): its orders are sent to the Ravex
-- service that apps/servicos-simulados runs on 127.0.0.1:18472 while
-- ./run console is open. The account below is the integration console's
-- setting for that demo service, which accepts any account.

-- The texts below are UTF-8 whatever the database's encoding.
SET client_encoding = 'UTF8';

\set home /tmp
\getenv home HOME

INSERT INTO norax_fis.empresa
    (codigo_empresa, razao_social, nome_fantasia, cgc, endereco, numero, bairro, cidade, uf, cep)
VALUES
    (5, 'Frigorífico Vale Verde Ltda', 'Vale Verde', '56.789.012/0001-39',
     'Rodovia Anhanguera, km 104', 'S/N', 'Distrito Industrial', 'Campinas', 'SP', '13064-000');

INSERT INTO norax_ven.parametros
    (codigo_empresa, layout_exportacao_dados, caminho_gravacao_arquivo_exp, roteirizar_pedidos_filtro,
     roteirizar_pedidos, roteirizacao_crossdocking, frete_padrao, atualizar_coordenadas_cliente,
     utiliza_monitoramento_viagem, layout_integracao, id_api_ravex, id_empresa_ravex, id_embarcador_ravex)
VALUES
    (5, 4, :'home' || '/roteirizacao/empresa_05', 'E', 'L', 0, '0', 0, 1, 'X', 50, 9001, 9002);

-- The integration console's rows: the API account and one row per resource.
INSERT INTO norax_mat.integracao_api (id_integracao_api, nome, usuario, senha, url)
VALUES (50, 'Ravex 2.0 Vale Verde', 'vale.verde', 'demo-ravex-2026', 'http://127.0.0.1:18472/api/v1');

INSERT INTO norax_mat.integracao_recurso
    (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure, frequencia)
VALUES
    (501, 50, 'Authenticate', '/token', 120),
    (502, 50, 'enviarGrupoReferencia', '/grupo-referencia', NULL),
    (503, 50, 'obterEstado', '/estado/:pais/:sigla', NULL),
    (504, 50, 'obterCidade', '/cidade/:estadoId/:nome', NULL),
    (505, 50, 'enviarPontoReferencia', '/ponto-referencia', NULL),
    (506, 50, 'enviarProdutos', '/produto', NULL),
    (507, 50, 'enviarPedido', '/pedido', NULL),
    (508, 50, 'enviarItensPedido', '/pedido/:id_pedido/item', NULL),
    (509, 50, 'enviarTipoVeiculo', '/tipo-veiculo', NULL),
    (510, 50, 'localizarTransportadora', '/transportadora/', NULL),
    (511, 50, 'enviarVeiculo', '/veiculo', NULL);

-- Eight released orders of the last days, none sent to Ravex yet; two go to
-- delivery places of their clients.
CREATE TEMPORARY TABLE demo_pedido_ravex AS
SELECT 50000 + k AS sequencial_pedido,
       k,
       (ARRAY[1001, 1002, 1003, 1005, 1009, 1010, 1004, 1001])[k] AS cliente,
       date_trunc('day', localtimestamp(0))::timestamp(0) - make_interval(days => k % 5 + 1) AS emissao
  FROM generate_series(1, 8) AS k;

INSERT INTO norax_ven.pedido
    (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, sequencial_local_entrega,
     codigo_representante, sequencial_categoria_pedido, data_emissao, data_entrega, fechado, situacao,
     observacao)
SELECT d.sequencial_pedido, 5, d.sequencial_pedido, d.cliente,
       CASE WHEN d.cliente = 1005 THEN 2 WHEN d.cliente = 1010 THEN 3 END,
       d.k % 4 + 1, 1, d.emissao, d.emissao + interval '2 days', 1, 'L',
       CASE WHEN d.k % 3 = 0 THEN 'Descarga pela doca 2' END
  FROM demo_pedido_ravex d;

INSERT INTO norax_ven.item_pedido
    (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida, quantidade,
     valor_unitario, expedido)
SELECT d.sequencial_pedido * 10 + j,
       d.sequencial_pedido,
       (d.k * 2 + j) % 11 + 1,
       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 'P' ELSE 'U' END,
       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 10 + d.k * j + 0.5 ELSE d.k + j END,
       pr.preco_venda,
       0
  FROM demo_pedido_ravex d
 CROSS JOIN generate_series(1, 3) AS j
  JOIN norax_ven.produto pr ON pr.sequencial_produto = (d.k * 2 + j) % 11 + 1
 WHERE j <= 1 + d.k % 3;

UPDATE norax_ven.pedido p
   SET valor = (SELECT round(sum(i.quantidade * i.valor_unitario), 2)
                  FROM norax_ven.item_pedido i
                 WHERE i.sequencial_pedido = p.sequencial_pedido)
 WHERE p.codigo_empresa = 5;
