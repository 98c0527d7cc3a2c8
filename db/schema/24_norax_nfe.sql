-- Schema norax_nfe: electronic invoices and the NF-e manager settings.

-- NF-e manager service of each company (EDOC_SENHA is a secret).
CREATE TABLE norax_nfe.parametros (
    codigo_empresa numeric(10) PRIMARY KEY,
    edoc_host      varchar(200),
    edoc_porta     varchar(10),
    edoc_grupo     varchar(60),
    edoc_usuario   varchar(100),
    edoc_senha     varchar(200)
);

-- SITUACAO 'A' = authorised.
CREATE TABLE norax_nfe.nota_fiscal (
    id_nota_fiscal              numeric(15) PRIMARY KEY,
    codigo_empresa              numeric(10),
    sequencial_nota_saida       numeric(15),
    numero                      numeric(15),
    serie                       varchar(5),
    situacao                    varchar(1),
    id_integracao_monitoramento numeric(15)
);
CREATE INDEX nota_fiscal_nota_saida ON norax_nfe.nota_fiscal (sequencial_nota_saida);

CREATE TABLE norax_nfe.item_nota (
    id_item_nota                numeric(15) PRIMARY KEY,
    id_nota_fiscal              numeric(15) NOT NULL,
    codigo_produto              numeric(15),
    unidade_medida              varchar(6),
    valor_unitario              numeric(15,4),
    quantidade_volumes          numeric(15,3),
    id_integracao_monitoramento numeric(15)
);
CREATE INDEX item_nota_nota_fiscal ON norax_nfe.item_nota (id_nota_fiscal);
