-- Demo login role: logistica (no password; local connections are trusted in
-- the demo cluster). It works with the three demo companies. Roles belong to
-- the cluster, so a second demo database finds it already there.

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'logistica') THEN
        -- Two demo databases loaded at once may both find it missing.
        BEGIN
            CREATE ROLE logistica LOGIN;
        EXCEPTION WHEN duplicate_object OR unique_violation THEN
            NULL;
        END;
    END IF;
    IF NOT pg_has_role('logistica', 'norax_user', 'MEMBER') THEN
        BEGIN
            GRANT norax_user TO logistica;
        EXCEPTION WHEN unique_violation THEN
            NULL;
        END;
    END IF;
END
$$;

INSERT INTO norax.permissao_usuario_empresa (usuario, codigo_empresa)
SELECT 'logistica', e.codigo_empresa FROM norax_fis.empresa e;

-- Whoever loaded the demo may open the console on it too.
INSERT INTO norax.permissao_usuario_empresa (usuario, codigo_empresa)
SELECT session_user, e.codigo_empresa
  FROM norax_fis.empresa e
 WHERE session_user <> 'logistica';
