/*
 * Gives the monitoring tests a database, a fake service and a recorded progress log around one
 * window's logic. Setup fills the tables, points the API row at the fake's address and opens the
 * window last, since opening it reads those parameters. Tests then act through the window and
 * judge the outcome by three traces: the recorded log lines, the integration log rows and the
 * requests the fake received. The log and the fake live as long as the fixture object, so a window
 * opened later in the same test adds to what earlier ones left.
 */
#pragma once

#include "monitoring/escolha_servico.h"
#include "monitoring/log_monitoramento.h"
#include "monitoring/monitoramento_viagens.h"
#include "support/ravex_falso.h"
#include "support/scripted_interaction.h"
#include "support/test_database.h"

#include "host/clausula_in.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QStringList>

// The progress log as the window would show it: each line with its colour.
class LogGravado : public LogMonitoramento {
public:
    void exibirLog(const QString& texto, CorLog cor) override { linhas.append({texto, cor}); }
    // Drops the colours and keeps the order of arrival, so a test can compare the whole
    // conversation as one list.
    QStringList textos() const {
        QStringList t;
        for (const auto& [texto, cor] : linhas)
            t << texto;
        return t;
    }
    // Filters by exact colour and keeps the order of arrival, which is why tests may take last()
    // of the red lines as the final failure. The list is empty when nothing was shown in that
    // colour, so check that before calling last().
    QStringList textos(CorLog cor) const {
        QStringList t;
        for (const auto& l : linhas)
            if (l.second == cor)
                t << l.first;
        return t;
    }
    QList<QPair<QString, CorLog>> linhas;
};

// Company 1 on layout 4 with Ravex as its monitoring service (API 10 at a fake Ravex), two clients
// (one delivered at another city), two products and two orders not yet at Ravex, three vehicles.
class RavexTest : public DatabaseTest {
protected:
    // The fake is built with this pair and SetUp stores the same pair in the API row. Both sides
    // must go on reading it from here, or the login would no longer match.
    static constexpr const char* usuario = "integra";
    static constexpr const char* senha = "s3gr3d0!x";

    void SetUp() override;

    // Stages the orders under key 1 and runs the console's order send.
    void enviaPedidos(const QList<double>& pedidos);
    // Runs the vehicle load for each vehicle.
    void enviaVeiculos(const QList<double>& veiculos);
    // A new window's logic on company 1, its parameters read as on show.
    std::unique_ptr<MonitoramentoViagens> novoMonitoramento();

    // The integration log: identificador, chave, situacao, resolve, json_envio, json_retorno,
    // mensagem_retorno and the resource name, in the order written.
    db::Result logIntegracao();

    // Built with the fixture, before SetUp runs, because SetUp needs its url() for the API row.
    RavexFalso ravex{usuario, senha};
    LogGravado log;
    ScriptedInteraction interacao;
    // Declared after the log it writes to, so it is destroyed first. Tests replace it with
    // novoMonitoramento() to start again without the state of an earlier run.
    std::unique_ptr<MonitoramentoViagens> monitoramento;
};

inline void RavexTest::SetUp() {
    DatabaseTest::SetUp();
    // The three plates are stored in different shapes on purpose: RTA-1234 with a hyphen, BRA2E19
    // with nothing and KLM 3456 with a space. Tests send them in other shapes and expect the same
    // vehicle, so tidying them here would weaken those tests.
    db.executeScript(QStringLiteral(R"SQL(
INSERT INTO norax_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Distribuidora Teste Ltda');
INSERT INTO norax_ven.parametros (codigo_empresa, layout_exportacao_dados, roteirizar_pedidos_filtro,
                                  roteirizar_pedidos, layout_integracao, id_api_ravex, id_empresa_ravex,
                                  id_embarcador_ravex)
VALUES (1, 4, 'E', 'L', 'X', 10, 501, 601);
INSERT INTO norax_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)
VALUES (1, 10, 'Authenticate', '/token'),
       (2, 10, 'enviarGrupoReferencia', '/grupo-referencia'),
       (3, 10, 'obterEstado', '/estado/:pais/:sigla'),
       (4, 10, 'obterCidade', '/cidade/:estadoId/:nome'),
       (5, 10, 'enviarPontoReferencia', '/ponto-referencia'),
       (6, 10, 'enviarProdutos', '/produto'),
       (7, 10, 'enviarPedido', '/pedido'),
       (8, 10, 'enviarItensPedido', '/pedido/:id_pedido/item'),
       (9, 10, 'enviarTipoVeiculo', '/tipo-veiculo'),
       (10, 10, 'localizarTransportadora', '/transportadora/'),
       (11, 10, 'enviarVeiculo', '/veiculo');
INSERT INTO norax_fin.tipo_cliente (sequencial_tipo_cliente, descricao) VALUES (1, 'Supermercado'), (2, 'Padaria');
INSERT INTO norax_mat.estado (uf, nome) VALUES ('SP', 'São Paulo'), ('MG', 'Minas Gerais');
INSERT INTO norax_fin.representante (codigo_representante, razao_social, nome_fantasia) VALUES (1, 'Ana Lúcia', 'Ana');
INSERT INTO norax_ven.categoria_pedido (sequencial_categoria_pedido, consulta_sit_cliente_sefaz) VALUES (1, 0);
INSERT INTO norax_ven.entidade (id_entidade, cpf_cnpj, telefone) VALUES
    (101, '45.987.321/0001-10', '(11) 3322-1010'), (105, '37.465.564/0001-77', '(31) 3261-5050');
INSERT INTO norax_fin.cliente
    (codigo_cliente, razao_social, cgc, tipo_pessoa, inscricao_estadual, endereco, numero, bairro, cidade, uf, cep,
     e_mail, contato, situacao, latitude, longitude, id_entidade, sequencial_tipo_cliente)
VALUES
    (1001, 'Supermercado Bom Preço Ltda', '45.987.321/0001-10', 'J', '110.042.490.114', 'Rua São Bento', '320',
     'Centro', 'São Paulo', 'SP', '01011-100', 'compras@bompreco.com.br', 'Sérgio', 'A', -23.5446, -46.6346, 101, 1),
    (1005, 'Hipermercado Araújo S.A.', '37.465.564/0001-77', 'J', '062.987.654.0034', 'Avenida Afonso Pena', '3000',
     'Funcionários', 'Belo Horizonte', 'MG', '30130-009', NULL, 'Lúcia', 'A', -19.9320, -43.9300, 105, 2);
INSERT INTO norax_fin.local_entrega
    (sequencial_local_entrega, codigo_cliente, endereco, numero, bairro, cidade, uf, cep, latitude, longitude)
VALUES (1, 1005, 'Avenida João César de Oliveira', '4500', NULL, 'Contagem', 'MG', '32315-000', -19.9386, -44.0529);
INSERT INTO norax_ven.produto
    (sequencial_produto, codigo_produto, descricao, situacao, codigo_unidade_medida, unidade_medida_indea,
     peso_bruto, peso_liquido, preco_venda)
VALUES (1, 10001, 'Queijo Minas Frescal Peça', 0, 'KG', 'KG', 0.55, 0.50, 32.90),
       (3, 10003, 'Iogurte Natural 170 g Caixa c/ 24', 0, 'CX', 'CX', 4.40, 4.08, 52.80);
INSERT INTO norax_ven.pedido
    (sequencial_pedido, codigo_empresa, codigo_cliente, sequencial_local_entrega, data_emissao, data_entrega,
     fechado, situacao, observacao, valor, codigo_representante, sequencial_categoria_pedido)
VALUES (10001, 1, 1001, NULL, '2026-12-08', '2026-12-10 08:30:00', 1, 'L', NULL, 1234.50, 1, 1),
       (10002, 1, 1005, 1, '2026-12-09', '2026-12-11', 1, 'L', 'Entregar pela manhã', 88.00, 1, 1);
INSERT INTO norax_ven.item_pedido
    (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida, quantidade, valor_unitario,
     expedido)
VALUES (100011, 10001, 1, 'P', 5.5, 32.90, 0),
       (100012, 10001, 3, 'U', 3, 52.80, 0),
       (100021, 10002, 3, 'U', 2, 44.00, 0);
INSERT INTO norax_fro.proprietario (codigo_proprietario, descricao, cnpj_cpf) VALUES
    (1, 'Frota própria', NULL),
    (2, 'Transportadora Rápido Paulista Ltda', '58.111.222/0001-30');
INSERT INTO norax_fro.tipo_frota (codigo_tipo, capacidade_kg, capacidade_m3) VALUES (1, 8000, 40), (3, 650, 3.2);
INSERT INTO norax_fro.equipamento
    (codigo_equipamento, numero_placa, ativo_inativo, numero_patrimonio, codigo_proprietario, codigo_tipo,
     tipo_rodado, tara_kg)
VALUES (1, 'RTA-1234', 'A', 'FR-001', 1, 1, '01', 6900),
       (3, 'BRA2E19', 'A', 'FR-003', 2, 1, '01', 5200.5),
       (6, 'KLM 3456', 'A', 'FR-006', 2, 3, '05', 1150);
)SQL"));
    // Inserted apart from the script because the address is known only at run time and the
    // credentials come from the constants above.
    insere(db, QStringLiteral("norax_mat.integracao_api"),
           {{QStringLiteral("id_integracao_api"), 10},
            {QStringLiteral("nome"), QStringLiteral("Ravex")},
            {QStringLiteral("usuario"), QString::fromLatin1(usuario)},
            {QStringLiteral("senha"), QString::fromLatin1(senha)},
            {QStringLiteral("url"), ravex.url()}});
    // Must stay last: FormShow reads the parameters, so the company and API rows have to exist by
    // now.
    monitoramento = novoMonitoramento();
}

// The company code is set before FormShow because the parameters are read for that company. The
// same database and log are passed every time, so a second window sees the committed rows and its
// lines follow those of the first.
inline std::unique_ptr<MonitoramentoViagens> RavexTest::novoMonitoramento() {
    auto m = std::make_unique<MonitoramentoViagens>(db, log, servicoMonitoramento);
    m->vCodigoEmpresa = 1;
    m->FormShow();
    return m;
}

inline void RavexTest::enviaPedidos(const QList<double>& pedidos) {
    // Clears key 1 first, so a second call in one test sends only its own orders and not the
    // earlier ones too.
    LimpaClausulaIn(db, 1);
    for (double pedido : pedidos)
        InsereClausulaIn(db, 1, qlonglong(pedido));
    monitoramento->btnEnviaPedidosClick();
}

// One click per vehicle, in list order, unlike the orders, which are staged together and sent by a
// single click.
inline void RavexTest::enviaVeiculos(const QList<double>& veiculos) {
    for (double veiculo : veiculos)
        monitoramento->btnEnviaCargaClick(veiculo);
}

// The left join keeps rows whose resource is missing or unknown, with a null name. Ordering by the
// log's id makes the last row the latest one written, which tests rely on to find the row of a
// failure.
inline db::Result RavexTest::logIntegracao() {
    return db.query(QStringLiteral(R"(
SELECT l.identificador, l.chave, l.situacao, l.resolve_integracao, l.json_envio, l.json_retorno,
       l.mensagem_retorno, r.nome_recurso
  FROM norax_mat.integracao_log l
  LEFT JOIN norax_mat.integracao_recurso r ON r.id_integracao_recurso = l.id_integracao_recurso
 ORDER BY l.id_integracao_log)"));
}
