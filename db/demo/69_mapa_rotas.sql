-- Where the route map starts each load: the demo companies' own addresses.
-- Clients and delivery places got their coordinates in 20_cadastros.sql
-- (client 1007 and delivery place 3 have none, so the map lists them apart).
-- The two routed Pathfind/Trafegus loads carry the path the routing program
-- drew, as an encoded polyline from the depot through their stops.

UPDATE norax_fis.empresa e
   SET latitude = c.latitude, longitude = c.longitude
  FROM (VALUES (1, -23.52700, -46.68000),  -- Água Branca, São Paulo
               (2, -21.78780, -46.56130),  -- Poços de Caldas
               (3, -25.44400, -49.26200),  -- Rebouças, Curitiba
               (4, -22.90560, -47.06080),  -- Centro, Campinas
               (5, -22.96000, -47.13000),  -- Rodovia Anhanguera, Campinas
               (6, -19.93200, -44.05390),  -- Contagem
               (7, -23.96080, -46.33360))  -- Porto, Santos
       AS c (codigo_empresa, latitude, longitude)
 WHERE e.codigo_empresa = c.codigo_empresa;

-- Contagem, Venda Nova (BH), São Paulo, Campinas.
UPDATE norax_ven.romaneio
   SET polyline_roteirizador = '~}sxBzg{kGobK{oIoiJgxG~jeCfmiB~hbE~wnD~wnD~wnD~f{C~qy@vhbAfwEwhbAvh_@{bz@jmq@'
 WHERE sequencial_romaneio = 96001;
-- Santos, São Paulo, Belo Horizonte, Ribeirão Preto.
UPDATE norax_ven.romaneio
   SET polyline_roteirizador = '~yfqC~oxyGodh@ngi@wyc@ztSwusCkqkB_||F_xnDkuqHwouFjzzAvf~JjzvCjbtJ'
 WHERE sequencial_romaneio = 97001;
