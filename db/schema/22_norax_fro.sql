-- Schema norax_fro: fleet (vehicles, their owners, models and types) and trip
-- expenses.

CREATE TABLE norax_fro.modelo (
    codigo_modelo numeric(10) PRIMARY KEY,
    descricao     varchar(60) NOT NULL
);

-- Owner of a vehicle: the company itself or a carrier (matched to carriers and
-- suppliers by tax number).
CREATE TABLE norax_fro.proprietario (
    codigo_proprietario numeric(10) PRIMARY KEY,
    descricao           varchar(100) NOT NULL,
    cnpj_cpf            varchar(20),
    id_integracao_ravex numeric(15)
);

-- Denomination of a vehicle ("Caminhão baú", ...).
CREATE TABLE norax_fro.descricao_equipamento (
    id_descricao_equipamento numeric(10) PRIMARY KEY,
    descricao                varchar(200) NOT NULL
);

-- Fleet type: capacities sent to the routing service as the vehicle type.
CREATE TABLE norax_fro.tipo_frota (
    codigo_tipo         numeric(10) PRIMARY KEY,
    capacidade_kg       numeric(15,3),
    capacidade_m3       numeric(15,3),
    id_integracao_ravex numeric(15)
);

-- ATIVO_INATIVO 'A' = active. TIPO_RODADO is the wheel-type code ('00'..'05').
CREATE TABLE norax_fro.equipamento (
    codigo_equipamento       numeric(10) PRIMARY KEY,
    numero_placa             varchar(20),
    uf_placa                 varchar(2),
    ativo_inativo            varchar(1) NOT NULL DEFAULT 'A',
    numero_patrimonio        varchar(20),
    id_bem                   numeric(10),
    codigo_modelo            numeric(10),
    codigo_proprietario      numeric(10),
    id_descricao_equipamento numeric(10),
    codigo_tipo              numeric(10),
    tipo_rodado              varchar(2),
    capacidade_carga         numeric(15,3),
    capacidade_m3            numeric(15,3),
    tara_kg                  numeric(15,3),
    id_integracao_ravex      numeric(15),
    id_integracao_trafegus   numeric(15)
);
CREATE INDEX equipamento_placa ON norax_fro.equipamento (numero_placa);
-- Plates arrive written in several ways (ABC-1234, ABC 1234, ABC1234); the
-- lookups compare them with hyphens and blanks removed.
CREATE INDEX equipamento_placa_normalizada
    ON norax_fro.equipamento ((replace(replace(trim(numero_placa), '-', ''), ' ', '')));

CREATE VIEW norax_fro.v_equipamento AS
SELECT codigo_equipamento,
       numero_placa,
       uf_placa,
       ativo_inativo,
       numero_patrimonio,
       id_bem,
       codigo_modelo,
       codigo_proprietario,
       id_descricao_equipamento,
       codigo_tipo,
       tipo_rodado,
       capacidade_carga,
       capacidade_m3,
       tara_kg,
       id_integracao_ravex,
       id_integracao_trafegus
  FROM norax_fro.equipamento;

CREATE TABLE norax_fro.tipo_despesa (
    sequencial_tipo_despesa numeric(10) PRIMARY KEY,
    id_grupo_despesa        numeric(10),
    necessita_aprovacao     numeric(1)
);

CREATE SEQUENCE norax_fro.sq_lancamento_despesa;

-- Expense header of one trip (load).
CREATE TABLE norax_fro.lancamento_despesa (
    sequencial_controle  numeric(15) PRIMARY KEY
        DEFAULT nextval('norax_fro.sq_lancamento_despesa'),
    codigo_equipamento   numeric(10),
    codigo_proprietario  numeric(10),
    data_viagem          timestamp(0),
    data_final_viagem    timestamp(0),
    quantidade_entrega   numeric(5),
    km_inicial           numeric(15,3),
    km_final             numeric(15,3),
    sequencial_romaneio  numeric(10),
    id_categoria_viagem  numeric(10)
);
CREATE INDEX lancamento_despesa_romaneio ON norax_fro.lancamento_despesa (sequencial_romaneio);

CREATE SEQUENCE norax_fro.sq_item_lancamento_despesa;

CREATE TABLE norax_fro.item_lancamento_despesa (
    sequencial_item_lancamento numeric(15) PRIMARY KEY
        DEFAULT nextval('norax_fro.sq_item_lancamento_despesa'),
    sequencial_controle        numeric(15) NOT NULL,
    sequencial_tipo_despesa    numeric(10) NOT NULL,
    data_ocorrencia            timestamp(0),
    valor_despesa              numeric(15,2),
    id_grupo_despesa           numeric(10),
    origem                     varchar(1),
    codigo_fornecedor          numeric(10),
    situacao_aprovacao         varchar(1),
    data_criacao               timestamp(0),
    usuario_criacao            varchar(128)
);
CREATE INDEX item_lancamento_despesa_controle
    ON norax_fro.item_lancamento_despesa (sequencial_controle, sequencial_tipo_despesa);
