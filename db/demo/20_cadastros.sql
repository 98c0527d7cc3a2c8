-- Demo master data: states, cities, clients and their delivery places,
-- products with families and groups, order categories, fleet.

-- The texts below are UTF-8 whatever the database's encoding.
SET client_encoding = 'UTF8';

INSERT INTO norax_mat.estado (uf, nome) VALUES
    ('AC', 'Acre'), ('AL', 'Alagoas'), ('AP', 'Amapá'), ('AM', 'Amazonas'), ('BA', 'Bahia'),
    ('CE', 'Ceará'), ('DF', 'Distrito Federal'), ('ES', 'Espírito Santo'), ('GO', 'Goiás'),
    ('MA', 'Maranhão'), ('MT', 'Mato Grosso'), ('MS', 'Mato Grosso do Sul'),
    ('MG', 'Minas Gerais'), ('PA', 'Pará'), ('PB', 'Paraíba'), ('PR', 'Paraná'),
    ('PE', 'Pernambuco'), ('PI', 'Piauí'), ('RJ', 'Rio de Janeiro'),
    ('RN', 'Rio Grande do Norte'), ('RS', 'Rio Grande do Sul'), ('RO', 'Rondônia'),
    ('RR', 'Roraima'), ('SC', 'Santa Catarina'), ('SP', 'São Paulo'), ('SE', 'Sergipe'),
    ('TO', 'Tocantins'), ('EX', 'Exterior');

INSERT INTO norax_fin.cidade (codigo_municipio_ibge, descricao, uf) VALUES
    (3550308, 'São Paulo', 'SP'), (3509502, 'Campinas', 'SP'), (3543402, 'Ribeirão Preto', 'SP'),
    (3552403, 'Sumaré', 'SP'), (3106200, 'Belo Horizonte', 'MG'), (3118601, 'Contagem', 'MG'),
    (3170206, 'Uberlândia', 'MG'), (3151800, 'Poços de Caldas', 'MG'),
    (4106902, 'Curitiba', 'PR'), (4113700, 'Londrina', 'PR'), (4125506, 'São José dos Pinhais', 'PR');

INSERT INTO norax_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES
    (1, 'Grande São Paulo'), (2, 'Interior Paulista'), (3, 'Minas Gerais'), (4, 'Paraná');

INSERT INTO norax_fin.representante (codigo_representante, razao_social, nome_fantasia) VALUES
    (1, 'Carlos Eduardo Magalhães Representações ME', 'Carlão'),
    (2, 'Ana Lúcia Ferreira Representações Ltda', 'Ana Lúcia'),
    (3, 'João Batista Conceição', 'João Batista'),
    (4, 'Márcia Regina Araújo Vendas Ltda', 'Márcia');

INSERT INTO norax_ven.setor_entrega (id_setor_entrega, descricao) VALUES
    (1, 'Centro'), (2, 'Zona Sul'), (3, 'Zona Norte'), (4, 'Região Metropolitana'), (5, 'Interior');

INSERT INTO norax_fin.tipo_cliente (sequencial_tipo_cliente, descricao) VALUES
    (1, 'Supermercado'), (2, 'Padaria e Confeitaria'), (3, 'Restaurante e Lanchonete'),
    (4, 'Atacado e Distribuição');

INSERT INTO norax_fin.tipo_cadastro (id_tipo_cadastro, codigo) VALUES
    (1, 'VAREJ'), (2, 'ATACA'), (3, 'FOOD');

-- Client entities carry the telephone the order lists show.
INSERT INTO norax_ven.entidade (id_entidade, cpf_cnpj, telefone) VALUES
    (101, '45.987.321/0001-10', '(11) 3322-1010'),
    (102, '07.654.123/0001-44', '(11) 3285-2020'),
    (103, '19.283.746/0001-55', '(19) 3251-3030'),
    (104, '28.374.655/0001-66', '(31) 3224-4040'),
    (105, '37.465.564/0001-77', '(31) 3261-5050'),
    (106, '46.556.473/0001-88', '(41) 3222-6060'),
    (107, '55.647.382/0001-99', '(43) 3324-7070'),
    (108, '64.738.291/0001-00', '(11) 3081-8080'),
    (109, '123.456.789-09', '(16) 99123-9090'),
    (110, '73.829.100/0001-11', '(34) 3210-1111'),
    (111, '82.910.019/0001-22', '(41) 3016-1212'),
    (112, '91.001.928/0001-33', '(19) 3854-1313'),
    (113, '91.001.928/0002-14', '(19) 3854-1414');

INSERT INTO norax_fin.cliente
    (codigo_cliente, razao_social, nome_fantazia, cgc, tipo_pessoa, inscricao_estadual,
     endereco, numero, bairro, cidade, uf, cep, e_mail, contato, situacao,
     latitude, longitude, id_entidade, sequencial_tipo_cliente, id_tipo_cadastro,
     sequencial_regiao_venda, id_setor_entrega)
VALUES
    (1001, 'Supermercado Bom Preço Ltda', 'Bom Preço', '45.987.321/0001-10', 'J', '110.042.490.114',
     'Rua São Bento', '320', 'Centro', 'São Paulo', 'SP', '01011-100',
     'compras@bompreco.com.br', 'Sérgio', 'A', -23.5446, -46.6346, 101, 1, 1, 1, 1),
    (1002, 'Padaria e Confeitaria Pão de Açúcar Ltda', 'Padaria Açúcar', '07.654.123/0001-44', 'J', '111.222.333.444',
     'Avenida Paulista', '1578', 'Bela Vista', 'São Paulo', 'SP', '01310-200',
     'contato@padariaacucar.com.br', 'Conceição', 'A', -23.5614, -46.6559, 102, 2, 1, 1, 2),
    (1003, 'Mercearia Irmãos Gonçalves ME', 'Mercearia Gonçalves', '19.283.746/0001-55', 'J', '244.556.778.119',
     'Rua Conceição', '45', 'Cambuí', 'Campinas', 'SP', '13010-050',
     NULL, 'Antônio', 'A', -22.8973, -47.0583, 103, 1, 1, 2, 5),
    (1004, 'Restaurante Sabor Mineiro Ltda', 'Sabor Mineiro', '28.374.655/0001-66', 'J', '062.345.678.0012',
     'Rua da Bahia', '1200', 'Lourdes', 'Belo Horizonte', 'MG', '30160-011',
     'chef@sabormineiro.com.br', 'Zé Maria', 'A', -19.9297, -43.9378, 104, 3, 3, 3, 1),
    (1005, 'Hipermercado Araújo S.A.', 'Araújo', '37.465.564/0001-77', 'J', '062.987.654.0034',
     'Avenida Afonso Pena', '3000', 'Funcionários', 'Belo Horizonte', 'MG', '30130-009',
     'recebimento@araujo.com.br', 'Lúcia', 'A', -19.9320, -43.9300, 105, 1, 1, 3, 4),
    (1006, 'Empório São José Ltda', 'Empório São José', '46.556.473/0001-88', 'J', '901.234.567-89',
     'Rua XV de Novembro', '700', 'Centro', 'Curitiba', 'PR', '80020-310',
     NULL, 'Joaquim', 'A', -25.4296, -49.2713, 106, 1, 1, 4, 1),
    (1007, 'Açougue e Mercado Paraná Ltda', 'Mercado Paraná', '55.647.382/0001-99', 'J', '902.345.678-90',
     'Avenida Higienópolis', '1100', 'Centro', 'Londrina', 'PR', '86020-080',
     'mercadoparana@email.com', 'Valdir', 'A', NULL, NULL, 107, 1, 1, 4, 5),
    (1008, 'Cantina Nonna Conceição Ltda', 'Cantina da Nonna', '64.738.291/0001-00', 'J', '112.334.556.778',
     'Rua Fradique Coutinho', '88', 'Pinheiros', 'São Paulo', 'SP', '05416-000',
     NULL, 'Giuseppe', 'A', -23.5617, -46.6872, 108, 3, 3, 1, 3),
    (1009, 'Jéssica Brandão Lanches', 'Coração Lanches', '123.456.789-09', 'F', NULL,
     'Rua Amador Bueno', '210', 'Centro', 'Ribeirão Preto', 'SP', '14010-070',
     NULL, 'Jéssica', 'A', -21.1775, -47.8103, 109, 3, 3, 2, 5),
    (1010, 'Atacadão Triângulo Distribuição Ltda', 'Atacadão Triângulo', '73.829.100/0001-11', 'J', '702.555.888.0091',
     'Avenida João Naves de Ávila', '2121', 'Santa Mônica', 'Uberlândia', 'MG', '38408-100',
     'logistica@atacadaotriangulo.com.br', 'Márcio', 'A', -18.9186, -48.2566, 110, 4, 2, 3, 5),
    (1011, 'Cooperativa Agrícola Vale do Iguaçu', 'Coop Iguaçu', '82.910.019/0001-22', 'J', '903.456.789-01',
     'Rua Marechal Floriano Peixoto', '455', 'Rebouças', 'Curitiba', 'PR', '80230-110',
     NULL, 'Helena', 'A', -25.4411, -49.2734, 111, 4, 2, 4, 2),
    -- Orders of 1012 are shipped to its distribution centre, client 1013.
    (1012, 'Mercado Estrela D''Oeste Ltda', 'Estrela D''Oeste', '91.001.928/0001-33', 'J', '671.223.344.556',
     'Rua Dom Barreto', '1010', 'Jardim São Carlos', 'Sumaré', 'SP', '13170-002',
     NULL, 'Beatriz', 'A', -22.8219, -47.2669, 112, 1, 1, 2, 5),
    (1013, 'Centro de Distribuição Estrela D''Oeste Ltda', 'CD Estrela D''Oeste', '91.001.928/0002-14', 'J', '671.223.344.557',
     'Rodovia Anhanguera, km 118', 'S/N', 'Área Industrial', 'Sumaré', 'SP', '13181-900',
     'recebimento@estreladoeste.com.br', 'Otávio', 'A', -22.8350, -47.2420, 113, 4, 2, 2, 5);

-- Alternative delivery places: two for 1005, one each for 1010 and 1002.
INSERT INTO norax_fin.local_entrega
    (sequencial_local_entrega, codigo_cliente, endereco, numero, bairro, cidade, uf, cep, latitude, longitude)
VALUES
    (1, 1005, 'Avenida João César de Oliveira', '4500', 'Eldorado', 'Contagem', 'MG', '32315-000', -19.9386, -44.0529),
    (2, 1005, 'Rua Padre Pedro Pinto', '2100', 'Venda Nova', 'Belo Horizonte', 'MG', '31510-000', -19.8120, -43.9550),
    (3, 1010, 'Avenida Rondon Pacheco', '4600', 'Tibery', 'Uberlândia', 'MG', '38405-142', NULL, NULL),
    (4, 1002, 'Rua Voluntários da Pátria', '3300', 'Santana', 'São Paulo', 'SP', '02401-400', -23.4980, -46.6250);

-- Products. Families and groups are the selection of the product load.
INSERT INTO norax_mat.familia (codigo_familia, nome) VALUES
    (1, 'Laticínios'), (2, 'Bebidas'), (3, 'Mercearia'), (4, 'Frios e Embutidos');

INSERT INTO norax_mat.grupo (codigo_familia, codigo_grupo, nome, ativo) VALUES
    (1, 1, 'Queijos', 1), (1, 2, 'Iogurtes e Bebidas Lácteas', 1), (1, 3, 'Manteiga e Requeijão', 1),
    (2, 1, 'Sucos', 1), (2, 2, 'Águas', 1),
    (3, 1, 'Cafés', 1), (3, 2, 'Açúcar e Adoçantes', 1), (3, 3, 'Farináceos', 0),
    (4, 1, 'Presuntos', 1), (4, 2, 'Linguiças', 1);

INSERT INTO norax_mat.material (codigo_material, codigo_familia, codigo_grupo) VALUES
    (1, 1, 1), (2, 1, 1), (3, 1, 2), (4, 1, 3), (5, 1, 3), (6, 2, 1),
    (7, 2, 2), (8, 3, 1), (9, 3, 2), (10, 4, 1), (11, 4, 2), (12, 3, 3);

-- Products sold by weight (KG) have the average weight of a piece as their
-- net weight; the order lists divide by it to count volumes. Sugar is sold in
-- bales but priced by the kilo.
INSERT INTO norax_ven.produto
    (sequencial_produto, codigo_produto, descricao, sequencial_linha, codigo_material, situacao,
     codigo_unidade_medida, codigo_unidade_peso, unidade_medida_indea, tipo_classificacao,
     quantidade_caixa, peso_bruto, peso_liquido, preco_venda)
VALUES
    (1, 10001, 'Queijo Minas Frescal Peça', 1, 1, 0, 'KG', 'KG', 'KG', NULL, 1, 0.55, 0.50, 32.90),
    (2, 10002, 'Queijo Muçarela Peça 4 kg', 1, 2, 0, 'KG', 'KG', 'KG', NULL, 1, 4.10, 4.00, 29.50),
    (3, 10003, 'Iogurte Natural 170 g Caixa c/ 24', 2, 3, 0, 'CX', NULL, 'CX', NULL, 24, 4.40, 4.08, 52.80),
    (4, 10004, 'Requeijão Cremoso 200 g Caixa c/ 24', 2, 4, 0, 'CX', NULL, 'CX', NULL, 24, 5.20, 4.80, 118.80),
    (5, 10005, 'Manteiga com Sal 500 g Caixa c/ 20', 2, 5, 0, 'CX', NULL, 'CX', NULL, 20, 10.60, 10.00, 389.00),
    (6, 10006, 'Suco de Uva Integral 1 L Caixa c/ 6', 3, 6, 0, 'CX', NULL, 'CX', NULL, 6, 7.10, 6.30, 71.40),
    (7, 10007, 'Água Mineral sem Gás 500 ml Fardo c/ 12', 3, 7, 0, 'FD', NULL, 'FD', NULL, 12, 6.40, 6.20, 14.90),
    (8, 10008, 'Café Torrado e Moído 500 g Fardo c/ 10', 4, 8, 0, 'FD', NULL, 'FD', NULL, 10, 5.30, 5.00, 169.00),
    (9, 10009, 'Açúcar Cristal 5 kg Fardo c/ 6', 4, 9, 0, 'FD', 'KG', 'FD', NULL, 6, 30.20, 30.00, 4.35),
    (10, 10010, 'Presunto Cozido sem Capa Peça', 5, 10, 0, 'KG', 'KG', 'KG', 'CCO', 1, 3.60, 3.50, 24.90),
    (11, 10011, 'Linguiça Calabresa Defumada Peça', 5, 11, 0, 'KG', 'KG', 'KG', 'CCO', 1, 2.55, 2.50, 21.70),
    (12, 10012, 'Farinha de Mandioca Torrada 1 kg', 4, 12, 1, 'PC', NULL, 'PC', NULL, 1, 1.02, 1.00, 6.80);

-- Category 2 asks for the client's state registration to be checked before
-- export; 3 is a bonus shipment.
INSERT INTO norax_ven.categoria_pedido (sequencial_categoria_pedido, consulta_sit_cliente_sefaz) VALUES
    (1, 0), (2, 1), (3, 0);

-- Fleet.
INSERT INTO norax_fro.modelo (codigo_modelo, descricao) VALUES
    (1, 'Volkswagen Delivery 11.180'), (2, 'Mercedes-Benz Accelo 1016'), (3, 'Iveco Daily 35-150'),
    (4, 'Volvo VM 270'), (5, 'Fiat Fiorino Endurance');

INSERT INTO norax_ven.entidade (id_entidade, cpf_cnpj, telefone) VALUES
    (201, '58.111.222/0001-30', '(11) 2601-3000'),
    (202, '321.654.987-00', '(35) 99876-5432'),
    (301, '456.789.123-45', '(11) 98765-0001'),
    (302, '789.123.456-78', '(11) 98765-0002');

INSERT INTO norax_fro.proprietario (codigo_proprietario, descricao, cnpj_cpf) VALUES
    (1, 'Distribuidora Água Branca Ltda (frota própria)', '12.345.678/0001-95'),
    (2, 'Transportadora Rápido Paulista Ltda', '58.111.222/0001-30'),
    (3, 'José Antônio Brandão (agregado)', '321.654.987-00');

INSERT INTO norax_ven.transportadora (sequencial_transportadora, razao_social, cgc, id_entidade) VALUES
    (1, 'Transportadora Rápido Paulista Ltda', '58.111.222/0001-30', 201);

INSERT INTO norax_rh.funcionario (codigo_funcionario, nome, id_entidade) VALUES
    (1, 'Roberto Carlos da Silva', 301),
    (2, 'Luís Fernando Souza', 302);

INSERT INTO norax_fro.descricao_equipamento (id_descricao_equipamento, descricao) VALUES
    (1, 'Caminhão baú refrigerado'), (2, 'Caminhão baú seco'), (3, 'Van refrigerada'), (4, 'Utilitário');

INSERT INTO norax_fro.tipo_frota (codigo_tipo, capacidade_kg, capacidade_m3) VALUES
    (1, 8000, 40), (2, 3500, 18), (3, 650, 3.2);

INSERT INTO norax_fis.bem (id_bem) VALUES (1), (2), (3);

-- Plates are written the ways the routing programs and people write them:
-- with a hyphen, with a blank, run together, old and Mercosul patterns, lower
-- case. Vehicles 7 and 8 are inactive.
INSERT INTO norax_fro.equipamento
    (codigo_equipamento, numero_placa, uf_placa, ativo_inativo, numero_patrimonio, id_bem,
     codigo_modelo, codigo_proprietario, id_descricao_equipamento, codigo_tipo, tipo_rodado,
     capacidade_carga, capacidade_m3, tara_kg)
VALUES
    (1, 'RTA-1234', 'SP', 'A', 'FR-001', 1, 4, 1, 1, 1, '01', 8000, 40, 6900),
    (2, 'QWE 5678', 'SP', 'A', 'FR-002', 2, 2, 1, 2, 2, '02', 3500, 18, 3100),
    (3, 'bra2e19', 'MG', 'A', 'FR-003', NULL, 1, 2, 2, 1, '01', 6000, 32, 5200),
    (4, 'FKT1A23', 'PR', 'A', 'FR-004', NULL, 3, 3, 3, 3, '04', 650, 3.2, 2100),
    (5, 'GHI-9012', 'MG', 'A', 'FR-005', 3, 2, 1, 1, 2, '02', 3500, 18, 3150),
    (6, 'KLM 3456', 'PR', 'A', 'FR-006', NULL, 5, 2, 4, 3, '05', 650, 3.2, 1150),
    (7, 'OPQ-7788', 'SP', 'I', 'FR-007', NULL, 1, 1, 2, 1, '01', 6000, 32, 5300),
    (8, 'stu 4d56', 'MG', 'I', 'FR-008', NULL, 3, 3, 3, 3, '04', 650, 3.2, 2050),
    (9, 'HJK5F67', 'PR', 'A', 'FR-009', NULL, 2, 2, 1, 2, '03', 3500, 18, 3200);
