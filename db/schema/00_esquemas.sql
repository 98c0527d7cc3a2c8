-- Stand-in for the ERP host database: one schema per host schema and the
-- group role the module's own connection switches to (SET ROLE norax_user).
-- Roles live in the cluster, not in the database, so the guard lets the same
-- script load into a second database of the same cluster.

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'norax_user') THEN
        CREATE ROLE norax_user NOLOGIN;
    END IF;
END
$$;

CREATE SCHEMA norax;
CREATE SCHEMA norax_ven;
CREATE SCHEMA norax_fin;
CREATE SCHEMA norax_fis;
CREATE SCHEMA norax_fro;
CREATE SCHEMA norax_mat;
CREATE SCHEMA norax_nfe;
CREATE SCHEMA norax_rh;
