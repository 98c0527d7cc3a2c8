-- Schema norax_ven: sales (orders, products, loads), sales parameters and the
-- routing bookkeeping.

-- Registered entity (person or company) behind clients, carriers, suppliers
-- and employees.
CREATE TABLE norax_ven.entidade (
    id_entidade numeric(10) PRIMARY KEY,
    cpf_cnpj    varchar(20),
    telefone    varchar(30)
);
CREATE INDEX entidade_cpf_cnpj ON norax_ven.entidade (cpf_cnpj);

CREATE TABLE norax_ven.transportadora (
    sequencial_transportadora numeric(10) PRIMARY KEY,
    razao_social              varchar(100) NOT NULL,
    cgc                       varchar(20),
    id_entidade               numeric(10)
);
CREATE INDEX transportadora_entidade ON norax_ven.transportadora (id_entidade);

CREATE TABLE norax_ven.setor_entrega (
    id_setor_entrega numeric(10) PRIMARY KEY,
    descricao        varchar(60) NOT NULL
);

-- CONSULTA_SIT_CLIENTE_SEFAZ > 0: the client's state registration is checked
-- before orders of this category are exported.
CREATE TABLE norax_ven.categoria_pedido (
    sequencial_categoria_pedido numeric(10) PRIMARY KEY,
    consulta_sit_cliente_sefaz  numeric(1)
);

-- Sales parameters, one row per company.
--   layout_exportacao_dados      1 generic router, 2 Visilog, 3 PathFind,
--                                4 Ravex 2.0, 5 Roadnet
--   roteirizar_pedidos_filtro    date the period applies to: F billing,
--                                E issue, T delivery
--   roteirizar_pedidos           order status (PEDIDO.SITUACAO) ready for routing
--   layout_integracao            monitoring service: P Pathfind, T Trafegus, X Ravex
CREATE TABLE norax_ven.parametros (
    codigo_empresa                numeric(10) PRIMARY KEY,
    layout_exportacao_dados       numeric(2),
    caminho_gravacao_arquivo_exp  varchar(500),
    roteirizar_pedidos_filtro     varchar(1),
    roteirizar_pedidos            varchar(1),
    roteirizacao_crossdocking     numeric(1),
    frete_padrao                  varchar(2),
    id_tipo_despesa_pedagio       numeric(10),
    id_categoria_viagem           numeric(10),
    atualizar_coordenadas_cliente numeric(1),
    utiliza_monitoramento_viagem  numeric(1),
    layout_integracao             varchar(1),
    usuario_ws_visilog            varchar(100),
    senha_ws_visilog              varchar(100),
    id_api_carga_pathfind         numeric(10),
    id_api_carga_trafegus         numeric(10),
    codigo_pgr_padrao             varchar(20),
    id_api_ravex                  numeric(10),
    id_empresa_ravex              numeric(15),
    id_embarcador_ravex           numeric(15)
);

-- SITUACAO 0 = active. TIPO_CLASSIFICACAO 'CCO' marks the products whose
-- weight is reported apart.
CREATE TABLE norax_ven.produto (
    sequencial_produto    numeric(10) PRIMARY KEY,
    codigo_produto        numeric(15) NOT NULL,
    descricao             varchar(120) NOT NULL,
    sequencial_linha      numeric(10),
    codigo_material       numeric(10),
    situacao              numeric(1) NOT NULL DEFAULT 0,
    codigo_unidade_medida varchar(6),
    codigo_unidade_peso   varchar(6),
    unidade_medida_indea  varchar(6),
    tipo_classificacao    varchar(3),
    quantidade_caixa      numeric(15,3),
    peso_bruto            numeric(15,4),
    peso_liquido          numeric(15,4),
    preco_venda           numeric(15,4),
    id_integracao_ravex   numeric(15)
);
CREATE INDEX produto_codigo ON norax_ven.produto (codigo_produto);
CREATE INDEX produto_material ON norax_ven.produto (codigo_material);

-- Loads. The columns a new load is inserted with default here as the
-- importers would set them; EXPEDIDO = 1 (shipped) and EM_EXPEDICAO = 1
-- (being shipped) mark a load that can no longer be undone.
CREATE TABLE norax_ven.romaneio (
    sequencial_romaneio        numeric(10) PRIMARY KEY,
    codigo_empresa             numeric(10) NOT NULL,
    situacao                   varchar(1) NOT NULL DEFAULT 'A',
    data                       timestamp(0),
    data_saida                 timestamp(0),
    hora_saida                 varchar(5),
    exportacao                 numeric(1) DEFAULT 0,
    tipo_transporte            varchar(2),
    expedido                   numeric(1) NOT NULL DEFAULT 0,
    em_expedicao               numeric(1) NOT NULL DEFAULT 0,
    liberado                   numeric(1) DEFAULT 0,
    valor_frete                numeric(15,2) DEFAULT 0,
    local_expedicao            varchar(1),
    possui_romaneio_transbordo numeric(1) DEFAULT 0,
    transbordo_carga           numeric(1),
    codigo_modalidade_frete    varchar(2),
    frete                      varchar(1),
    km_inicial                 numeric(15,3) DEFAULT 0,
    km_final                   numeric(15,3) DEFAULT 0,
    vale                       numeric(15,2) DEFAULT 0,
    sobra                      numeric(15,2) DEFAULT 0,
    impresso_faturamento       numeric(1) DEFAULT 0,
    impresso_estoque           numeric(1) DEFAULT 0,
    nao_possui_bo              numeric(1) DEFAULT 0,
    nao_possui_cheque          numeric(1) DEFAULT 0,
    pagar_descarga             numeric(1) DEFAULT 0,
    pagar_entrega              numeric(1) DEFAULT 0,
    despesa_adicional_frete    numeric(15,2) DEFAULT 0,
    expedicao_palm             numeric(1) DEFAULT 0,
    valor_pedagio              numeric(15,2) DEFAULT 0,
    usuario_visto              varchar(128),
    codigo_veiculo             numeric(10),
    placa_veiculo              varchar(20),
    codigo_motorista           numeric(10),
    codigo_entregador          numeric(10),
    codigo_entregador2         numeric(10),
    sequencial_transportadora  numeric(10),
    cross_docking              numeric(1) DEFAULT 0,
    polyline_roteirizador      text,
    id_retorno_roteirizador    numeric(15),
    id_integracao_ravex        numeric(15),
    id_viagem_monitoramento    numeric(15),
    id_viagem_trafegus         numeric(15),
    status_monitoramento       numeric(2) DEFAULT 0
);
CREATE INDEX romaneio_empresa ON norax_ven.romaneio (codigo_empresa);
CREATE INDEX romaneio_retorno ON norax_ven.romaneio (id_retorno_roteirizador);

CREATE SEQUENCE norax_ven.sq_romaneio;
ALTER TABLE norax_ven.romaneio
    ALTER COLUMN sequencial_romaneio SET DEFAULT nextval('norax_ven.sq_romaneio');

-- Sales orders. FECHADO = 1: closed. SITUACAO 'C' cancelled, 'R' rejected.
-- SITUACAO_SINTEGRA: tax-registration check, 'H' enabled, 'B' blocked.
-- HORA_INICIAL / HORA_FINAL: delivery window in minutes; their difference is
-- the service time.
CREATE TABLE norax_ven.pedido (
    sequencial_pedido           numeric(10) PRIMARY KEY,
    codigo_empresa              numeric(10) NOT NULL,
    numero_pedido               numeric(15),
    codigo_cliente              numeric(10) NOT NULL,
    codigo_cliente_remessa      numeric(10),
    sequencial_local_entrega    numeric(10),
    codigo_representante        numeric(10),
    sequencial_categoria_pedido numeric(10),
    data_emissao                timestamp(0),
    data_entrega                timestamp(0),
    data_faturamento            timestamp(0),
    fechado                     numeric(1) NOT NULL DEFAULT 0,
    situacao                    varchar(1),
    situacao_sintegra           varchar(1),
    observacao                  varchar(4000),
    hora_inicial                numeric(5),
    hora_final                  numeric(5),
    valor                       numeric(15,2),
    sequencial_romaneio         numeric(10),
    ordem_carregamento          numeric(5),
    ordem_entrega               numeric(5),
    usuario_inclusao_romaneio   varchar(128),
    data_inclusao_romaneio      timestamp(0),
    rota_monitoramento_id       varchar(25),
    rota_monitoramento_codigo   varchar(9),
    rota_monitoramento_poi      varchar(15),
    id_integracao_ravex         numeric(15),
    id_entrega_monitoramento    numeric(15)
);
-- The order lists filter by company and by one of three dates.
CREATE INDEX pedido_empresa_emissao ON norax_ven.pedido (codigo_empresa, data_emissao);
CREATE INDEX pedido_empresa_entrega ON norax_ven.pedido (codigo_empresa, data_entrega);
CREATE INDEX pedido_empresa_faturamento ON norax_ven.pedido (codigo_empresa, data_faturamento);
CREATE INDEX pedido_romaneio ON norax_ven.pedido (sequencial_romaneio);
CREATE INDEX pedido_cliente ON norax_ven.pedido (codigo_cliente);

-- Order items. TIPO_UNIDADE_MEDIDA 'U': sold by unit, otherwise by weight.
-- EXPEDIDO = 1: shipped. ROTULO: label printed at loading; only items without
-- one still need routing. MODO_EMBARQUE 'B' items do not weigh what was shipped.
CREATE TABLE norax_ven.item_pedido (
    sequencial_item_pedido numeric(15) PRIMARY KEY,
    sequencial_pedido      numeric(10) NOT NULL,
    sequencial_produto     numeric(10) NOT NULL,
    tipo_unidade_medida    varchar(1),
    quantidade             numeric(15,4),
    quantidade_expedido    numeric(15,4),
    quantidade_peso        numeric(15,4),
    peso_medio_estoque     numeric(15,4),
    valor_unitario         numeric(15,4),
    expedido               numeric(1),
    modo_embarque          varchar(1),
    rotulo                 varchar(60),
    id_integracao_ravex    numeric(15)
);
CREATE INDEX item_pedido_pedido ON norax_ven.item_pedido (sequencial_pedido);
-- The order lists keep the items without a label (nullif(rotulo, '') IS NULL). Without
-- statistics on that expression the planner expects a handful of rows where there are thousands and
-- nests loops over the small tables for every one of them.
CREATE STATISTICS norax_ven.item_pedido_sem_rotulo ON (nullif(rotulo, '')) FROM norax_ven.item_pedido;

-- Lots picked for an item: a row here means the loading has started.
CREATE TABLE norax_ven.item_pedido_lote (
    id_item_pedido_lote    numeric(15) PRIMARY KEY,
    sequencial_item_pedido numeric(15) NOT NULL
);
CREATE INDEX item_pedido_lote_item ON norax_ven.item_pedido_lote (sequencial_item_pedido);

-- ---------------------------------------------------------------------------
-- Export bookkeeping
-- ---------------------------------------------------------------------------
CREATE SEQUENCE norax_ven.sq_pedido_integracao;

-- One row per order ever exported; SITUACAO_INTEGRACAO 'E' = sent.
CREATE TABLE norax_ven.pedido_integracao (
    id_pedido_integracao numeric(15) PRIMARY KEY
        DEFAULT nextval('norax_ven.sq_pedido_integracao'),
    sequencial_pedido    numeric(10) NOT NULL,
    situacao_pedido      varchar(1),
    situacao_integracao  varchar(1),
    nome_arquivo         varchar(500)
);
CREATE INDEX pedido_integracao_pedido ON norax_ven.pedido_integracao (sequencial_pedido);

CREATE SEQUENCE norax_ven.sq_cliente_integracao;

-- Clients sent to Visilog; 'P' asks for the client to be sent again.
CREATE TABLE norax_ven.cliente_integracao (
    id_cliente_integracao numeric(15) PRIMARY KEY
        DEFAULT nextval('norax_ven.sq_cliente_integracao'),
    codigo_cliente        numeric(10) NOT NULL,
    situacao_integracao   varchar(1),
    nome_arquivo          varchar(500)
);
CREATE INDEX cliente_integracao_cliente ON norax_ven.cliente_integracao (codigo_cliente);

-- ---------------------------------------------------------------------------
-- Routing returns
-- ---------------------------------------------------------------------------
CREATE SEQUENCE norax_ven.sq_retorno_roteirizador;

-- One row per import of a routing answer. SITUACAO 'P' pending, 'F' finished.
-- INCONSISTENCIAS holds why an undo was refused.
CREATE TABLE norax_ven.retorno_roteirizador (
    id_retorno_roteirizador numeric(15) PRIMARY KEY
        DEFAULT nextval('norax_ven.sq_retorno_roteirizador'),
    codigo_empresa          numeric(10) NOT NULL,
    data_importacao         timestamp(0),
    nome_arquivo            varchar(500),
    situacao                varchar(1),
    arquivo                 bytea,
    inconsistencias         text
);
CREATE INDEX retorno_roteirizador_empresa_data
    ON norax_ven.retorno_roteirizador (codigo_empresa, data_importacao);

CREATE SEQUENCE norax_ven.sq_retorno_roteirizador_pedido;

-- Orders linked by a return (the loads are reached through the orders).
CREATE TABLE norax_ven.retorno_roteirizador_pedido (
    id_retorno_roteirizador_pedido numeric(15) PRIMARY KEY
        DEFAULT nextval('norax_ven.sq_retorno_roteirizador_pedido'),
    id_retorno_roteirizador        numeric(15) NOT NULL,
    codigo_empresa                 numeric(10),
    sequencial_pedido              numeric(10) NOT NULL,
    placa                          varchar(20),
    ordem_carregamento             numeric(5),
    codigo_rota_visilog            numeric(15)
);
CREATE INDEX retorno_roteirizador_pedido_retorno
    ON norax_ven.retorno_roteirizador_pedido (id_retorno_roteirizador);
CREATE INDEX retorno_roteirizador_pedido_pedido
    ON norax_ven.retorno_roteirizador_pedido (sequencial_pedido);

CREATE SEQUENCE norax_ven.sq_retorno_roteirizador_incon;

-- Why an order (or, with SEQUENCIAL_PEDIDO 0, a route) was not imported.
CREATE TABLE norax_ven.retorno_roteirizador_inconsis (
    id_inconsistencia        numeric(15) PRIMARY KEY
        DEFAULT nextval('norax_ven.sq_retorno_roteirizador_incon'),
    sequencial_romaneio      numeric(10),
    sequencial_pedido        numeric(10),
    descricao_inconsistencia varchar(4000),
    codigo_empresa           numeric(10),
    data_importacao          timestamp(0),
    placa                    varchar(20)
);
CREATE INDEX retorno_roteirizador_inconsis_pedido
    ON norax_ven.retorno_roteirizador_inconsis (sequencial_pedido);
