-- Demo companies 6 (trips watched by Trafegus) and 7 (trips released by
-- Pathfind), each with one routed load whose trip the route details window
-- ("Monitoramento") or `roteirizacao monitoramento enviar|resolver|cancelar
-- --romaneio N --empresa E` sends, resolves and cancels at the fake services
-- that apps/servicos-simulados runs on 127.0.0.1:18474 (Trafegus) and
-- 127.0.0.1:18475 (Pathfind) while ./run console is open. The accounts below
-- are the integration console's settings for those demo services.

SET client_encoding = 'UTF8';

\set home /tmp
\getenv home HOME

INSERT INTO norax_fis.empresa
    (codigo_empresa, razao_social, nome_fantasia, cgc, endereco, numero, bairro, cidade, uf, cep)
VALUES
    (6, 'Laticínios Serra Azul Ltda', 'Serra Azul', '61.222.333/0001-06', 'Rodovia BR-040, km 12', 'S/N',
     'Distrito Industrial', 'Contagem', 'MG', '32000-000'),
    (7, 'Bebidas Litoral Sul S.A.', 'Litoral Sul', '71.333.444/0001-07', 'Avenida do Porto', '800',
     'Porto', 'Santos', 'SP', '11010-000');

INSERT INTO norax_ven.parametros
    (codigo_empresa, layout_exportacao_dados, caminho_gravacao_arquivo_exp, roteirizar_pedidos_filtro,
     roteirizar_pedidos, roteirizacao_crossdocking, frete_padrao, atualizar_coordenadas_cliente,
     utiliza_monitoramento_viagem, layout_integracao, id_api_carga_trafegus, codigo_pgr_padrao,
     id_api_carga_pathfind)
VALUES
    (6, 3, :'home' || '/roteirizacao/empresa_06', 'E', 'L', 0, '0', 0, 1, 'T', 60, '1020', NULL),
    (7, 3, :'home' || '/roteirizacao/empresa_07', 'E', 'L', 0, '0', 0, 1, 'P', NULL, NULL, 70);

-- Trafegus: basic authentication; the domain field holds the application code
-- of the X-App-Trafegus header. Pathfind: the domain is the operator code.
INSERT INTO norax_mat.integracao_api (id_integracao_api, nome, dominio, usuario, senha, url)
VALUES (60, 'Trafegus Serra Azul', '415', 'serra.azul', 'demo-trafegus-2026', 'http://127.0.0.1:18474/api/v1'),
       (70, 'Pathfind Litoral Sul', 'LITORAL', 'litoral.sul', 'demo-pathfind-2026', 'http://127.0.0.1:18475/api');

INSERT INTO norax_mat.integracao_recurso
    (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure, frequencia)
VALUES
    (601, 60, 'Authenticate', '/', NULL),
    (602, 60, 'BuscarVeiculo', '/veiculo/', NULL),
    (603, 60, 'EnviarVeiculo', '/veiculo', NULL),
    (604, 60, 'BuscarMotorista', '/motorista/', NULL),
    (605, 60, 'EnviarMotorista', '/motorista', NULL),
    (606, 60, 'BuscarAjudante', '/ajudante/', NULL),
    (607, 60, 'EnviarAjudante', '/ajudante', NULL),
    (608, 60, 'BuscarTransportador', '/transportador/', NULL),
    (609, 60, 'EnviarTransportador', '/transportador', NULL),
    (610, 60, 'InserirViagem', '/viagem', NULL),
    (611, 60, 'AtualizarViagem', '/viagem/:id_viagem/status', NULL),
    (612, 60, 'cancelarViagem', '/viagem/:id_viagem/status', NULL),
    (701, 70, 'Authenticate', '/login', 120),
    (702, 70, 'confirmarCarregamento', '/loading/confirm', NULL),
    (703, 70, 'consultarliberacaoViagem', '/routes/:idRoute/release', NULL),
    (704, 70, 'liberarViagem', '/routes/:idRoute/release', NULL),
    (705, 70, 'consultaliberacaoViagem', '/routes/:idRoute/release/status', NULL),
    (706, 70, 'reverterliberacaoViagem', '/routes/:idRoute/release/revert', NULL);

-- A driver's assistant for the Trafegus load.
INSERT INTO norax_ven.entidade (id_entidade, cpf_cnpj, telefone) VALUES (303, '321.654.987-10', '(31) 98765-0003');
INSERT INTO norax_rh.funcionario (codigo_funcionario, nome, id_entidade) VALUES (3, 'Márcio Antunes', 303);

-- The routing returns the loads came from, numbered by the sequence as an
-- import would number them.
INSERT INTO norax_ven.retorno_roteirizador (codigo_empresa, data_importacao, nome_arquivo, situacao)
VALUES (6, date_trunc('second', localtimestamp) - interval '2 hours', 'retorno_serra_azul.txt', 'F'),
       (7, date_trunc('second', localtimestamp) - interval '2 hours', 'retorno_litoral_sul.txt', 'F');

INSERT INTO norax_ven.romaneio
    (sequencial_romaneio, codigo_empresa, data, data_saida, codigo_veiculo, codigo_motorista, codigo_entregador,
     sequencial_transportadora, polyline_roteirizador, id_retorno_roteirizador, liberado, status_monitoramento)
SELECT c.romaneio, c.empresa, localtimestamp(0), localtimestamp(0), c.veiculo, c.motorista, c.entregador,
       c.transportadora, c.polyline, r.id_retorno_roteirizador, 1, 0
  FROM (VALUES (96001, 6, 3, 1, 3, 1, 'nv~nCfs{aHtBoEfAyC'),
               (97001, 7, 2, 2, NULL, NULL, 'tz|oCjezdH~AqD'))
       AS c (romaneio, empresa, veiculo, motorista, entregador, transportadora, polyline)
  JOIN norax_ven.retorno_roteirizador r ON r.codigo_empresa = c.empresa;

-- Three orders per load; Pathfind's routes and points of interest already
-- recorded on the orders.
INSERT INTO norax_ven.pedido
    (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, sequencial_local_entrega,
     codigo_representante, sequencial_categoria_pedido, data_emissao, data_entrega, fechado, situacao,
     valor, sequencial_romaneio, ordem_carregamento, rota_monitoramento_id, rota_monitoramento_poi)
VALUES
    (60001, 6, 60001, 1001, NULL, 1, 1, localtimestamp(0) - interval '1 day', localtimestamp(0), 1, 'L', 1840.50,
     96001, 1, NULL, NULL),
    (60002, 6, 60002, 1005, 2, 1, 1, localtimestamp(0) - interval '1 day', localtimestamp(0), 1, 'L', 960.00,
     96001, 2, NULL, NULL),
    (60003, 6, 60003, 1003, NULL, 1, 1, localtimestamp(0) - interval '1 day', localtimestamp(0), 1, 'L', 455.20,
     96001, 3, NULL, NULL),
    (70001, 7, 70001, 1002, NULL, 2, 1, localtimestamp(0) - interval '1 day', localtimestamp(0), 1, 'L', 720.00,
     97001, 1, 'RT-LS-0425', 'POI-7101'),
    (70002, 7, 70002, 1004, NULL, 2, 1, localtimestamp(0) - interval '1 day', localtimestamp(0), 1, 'L', 1310.00,
     97001, 2, 'RT-LS-0425', 'POI-7102'),
    (70003, 7, 70003, 1009, NULL, 2, 1, localtimestamp(0) - interval '1 day', localtimestamp(0), 1, 'L', 286.40,
     97001, 3, 'RT-LS-0425', 'POI-7103');

INSERT INTO norax_ven.retorno_roteirizador_pedido
    (id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento, sequencial_pedido)
SELECT r.id_retorno_roteirizador, p.codigo_empresa, e.numero_placa, p.ordem_carregamento, p.sequencial_pedido
  FROM norax_ven.pedido p
  JOIN norax_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio
  JOIN norax_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo
 WHERE p.codigo_empresa IN (6, 7)
 ORDER BY p.sequencial_pedido;

-- The Trafegus load is invoiced (one invoice per order, the second one to
-- another state) and its carrier issued an authorised transport document for
-- the second order.
INSERT INTO norax_mat.nota_saida
    (sequencial_nota_saida, codigo_empresa, sequencial_pedido, numero_documento, uf, uf_dest, valor_total)
SELECT 960000 + p.sequencial_pedido - 60000, 6, p.sequencial_pedido, 16000 + p.sequencial_pedido - 60000, 'MG',
       CASE WHEN p.sequencial_pedido = 60002 THEN 'SP' ELSE 'MG' END, p.valor
  FROM norax_ven.pedido p
 WHERE p.codigo_empresa = 6;

INSERT INTO norax_fis.cte (id_cte, codigo_empresa, numero_documento, data_emissao, situacao,
                           valor_total_carga, valor_prestacao_servico_total)
VALUES (9601, 6, 4601, localtimestamp(0), 'A', 960.00, 185.40);
INSERT INTO norax_fis.cte_viagem (id_cte_viagem, id_cte, sequencial_romaneio) VALUES (9602, 9601, 96001);
INSERT INTO norax_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, sequencial_pedido, sequencial_nota_saida)
VALUES (9603, 9602, 60002, 960002);
