-- The Visilog route service of the demo's Visilog company (3): the fake service that
-- `./run console` starts (apps/servicos-simulados, port 18473).

UPDATE norax.config_norax
   SET endereco_servico_visilog =
           'http://127.0.0.1:18473/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx',
       namespace_servico_visilog = 'http://tempuri.org/';
