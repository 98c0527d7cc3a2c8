-- Schema norax_mat: states, materials and their classification, suppliers,
-- outgoing invoices and the integration console tables.

CREATE TABLE norax_mat.estado (
    uf   varchar(2) PRIMARY KEY,
    nome varchar(60) NOT NULL
);

CREATE TABLE norax_mat.familia (
    codigo_familia numeric(10) PRIMARY KEY,
    nome           varchar(60) NOT NULL
);

-- Group codes are numbered within their family.
CREATE TABLE norax_mat.grupo (
    codigo_familia numeric(10) NOT NULL,
    codigo_grupo   numeric(10) NOT NULL,
    nome           varchar(60) NOT NULL,
    ativo          numeric(1)  NOT NULL DEFAULT 1,
    PRIMARY KEY (codigo_familia, codigo_grupo)
);

CREATE TABLE norax_mat.material (
    codigo_material numeric(10) PRIMARY KEY,
    codigo_familia  numeric(10),
    codigo_grupo    numeric(10)
);

CREATE TABLE norax_mat.fornecedor (
    codigo_fornecedor numeric(10) PRIMARY KEY,
    id_entidade       numeric(10)
);
CREATE INDEX fornecedor_entidade ON norax_mat.fornecedor (id_entidade);

-- Outgoing invoice of an order (UF: origin state, UF_DEST: destination state).
CREATE TABLE norax_mat.nota_saida (
    sequencial_nota_saida numeric(15) PRIMARY KEY,
    codigo_empresa        numeric(10),
    sequencial_pedido     numeric(10),
    numero_documento      numeric(15),
    uf                    varchar(2),
    uf_dest               varchar(2),
    peso_bruto            numeric(15,3),
    peso_liquido          numeric(15,3),
    valor_total           numeric(15,2),
    quantidade_volumes    numeric(15,3)
);
CREATE INDEX nota_saida_pedido ON norax_mat.nota_saida (sequencial_pedido);

-- Return (devolution) of an outgoing invoice.
CREATE TABLE norax_mat.nota_devolucao (
    sequencial_nota_devolucao numeric(15) PRIMARY KEY,
    sequencial_nota_saida     numeric(15) NOT NULL
);
CREATE INDEX nota_devolucao_nota_saida ON norax_mat.nota_devolucao (sequencial_nota_saida);

-- Integration console: one row per outside service account. SENHA and TOKEN
-- are secrets; nothing may display or log them.
CREATE TABLE norax_mat.integracao_api (
    id_integracao_api numeric(10) PRIMARY KEY,
    nome              varchar(100) NOT NULL,
    dominio           varchar(100),
    usuario           varchar(100),
    senha             varchar(200),
    token             varchar(4000),
    url               varchar(500)
);

-- One row per callable resource. STORED_PROCEDURE is the path appended to the
-- API's URL. PONTEIRO_INTEGRACAO dates the last exchange of the resource (it
-- ages the token and starts the route-retrieval window).
CREATE TABLE norax_mat.integracao_recurso (
    id_integracao_recurso numeric(10) PRIMARY KEY,
    id_integracao_api     numeric(10) NOT NULL,
    nome_recurso          varchar(100) NOT NULL,
    stored_procedure      varchar(500),
    ponteiro_integracao   timestamp(0),
    frequencia            numeric(10)
);
CREATE INDEX integracao_recurso_api_nome
    ON norax_mat.integracao_recurso (id_integracao_api, upper(nome_recurso));

CREATE SEQUENCE norax_mat.sq_integracao_log;

CREATE TABLE norax_mat.integracao_log (
    id_integracao_log     numeric(15) PRIMARY KEY
        DEFAULT nextval('norax_mat.sq_integracao_log'),
    id_integracao_recurso numeric(10),
    timestamp_log         timestamp(0),
    identificador         varchar(500),
    chave                 varchar(100),
    situacao              varchar(100),
    json_envio            text,
    json_retorno          text,
    mensagem_retorno      varchar(2000),
    resolve_integracao    numeric(1)
);
CREATE INDEX integracao_log_recurso ON norax_mat.integracao_log (id_integracao_recurso);
