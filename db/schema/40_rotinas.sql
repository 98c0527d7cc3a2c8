-- Host routines. PostgreSQL has no packages: SCHEMA.PKG.ROUTINE is written
-- schema.pkg_routine. Each does the least its callers rely on.

-- The texts below are UTF-8 whatever the database's encoding.
SET client_encoding = 'UTF8';

-- ---------------------------------------------------------------------------
-- Current company of the database session
-- ---------------------------------------------------------------------------
-- Kept in a session setting so it follows the connection, not a table row.
CREATE PROCEDURE norax.pkg_norax_set_empresa(empresa numeric)
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM set_config('norax.empresa', coalesce(empresa::text, ''), false);
END
$$;

-- 0 while no company has been set in the session.
CREATE FUNCTION norax.pkg_norax_get_empresa()
RETURNS integer
LANGUAGE sql
STABLE
AS $$
    SELECT coalesce(nullif(current_setting('norax.empresa', true), '')::numeric, 0)::integer
$$;

-- ---------------------------------------------------------------------------
-- National-language settings of the session
-- ---------------------------------------------------------------------------
-- Dates written as text by the module come as dd/mm/yyyy.
CREATE PROCEDURE norax.set_nls_parameters()
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM set_config('datestyle', 'ISO, DMY', false);
END
$$;

-- ---------------------------------------------------------------------------
-- User-facing wording of an error text
-- ---------------------------------------------------------------------------
-- The module hands over the server's full text (severity, SQLSTATE, message,
-- then DETAIL/CONTEXT/... lines). The user sees the message alone; a message
-- raised on purpose by a routine therefore reaches the user as written. Texts
-- that do not come from the server pass through unchanged.
CREATE FUNCTION norax.pkg_erro_mensagem_erro(p_erro text)
RETURNS text
LANGUAGE plpgsql
IMMUTABLE
AS $$
DECLARE
    v_linha    text;
    v_mensagem text := '';
    v_antes    text;
BEGIN
    IF p_erro IS NULL THEN
        RETURN NULL;
    END IF;

    FOREACH v_linha IN ARRAY regexp_split_to_array(replace(p_erro, E'\r', ''), E'\n') LOOP
        EXIT WHEN v_mensagem <> '' AND v_linha ~*
            '^\s*(DETAIL|HINT|CONTEXT|QUERY|STATEMENT|LOCATION|LINE [0-9]+|DETALHE|DICA|CONTEXTO|COMANDO|LOCAL|LINHA [0-9]+)\s*:';
        IF v_mensagem = '' AND btrim(v_linha) = '' THEN
            CONTINUE;
        END IF;
        v_mensagem := v_mensagem || CASE WHEN v_mensagem = '' THEN '' ELSE E'\n' END || v_linha;
    END LOOP;

    -- Peel the prefixes in any order: severity, SQLSTATE (alone or labelled),
    -- an Oracle-style code.
    LOOP
        v_antes := v_mensagem;
        v_mensagem := regexp_replace(v_mensagem, '^\s*(ERROR|ERRO|FATAL|PANIC|WARNING|AVISO)\s*:\s*', '');
        v_mensagem := regexp_replace(v_mensagem, '^\s*SQLSTATE\s*[:=]?\s*[0-9A-Z]{5}\s*:?\s*', '', 'i');
        v_mensagem := regexp_replace(v_mensagem, '^\s*(?=[0-9A-Z]{0,4}[0-9])[0-9A-Z]{5}:\s*', '');
        v_mensagem := regexp_replace(v_mensagem, '^\s*ORA-[0-9]{5}:\s*', '');
        EXIT WHEN v_mensagem = v_antes;
    END LOOP;

    v_mensagem := btrim(v_mensagem, E' \t\n');
    IF v_mensagem = '' THEN
        RETURN btrim(p_erro, E' \t\r\n');
    END IF;
    RETURN v_mensagem;
END
$$;

-- ---------------------------------------------------------------------------
-- Online accounting inconsistencies
-- ---------------------------------------------------------------------------
-- There is no online accounting in this database, so nothing is ever pending:
-- recording adds no rows and resetting has nothing to reset. The caller empties
-- norax_fis.inconsistencia_contabilizacao itself.
CREATE PROCEDURE norax_fis.pkg_inconsistencia_contabil_grava_inconsistencia()
LANGUAGE plpgsql
AS $$
BEGIN
    NULL;
END
$$;

CREATE PROCEDURE norax_fis.pkg_inconsistencia_contabil_zera_inconsistencia()
LANGUAGE plpgsql
AS $$
BEGIN
    NULL;
END
$$;

-- ---------------------------------------------------------------------------
-- Company permission of the session's user
-- ---------------------------------------------------------------------------
-- Decided on the login user (Oracle's USER): session_user stays the login
-- under SET ROLE norax_user, while current_user inside this SECURITY DEFINER
-- function would be its owner. SECURITY DEFINER: users can check their
-- permission without reading the whole table.
CREATE FUNCTION norax.permissao_empresa(p_codigo_empresa numeric)
RETURNS integer
LANGUAGE sql
STABLE
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
    SELECT CASE WHEN EXISTS (
               SELECT 1
                 FROM norax.permissao_usuario_empresa p
                WHERE p.codigo_empresa = p_codigo_empresa
                  AND p.usuario = session_user::text)
           THEN 1 ELSE 0 END
$$;

-- ---------------------------------------------------------------------------
-- Digits of a text
-- ---------------------------------------------------------------------------
-- A text without digits gives NULL, as an empty text does in the host's
-- original database.
CREATE FUNCTION norax.so_numero(p_texto text)
RETURNS text
LANGUAGE sql
IMMUTABLE
PARALLEL SAFE
AS $$
    SELECT nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '')
$$;

-- ---------------------------------------------------------------------------
-- Telephone of a registered entity
-- ---------------------------------------------------------------------------
-- The second argument selects a kind of telephone in the host; an entity here
-- has one telephone, so it is accepted and not used.
CREATE FUNCTION norax_ven.pkg_entidade_telefone_entidade(p_id_entidade numeric,
                                                         p_tipo_telefone text DEFAULT NULL)
RETURNS text
LANGUAGE sql
STABLE
AS $$
    SELECT e.telefone FROM norax_ven.entidade e WHERE e.id_entidade = p_id_entidade
$$;

-- ---------------------------------------------------------------------------
-- Undo of a routing return
-- ---------------------------------------------------------------------------
-- Deletes the loads the return created, after taking its orders off them, and
-- the return itself. A load that has left (EXPEDIDO), is being shipped
-- (EM_EXPEDICAO) or whose loading has started (lots picked for its items)
-- cannot be undone: then nothing changes and the reason goes to
-- retorno_roteirizador.inconsistencias, which the console shows.
CREATE PROCEDURE norax_ven.pkg_romaneio_desfazer_roteirizados(p_id_retorno_roteirizador numeric)
LANGUAGE plpgsql
AS $$
DECLARE
    v_romaneios numeric[];
    v_motivos   text;
BEGIN
    PERFORM 1
       FROM norax_ven.retorno_roteirizador r
      WHERE r.id_retorno_roteirizador = p_id_retorno_roteirizador
        FOR UPDATE;
    IF NOT FOUND THEN
        RETURN;
    END IF;

    -- File imports reach their loads only through the linked orders; a route
    -- retrieved from a service also records the return on the load.
    SELECT array_agg(DISTINCT x.sequencial_romaneio)
      INTO v_romaneios
      FROM (SELECT p.sequencial_romaneio
              FROM norax_ven.retorno_roteirizador_pedido rp
              JOIN norax_ven.pedido p ON p.sequencial_pedido = rp.sequencial_pedido
             WHERE rp.id_retorno_roteirizador = p_id_retorno_roteirizador
               AND p.sequencial_romaneio IS NOT NULL
            UNION
            SELECT r.sequencial_romaneio
              FROM norax_ven.romaneio r
             WHERE r.id_retorno_roteirizador = p_id_retorno_roteirizador) x;

    PERFORM 1
       FROM norax_ven.romaneio r
      WHERE r.sequencial_romaneio = ANY (v_romaneios)
        FOR UPDATE;

    SELECT string_agg(format('Romaneio %s: %s.', m.sequencial_romaneio, m.motivo),
                      E'\n' ORDER BY m.sequencial_romaneio, m.ordem)
      INTO v_motivos
      FROM (SELECT r.sequencial_romaneio, 1 AS ordem, 'já foi expedido' AS motivo
              FROM norax_ven.romaneio r
             WHERE r.sequencial_romaneio = ANY (v_romaneios)
               AND coalesce(r.expedido, 0) = 1
            UNION ALL
            SELECT r.sequencial_romaneio, 2, 'está em expedição'
              FROM norax_ven.romaneio r
             WHERE r.sequencial_romaneio = ANY (v_romaneios)
               AND coalesce(r.em_expedicao, 0) = 1
            UNION ALL
            SELECT DISTINCT p.sequencial_romaneio, 3, 'carregamento já iniciado'
              FROM norax_ven.pedido p
              JOIN norax_ven.item_pedido i ON i.sequencial_pedido = p.sequencial_pedido
              JOIN norax_ven.item_pedido_lote l ON l.sequencial_item_pedido = i.sequencial_item_pedido
             WHERE p.sequencial_romaneio = ANY (v_romaneios)) m;

    IF v_motivos IS NOT NULL THEN
        UPDATE norax_ven.retorno_roteirizador
           SET inconsistencias = 'A rota não pode ser desfeita:' || E'\n' || v_motivos
         WHERE id_retorno_roteirizador = p_id_retorno_roteirizador;
        RETURN;
    END IF;

    UPDATE norax_ven.pedido
       SET sequencial_romaneio       = NULL,
           ordem_carregamento        = NULL,
           ordem_entrega             = NULL,
           usuario_inclusao_romaneio = NULL,
           data_inclusao_romaneio    = NULL
     WHERE sequencial_romaneio = ANY (v_romaneios);

    -- Toll expenses posted for the trips go with them.
    DELETE FROM norax_fro.item_lancamento_despesa i
     WHERE i.sequencial_controle IN (SELECT d.sequencial_controle
                                       FROM norax_fro.lancamento_despesa d
                                      WHERE d.sequencial_romaneio = ANY (v_romaneios));
    DELETE FROM norax_fro.lancamento_despesa d
     WHERE d.sequencial_romaneio = ANY (v_romaneios);

    DELETE FROM norax_ven.romaneio r
     WHERE r.sequencial_romaneio = ANY (v_romaneios);
    DELETE FROM norax_ven.retorno_roteirizador_pedido rp
     WHERE rp.id_retorno_roteirizador = p_id_retorno_roteirizador;
    DELETE FROM norax_ven.retorno_roteirizador r
     WHERE r.id_retorno_roteirizador = p_id_retorno_roteirizador;
END
$$;

-- ---------------------------------------------------------------------------
-- Delivery sequence of a load
-- ---------------------------------------------------------------------------
-- Numbers ORDEM_ENTREGA 1..n keeping the current order. Orders without one go
-- last, in the stop order the routing program gave them (the import's link
-- row), then by order number, so every load ends with a gap-free sequence.
CREATE PROCEDURE norax_ven.pkg_romaneio_ajusta_sequencia_pedidos(p_sequencial_romaneio numeric)
LANGUAGE plpgsql
AS $$
BEGIN
    UPDATE norax_ven.pedido p
       SET ordem_entrega = s.nova_ordem
      FROM (SELECT q.sequencial_pedido,
                   row_number() OVER (ORDER BY q.ordem_entrega NULLS LAST,
                                               (SELECT rp.ordem_carregamento
                                                  FROM norax_ven.retorno_roteirizador_pedido rp
                                                 WHERE rp.sequencial_pedido = q.sequencial_pedido
                                                 ORDER BY rp.id_retorno_roteirizador_pedido DESC
                                                 LIMIT 1) NULLS LAST,
                                               q.sequencial_pedido) AS nova_ordem
              FROM norax_ven.pedido q
             WHERE q.sequencial_romaneio = p_sequencial_romaneio) s
     WHERE p.sequencial_pedido = s.sequencial_pedido
       AND p.ordem_entrega IS DISTINCT FROM s.nova_ordem;
END
$$;
