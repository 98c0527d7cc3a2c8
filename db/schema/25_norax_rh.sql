-- Schema norax_rh: employees (drivers and their assistants).

CREATE TABLE norax_rh.funcionario (
    codigo_funcionario    numeric(10) PRIMARY KEY,
    nome                  varchar(100) NOT NULL,
    id_entidade           numeric(10),
    id_motorista_trafegus numeric(15)
);
CREATE INDEX funcionario_entidade ON norax_rh.funcionario (id_entidade);
