-- Demo company 5 (Ravex 2.0): the route retrieval and invoiced-trip resources
-- of its Ravex account, and an authorised invoice for each of its orders, so
-- that a load retrieved from Ravex can be sent as an invoiced trip.

SET client_encoding = 'UTF8';

-- The route pointer starts half a day back: Ravex is asked one day from it, so the first retrieval
-- asks one window that ends well after the orders sent in the demo's first hours. A pointer a whole
-- day back would end that window at the very second the demo was created, and orders sent in that
-- second would be routed apart from the next ones.

INSERT INTO norax_mat.integracao_recurso
    (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure, ponteiro_integracao)
VALUES
    (512, 50, 'obterRotas', '/rotas?', date_trunc('second', localtimestamp) - interval '12 hours'),
    (513, 50, 'obterItensRota', '/roteiro/:id_rota/pedidos', NULL),
    (514, 50, 'localizarViagemFaturadaIdentificador', '/viagem-faturada/identificador/', NULL),
    (515, 50, 'enviarViagemFaturada', '/viagem-faturada', NULL),
    (516, 50, 'localizarEntrega', '/viagem-faturada/:id_viagem_monitoramento/entrega/:id_integracao_ravex_pedido', NULL),
    (517, 50, 'enviarEntregas', '/viagem-faturada/:id_viagem_monitoramento/entrega', NULL),
    (518, 50, 'enviarNotasFiscais',
     '/viagem-faturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/nota-fiscal', NULL),
    (519, 50, 'enviarItensNotasFiscais',
     '/viagem-faturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/nota-fiscal/:id_integracao_monitoramento_nota/item',
     NULL),
    (520, 50, 'cancelarViagemFaturada', '/viagem-faturada/:id_viagem_monitoramento/cancelar', NULL),
    (521, 50, 'cancelarRota', '/roteiro/:roteiro_integracao_ravex/cancelar', NULL),
    (522, 50, 'cancelarPedido', '/roteiro/:roteiro_integracao_ravex/pedidos/cancelar', NULL);

-- One invoice per order, its items those of the order.
INSERT INTO norax_mat.nota_saida
    (sequencial_nota_saida, codigo_empresa, sequencial_pedido, numero_documento, uf, uf_dest, peso_bruto,
     peso_liquido, valor_total, quantidade_volumes)
SELECT 700000 + p.sequencial_pedido - 50000, 5, p.sequencial_pedido, 8000 + p.sequencial_pedido - 50000, 'SP', 'SP',
       (SELECT round(sum(i.quantidade * COALESCE(pr.peso_bruto, 1)), 3)
          FROM norax_ven.item_pedido i JOIN norax_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
         WHERE i.sequencial_pedido = p.sequencial_pedido),
       (SELECT round(sum(i.quantidade * COALESCE(pr.peso_liquido, 1)), 3)
          FROM norax_ven.item_pedido i JOIN norax_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
         WHERE i.sequencial_pedido = p.sequencial_pedido),
       p.valor,
       (SELECT count(*) FROM norax_ven.item_pedido i WHERE i.sequencial_pedido = p.sequencial_pedido)
  FROM norax_ven.pedido p
 WHERE p.codigo_empresa = 5;

INSERT INTO norax_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota_saida, numero, serie, situacao)
SELECT n.sequencial_nota_saida, 5, n.sequencial_nota_saida, n.numero_documento, '1', 'A'
  FROM norax_mat.nota_saida n
 WHERE n.codigo_empresa = 5;

INSERT INTO norax_nfe.item_nota
    (id_item_nota, id_nota_fiscal, codigo_produto, unidade_medida, valor_unitario, quantidade_volumes)
SELECT i.sequencial_item_pedido, n.sequencial_nota_saida, pr.codigo_produto, pr.codigo_unidade_medida,
       i.valor_unitario, i.quantidade
  FROM norax_ven.item_pedido i
  JOIN norax_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
  JOIN norax_mat.nota_saida n ON n.sequencial_pedido = i.sequencial_pedido
 WHERE n.codigo_empresa = 5;
