-- Schema norax: system configuration, registration-query cache, company
-- permissions and the two per-session tables (key lists and host session rows).

-- ---------------------------------------------------------------------------
-- Session key
-- ---------------------------------------------------------------------------
-- A backend pid alone is reused by the server after a session ends, so the key
-- also carries the backend's start time: pid:epoch. It is cached in a custom
-- setting so pg_stat_activity is read once per session; a rolled-back
-- transaction may drop the cache, but recomputing yields the same key.
-- SECURITY DEFINER because the stale-row clean-up touches base tables that
-- ordinary roles cannot see.
CREATE FUNCTION norax.sessao_atual()
RETURNS text
LANGUAGE plpgsql
VOLATILE
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_pid    text := pg_backend_pid()::text;
    v_sessao text := current_setting('norax.sessao', true);
BEGIN
    -- A cached key is trusted only when it names this backend; anything else
    -- (unset, or set by hand) is recomputed.
    IF v_sessao IS NOT NULL AND split_part(v_sessao, ':', 1) = v_pid THEN
        RETURN v_sessao;
    END IF;

    SELECT v_pid || ':' || extract(epoch FROM a.backend_start)::text
      INTO v_sessao
      FROM pg_stat_get_activity(pg_backend_pid()) a;

    PERFORM set_config('norax.sessao', v_sessao, false);

    -- Rows left by a dead backend that had the same pid would otherwise stay
    -- forever (nobody else can ever match their key).
    DELETE FROM norax.clausula_in_dados
     WHERE sessao LIKE v_pid || ':%' AND sessao <> v_sessao;
    DELETE FROM norax.norax_session_dados
     WHERE sessao LIKE v_pid || ':%' AND sessao <> v_sessao;

    RETURN v_sessao;
END
$$;

-- ---------------------------------------------------------------------------
-- Key lists (CLAUSULA_IN)
-- ---------------------------------------------------------------------------
-- Other statements join or test IN against these lists, and every user fills
-- the same small keys (1..4), so each session must see only its own rows.
CREATE TABLE norax.clausula_in_dados (
    id_clausula_in bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    sessao         text          NOT NULL DEFAULT norax.sessao_atual(),
    chave          integer       NOT NULL,
    numero         numeric,
    caracter       varchar(4000),
    data           timestamp(0)
);
CREATE INDEX clausula_in_dados_sessao_chave ON norax.clausula_in_dados (sessao, chave);

-- The scalar sub-select makes the key an init-plan: computed once per
-- statement and usable by the (sessao, chave) index.
CREATE VIEW norax.clausula_in AS
SELECT chave, numero, caracter, data
  FROM norax.clausula_in_dados
 WHERE sessao = (SELECT norax.sessao_atual())
  WITH CHECK OPTION;

-- ---------------------------------------------------------------------------
-- Host session rows (NORAX_SESSION)
-- ---------------------------------------------------------------------------
-- The host writes its connection parameters here right before handing the
-- connection over; the module reads and deletes them. Private per session for
-- the same reason as the key lists.
CREATE TABLE norax.norax_session_dados (
    id_norax_session bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    sessao           text          NOT NULL DEFAULT norax.sessao_atual(),
    name             varchar(200)  NOT NULL,
    c_value          varchar(4000),
    n_value          numeric
);
CREATE INDEX norax_session_dados_sessao_name ON norax.norax_session_dados (sessao, name);

CREATE VIEW norax.norax_session AS
SELECT name, c_value, n_value
  FROM norax.norax_session_dados
 WHERE sessao = (SELECT norax.sessao_atual())
  WITH CHECK OPTION;

-- ---------------------------------------------------------------------------
-- System configuration: a single row.
-- ---------------------------------------------------------------------------
CREATE TABLE norax.config_norax (
    id_config_norax     smallint PRIMARY KEY DEFAULT 1 CHECK (id_config_norax = 1),
    codigo_pais_empresa numeric(5),
    -- The Visilog route service: its endpoint URL and the namespace of its messages.
    endereco_servico_visilog  varchar(500),
    namespace_servico_visilog varchar(500)
);

-- ---------------------------------------------------------------------------
-- Cache of state tax-registration answers (one day).
-- ---------------------------------------------------------------------------
-- The writer deletes (cnpj, uf) before inserting it again, so the pair is the key.
CREATE TABLE norax.cache_cadastro (
    cnpj varchar(20)   NOT NULL,
    uf   varchar(2)    NOT NULL,
    xml  varchar(4000),
    data timestamp(0)  NOT NULL DEFAULT date_trunc('second', statement_timestamp())::timestamp, -- SYSDATE
    PRIMARY KEY (cnpj, uf)
);
CREATE INDEX cache_cadastro_data ON norax.cache_cadastro (data);

-- ---------------------------------------------------------------------------
-- Which database user may work with which company.
-- ---------------------------------------------------------------------------
CREATE TABLE norax.permissao_usuario_empresa (
    usuario        varchar(128) NOT NULL,
    codigo_empresa numeric(10)  NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);
