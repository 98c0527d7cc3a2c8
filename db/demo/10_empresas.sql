-- Demo companies, one per routing program a newcomer is likely to meet:
--   1 PathFind (layout 3), 2 Roadnet (layout 5), 3 Visilog (layout 2).
-- Export files go under the home folder of whoever loads the demo.

-- The texts below are UTF-8 whatever the database's encoding.
SET client_encoding = 'UTF8';

\set home /tmp
\getenv home HOME

INSERT INTO norax.config_norax (id_config_norax, codigo_pais_empresa) VALUES (1, 1058);

INSERT INTO norax_fis.empresa
    (codigo_empresa, razao_social, nome_fantasia, cgc, endereco, numero, bairro, cidade, uf, cep)
VALUES
    (1, 'Distribuidora Água Branca Ltda', 'Água Branca', '12.345.678/0001-95',
     'Avenida Francisco Matarazzo', '1500', 'Água Branca', 'São Paulo', 'SP', '05001-100'),
    (2, 'Laticínios Serra da Mantiqueira S.A.', 'Serra da Mantiqueira', '23.456.789/0001-06',
     'Rodovia do Contorno, km 4', 'S/N', 'Jardim Colina', 'Poços de Caldas', 'MG', '37701-000'),
    (3, 'Comércio de Alimentos Pinhão Ltda', 'Pinhão Alimentos', '34.567.890/0001-17',
     'Rua Engenheiro Rebouças', '2210', 'Rebouças', 'Curitiba', 'PR', '80230-040');

-- Each company's routing parameters: orders with status 'L' (released) are
-- ready for routing; the period applies to the issue date (1), the delivery
-- date (2) or the billing date (3).
INSERT INTO norax_ven.parametros
    (codigo_empresa, layout_exportacao_dados, caminho_gravacao_arquivo_exp,
     roteirizar_pedidos_filtro, roteirizar_pedidos, roteirizacao_crossdocking, frete_padrao,
     id_tipo_despesa_pedagio, id_categoria_viagem, atualizar_coordenadas_cliente,
     utiliza_monitoramento_viagem, layout_integracao, usuario_ws_visilog, senha_ws_visilog)
VALUES
    (1, 3, :'home' || '/roteirizacao/empresa_01', 'E', 'L', 1, '0', 1, 1, 1, 0, NULL, NULL, NULL),
    (2, 5, :'home' || '/roteirizacao/empresa_02', 'T', 'L', 0, '1', NULL, NULL, 0, 0, NULL, NULL, NULL),
    (3, 2, :'home' || '/roteirizacao/empresa_03', 'F', 'L', 0, '0', NULL, NULL, 0, 0, NULL,
     'pinhao.demo', 'demo');

-- The toll expense of company 1 is booked against the supplier that stands
-- for the company itself (same tax number).
INSERT INTO norax_ven.entidade (id_entidade, cpf_cnpj, telefone) VALUES
    (1, '12.345.678/0001-95', '(11) 3611-2000'),
    (2, '23.456.789/0001-06', '(35) 3722-4100'),
    (3, '34.567.890/0001-17', '(41) 3333-8800');

INSERT INTO norax_mat.fornecedor (codigo_fornecedor, id_entidade) VALUES (1, 1), (2, 2), (3, 3);

INSERT INTO norax_fro.tipo_despesa (sequencial_tipo_despesa, id_grupo_despesa, necessita_aprovacao)
VALUES (1, 1, 0);
