-- The demo companies' NF-e manager ("Manager eDoc"): the fake one that
-- ./run console starts (apps/servicos-simulados, port 18471). Orders of
-- category 2 have their client's state registration checked through it before
-- export; it reports the Cantina da Nonna (client 1008) as not enabled, so its
-- orders are blocked.

SET client_encoding = 'UTF8';

INSERT INTO norax_nfe.parametros
    (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, edoc_usuario, edoc_senha)
SELECT e.codigo_empresa, 'http://127.0.0.1', '18471', 'demo', 'manager.demo', 'demo'
  FROM norax_fis.empresa e
 WHERE e.codigo_empresa IN (1, 2, 3);
