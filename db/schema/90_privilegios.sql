-- What the group role norax_user may do. Users are made members of it.

GRANT USAGE ON SCHEMA norax, norax_ven, norax_fin, norax_fis, norax_fro,
                      norax_mat, norax_nfe, norax_rh
   TO norax_user;

GRANT SELECT, INSERT, UPDATE, DELETE
   ON ALL TABLES IN SCHEMA norax, norax_ven, norax_fin, norax_fis, norax_fro,
                           norax_mat, norax_nfe, norax_rh
   TO norax_user;

GRANT USAGE, SELECT
   ON ALL SEQUENCES IN SCHEMA norax, norax_ven, norax_fin, norax_fis, norax_fro,
                              norax_mat, norax_nfe, norax_rh
   TO norax_user;

GRANT EXECUTE
   ON ALL ROUTINES IN SCHEMA norax, norax_ven, norax_fin, norax_fis, norax_fro,
                             norax_mat, norax_nfe, norax_rh
   TO norax_user;

-- Per-session rows are reached through their views only: the base tables hold
-- every session's rows.
REVOKE ALL ON norax.clausula_in_dados, norax.norax_session_dados FROM norax_user;

-- Users read their company permissions; granting them is an administrator's job.
REVOKE INSERT, UPDATE, DELETE ON norax.permissao_usuario_empresa FROM norax_user;
