-- Schema norax_fin: clients and their registrations.

CREATE TABLE norax_fin.regiao_venda (
    sequencial_regiao_venda numeric(10) PRIMARY KEY,
    nome                    varchar(60) NOT NULL
);

CREATE TABLE norax_fin.representante (
    codigo_representante numeric(10) PRIMARY KEY,
    razao_social         varchar(100) NOT NULL,
    nome_fantasia        varchar(60)
);

CREATE TABLE norax_fin.tipo_cliente (
    sequencial_tipo_cliente numeric(10) PRIMARY KEY,
    descricao               varchar(60) NOT NULL,
    id_integracao_ravex     numeric(15)
);

-- Client class sent to the routing programs as its channel (CODIGO, 5 chars).
CREATE TABLE norax_fin.tipo_cadastro (
    id_tipo_cadastro numeric(10) PRIMARY KEY,
    codigo           varchar(10) NOT NULL
);

-- Cities by IBGE code, used to name a city the tax authority gives by code.
CREATE TABLE norax_fin.cidade (
    codigo_municipio_ibge numeric(7) PRIMARY KEY,
    descricao             varchar(60) NOT NULL,
    uf                    varchar(2)  NOT NULL
);
CREATE INDEX cidade_uf_descricao ON norax_fin.cidade (uf, descricao);

-- Coordinates are numbers: the return files carry them as text and the
-- database converts them.
CREATE TABLE norax_fin.cliente (
    codigo_cliente          numeric(10) PRIMARY KEY,
    razao_social            varchar(100) NOT NULL,
    nome_fantazia           varchar(60),
    cgc                     varchar(20),
    tipo_pessoa             varchar(1),
    inscricao_estadual      varchar(20),
    endereco                varchar(100),
    numero                  varchar(15),
    bairro                  varchar(60),
    cidade                  varchar(60),
    uf                      varchar(2),
    cep                     varchar(10),
    e_mail                  varchar(100),
    contato                 varchar(60),
    situacao                varchar(1),
    latitude                numeric,
    longitude               numeric,
    id_entidade             numeric(10),
    sequencial_tipo_cliente numeric(10),
    id_tipo_cadastro        numeric(10),
    sequencial_regiao_venda numeric(10),
    id_setor_entrega        numeric(10),
    id_integracao_ravex     numeric(15),
    id_cidade_ravex         numeric(15),
    id_uf_ravex             numeric(15)
);
CREATE INDEX cliente_cgc ON norax_fin.cliente (cgc);

-- Alternative delivery places of a client.
CREATE TABLE norax_fin.local_entrega (
    sequencial_local_entrega numeric(10) PRIMARY KEY,
    codigo_cliente           numeric(10) NOT NULL,
    endereco                 varchar(100),
    numero                   varchar(15),
    bairro                   varchar(60),
    cidade                   varchar(60),
    uf                       varchar(2),
    cep                      varchar(10),
    latitude                 numeric,
    longitude                numeric,
    id_cidade_ravex          numeric(15),
    id_uf_ravex              numeric(15)
);
CREATE INDEX local_entrega_cliente ON norax_fin.local_entrega (codigo_cliente);

CREATE SEQUENCE norax_fin.sq_ocorrencia_cliente;

CREATE TABLE norax_fin.ocorrencia_cliente (
    sequencial_ocorrencia_cliente numeric(15) PRIMARY KEY
        DEFAULT nextval('norax_fin.sq_ocorrencia_cliente'),
    codigo_cliente                numeric(10) NOT NULL,
    data                          timestamp(0),
    tipo_consulta                 varchar(1),
    tipo_ocorrencia               numeric(3),
    historico                     varchar(4000),
    data_criacao                  timestamp(0),
    usuario                       varchar(128),
    nome_arquivo                  varchar(200),
    -- the registration answer as text (XML lines)
    arquivo                       text
);
CREATE INDEX ocorrencia_cliente_cliente ON norax_fin.ocorrencia_cliente (codigo_cliente);

CREATE SEQUENCE norax_fin.sq_historico_bloqueio_cliente;

CREATE TABLE norax_fin.historico_bloqueio_cliente (
    id_historico_bloqueio numeric(15) PRIMARY KEY
        DEFAULT nextval('norax_fin.sq_historico_bloqueio_cliente'),
    codigo_cliente        numeric(10) NOT NULL,
    data                  timestamp(0),
    motivo                varchar(200),
    tipo                  varchar(1),
    usuario               varchar(128),
    tipo_motivo           numeric(3)
);
CREATE INDEX historico_bloqueio_cliente_cliente ON norax_fin.historico_bloqueio_cliente (codigo_cliente);
