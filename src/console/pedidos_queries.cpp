#include "console/pedidos_queries.h"

#include <QStringList>
#include <initializer_list>
#include <utility>

namespace consultas {

namespace {

// Puts the shared pieces into a statement at their {marks}.
QString monta(const char* texto, std::initializer_list<std::pair<const char*, QString>> partes) {
    QString sql = QString::fromUtf8(texto);
    for (const auto& [marca, parte] : partes)
        sql.replace(QLatin1String(marca), parte);
    return sql;
}

// One block per kind of date, joined by `uniao`: only the block of the company's
// ROTEIRIZAR_PEDIDOS_FILTRO returns rows, and each can use its own date index. `bloco` carries
// {filtro} and {data} where the kind and its date column go.
QString porTipoDeData(const char* bloco, const char* uniao) {
    QStringList blocos;
    for (const auto& [filtro, data] :
         {std::pair{"F", "data_faturamento"}, std::pair{"E", "data_emissao"}, std::pair{"T", "data_entrega"}})
        blocos << monta(bloco, {{"{filtro}", QLatin1String(filtro)}, {"{data}", QLatin1String(data)}});
    return blocos.join(QLatin1String(uniao)) + u'\n';
}

// Orders ready for routing and never sent.
const QString pedidosProntos = porTipoDeData(R"SQL(
        SELECT p.sequencial_pedido
          FROM norax_ven.pedido p
          JOIN norax_ven.parametros par ON par.codigo_empresa = p.codigo_empresa
         WHERE par.roteirizar_pedidos_filtro = '{filtro}'
           AND p.{data} BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)
           AND p.codigo_empresa = :CODIGO_EMPRESA
           AND p.fechado = 1
           AND p.situacao = nullif(par.roteirizar_pedidos, '')
           AND NOT EXISTS (SELECT 1
                             FROM norax_ven.pedido_integracao pi
                            WHERE pi.sequencial_pedido = p.sequencial_pedido))SQL",
                                             "\n        UNION ALL");

// Orders sent, with the file each went out in. UNION rather than UNION ALL: an order recorded
// twice for the same file must not have its items counted twice.
const QString pedidosEnviados = porTipoDeData(R"SQL(
        SELECT p.sequencial_pedido, pi.nome_arquivo
          FROM norax_ven.pedido p
          JOIN norax_ven.parametros par ON par.codigo_empresa = p.codigo_empresa
          JOIN norax_ven.pedido_integracao pi ON pi.sequencial_pedido = p.sequencial_pedido
         WHERE par.roteirizar_pedidos_filtro = '{filtro}'
           AND p.{data} BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)
           AND p.codigo_empresa = :CODIGO_EMPRESA
           AND pi.situacao_integracao = 'E')SQL",
                                              "\n        UNION");

// Volumes, weight and value of the unlabelled items of each listed order, summed per order rather
// than after joining every item to the order's other tables. Only orders already listed reach it, so
// only their items can fail on an average weight of 0; ITENS 0: the order has no unlabelled item.
const QString totaisItens = QStringLiteral(R"SQL(
 CROSS JOIN LATERAL (
        SELECT count(*) AS itens,
       sum(CASE WHEN it.expedido THEN it.quantidade_expedida
                WHEN it.por_unidade THEN coalesce(ip.quantidade, 1)
                WHEN ip.quantidade / it.peso_medio < 1 THEN 1
                ELSE ip.quantidade / it.peso_medio END) AS total_qtde,
       sum(CASE WHEN it.expedido AND nullif(ip.modo_embarque, '') <> 'B' THEN it.peso_expedido
                WHEN it.por_unidade THEN ip.quantidade * it.peso_medio
                ELSE coalesce(ip.quantidade, 0) END) AS total_peso,
       sum(round(coalesce(
           CASE WHEN it.expedido THEN
                     CASE WHEN it.por_unidade AND it.unidade_peso = 'KG'
                              THEN coalesce(nullif(ip.quantidade_peso, 0), ip.quantidade * pr.peso_liquido)
                          WHEN it.por_unidade THEN it.quantidade_expedida
                          ELSE it.peso_expedido END
                ELSE
                     CASE WHEN it.por_unidade AND it.unidade_peso = 'KG'
                              THEN ip.quantidade * pr.peso_liquido
                          WHEN it.por_unidade THEN ip.quantidade
                          ELSE coalesce(ip.quantidade, 0) END
           END * ip.valor_unitario, 0), 2)) AS valor_total
          FROM norax_ven.item_pedido ip
          LEFT JOIN norax_ven.produto pr ON pr.sequencial_produto = ip.sequencial_produto
         CROSS JOIN LATERAL (
                SELECT coalesce(ip.expedido, 0) = 1 AS expedido,
                       ip.tipo_unidade_medida = 'U' AS por_unidade,
                       coalesce(ip.peso_medio_estoque, pr.peso_liquido, 0) AS peso_medio,
                       coalesce(nullif(pr.codigo_unidade_peso, ''), pr.codigo_unidade_medida) AS unidade_peso,
                       coalesce(nullif(ip.quantidade_expedido, 0), ip.quantidade) AS quantidade_expedida,
                       coalesce(nullif(ip.quantidade_peso, 0), ip.quantidade) AS peso_expedido) it
         WHERE ip.sequencial_pedido = sel.sequencial_pedido
           AND nullif(ip.rotulo, '') IS NULL) tot)SQL");

// The order, its shipping client and the delivery address L: the delivery place when the order
// names one, else the client.
const QString juncoes = QStringLiteral(R"SQL(
  JOIN norax_ven.pedido ped ON ped.sequencial_pedido = sel.sequencial_pedido
  JOIN norax_fin.cliente cli ON cli.codigo_cliente = coalesce(ped.codigo_cliente_remessa, ped.codigo_cliente)
  JOIN norax_mat.estado est ON est.uf = cli.uf
  LEFT JOIN norax_fin.local_entrega le ON le.sequencial_local_entrega = nullif(ped.sequencial_local_entrega, 0)
  LEFT JOIN norax_mat.estado est_le ON est_le.uf = le.uf
 CROSS JOIN LATERAL (
        SELECT CASE WHEN le.sequencial_local_entrega IS NULL THEN cli.endereco ELSE le.endereco END AS endereco,
               CASE WHEN le.sequencial_local_entrega IS NULL THEN cli.numero ELSE le.numero END AS numero,
               CASE WHEN le.sequencial_local_entrega IS NULL THEN cli.bairro ELSE le.bairro END AS bairro,
               CASE WHEN le.sequencial_local_entrega IS NULL THEN cli.cidade ELSE le.cidade END AS cidade,
               CASE WHEN le.sequencial_local_entrega IS NULL THEN cli.uf ELSE le.uf END AS uf,
               CASE WHEN le.sequencial_local_entrega IS NULL THEN cli.cep ELSE le.cep END AS cep,
               CASE WHEN le.sequencial_local_entrega IS NULL THEN est.nome ELSE est_le.nome END AS estado) l
  LEFT JOIN norax_fin.regiao_venda rv ON rv.sequencial_regiao_venda = cli.sequencial_regiao_venda
  LEFT JOIN norax_ven.setor_entrega se ON se.id_setor_entrega = cli.id_setor_entrega
  JOIN norax_fin.representante rep ON rep.codigo_representante = ped.codigo_representante)SQL");

// The three order lists show mostly the same columns; each row of the table below says which.
enum Lista : unsigned { Pendentes = 1, Inconsistentes = 2, Enviados = 4, Todas = 7 };

// A list's column: `expressao` is what the listed orders' CTE selects under `nome` (ped the order,
// cli the shipping client, l the delivery address); a column with no expression exists only in the
// outer SELECT, which reads `externa` (else sel.`nome`). In the grid's order.
struct ColunaLista {
    const char* nome;
    unsigned listas;
    const char* expressao;
    const char* externa = nullptr;
};

const ColunaLista colunasListas[] = {
    {"selecionado", Todas, "0"},
    {"sequencial_pedido", Todas, "ped.sequencial_pedido"},
    {"pedido_inativo", Todas, "CASE WHEN ped.situacao = 'C' THEN 'S' END"},
    {"situacao", Todas, "ped.situacao"},
    {"situacao_sintegra", Pendentes, "ped.situacao_sintegra"},
    {"situacao_sintegra", Inconsistentes,
     "CASE WHEN ped.situacao_sintegra = 'B' THEN 'Bloqueado na SEFAZ' END"},
    {"data_emissao", Todas, "ped.data_emissao"},
    {"data_entrega", Todas, "ped.data_entrega"},
    {"nome_arquivo", Enviados, "sel.nome_arquivo"},
    {"observacao_pedido", Todas,
     "substr(CASE WHEN nullif(ped.observacao, '') IS NULL THEN cli.nome_fantazia\n"
     "                   ELSE ped.observacao END, 1, 20)"},
    {"tempo_servico", Todas, "coalesce(ped.hora_final - ped.hora_inicial, 20)"},
    {"total_qtde", Todas, nullptr, "tot.total_qtde"},
    {"total_peso", Todas, nullptr, "tot.total_peso"},
    {"valor_total", Todas, nullptr, "tot.valor_total"},
    {"codigo_cliente", Todas, "cli.codigo_cliente"},
    {"razao_social", Todas, "cli.razao_social"},
    {"nome_fantazia", Todas, "cli.nome_fantazia"},
    {"endereco", Todas,
     "nullif(concat(l.endereco, CASE WHEN nullif(l.numero, '') IS NOT NULL THEN ', ' || l.numero END),\n"
     "              '')"},
    {"numero", Pendentes | Inconsistentes,
     "CASE WHEN nullif(l.numero, '') IS NULL THEN '0' ELSE l.numero END"},
    {"bairro", Todas, "coalesce(nullif(l.bairro, ''), ' ')"},
    {"cidade", Todas, "coalesce(nullif(l.cidade, ''), ' ')"},
    {"uf", Todas, "coalesce(nullif(l.uf, ''), ' ')"},
    {"estado", Todas, "coalesce(nullif(l.estado, ''), ' ')"},
    {"cep", Todas, "substr(norax.so_numero(l.cep), 1, 10)"},
    // The fax is the telephone: the host's routine is asked once per order, not twice.
    {"telefone", Todas,
     "substr(norax.so_numero(norax_ven.pkg_entidade_telefone_entidade(cli.id_entidade, NULL)), 1, 20)"},
    {"fax", Todas, nullptr, "sel.telefone AS fax"},
    {"id_entrada", Todas, "'A'"},
    {"sequencial_regiao_venda", Todas, "cli.sequencial_regiao_venda"},
    {"nome", Todas, "rv.nome"},
    {"sequencial_romaneio", Pendentes | Inconsistentes, "ped.sequencial_romaneio"},
    {"representante", Todas, "rep.nome_fantasia"},
    {"cgc", Pendentes, "cli.cgc"},
    {"tipo_pessoa", Pendentes, "cli.tipo_pessoa"},
    {"inscricao_estadual", Pendentes, "cli.inscricao_estadual"},
    {"e_mail", Pendentes, "cli.e_mail"},
    {"contato", Pendentes, "cli.contato"},
    {"id_integracao_ravex", Pendentes, "cli.id_integracao_ravex"},
    {"codigo_empresa", Pendentes, "ped.codigo_empresa"},
    {"consulta_sefaz", Pendentes, "coalesce(cat.consulta_sit_cliente_sefaz, 0)"},
    {"descricao_tipo_cliente", Pendentes, "tc.descricao"},
    {"codigo_representante", Pendentes, "rep.codigo_representante"},
    {"id_setor_entrega", Todas, "cli.id_setor_entrega"},
    {"descricao_setor_entrega", Todas, "se.descricao"},
};

// A list: its orders (`selecao`, one row per order or per order and file) are picked first, each
// through its tables' primary keys, and only then are the items of each summed: no item is joined
// to the order's wide rows, and no grouping sorts them.
QString listaPedidos(Lista lista, const QString& selecao, const QString& outrasJuncoes,
                     const QString& condicao, const QString& ordem) {
    QStringList listados, colunas;
    for (const ColunaLista& coluna : colunasListas) {
        if (!(coluna.listas & lista))
            continue;
        const QString nome = QLatin1String(coluna.nome);
        if (coluna.expressao)
            listados << QString::fromUtf8(coluna.expressao) + QStringLiteral(" AS ") + nome;
        colunas << (coluna.externa ? QLatin1String(coluna.externa) : QStringLiteral("sel.") + nome);
    }
    const QString separador = QStringLiteral(",\n       ");
    return monta(R"SQL(
WITH listados AS MATERIALIZED (
SELECT {listados}
  FROM ({selecao}) sel{juncoes}{outras}{condicao}
)
SELECT {colunas}
  FROM listados sel{totais}
 WHERE tot.itens > 0
 ORDER BY sel.sequencial_pedido{ordem}
)SQL",
                 {{"{listados}", listados.join(separador)},
                  {"{selecao}", selecao},
                  {"{juncoes}", juncoes},
                  {"{outras}", outrasJuncoes},
                  {"{condicao}", condicao},
                  {"{colunas}", colunas.join(separador)},
                  {"{totais}", totaisItens},
                  {"{ordem}", ordem}});
}

} // namespace

const QString totaisItensPedido = totaisItens;

const QString Q_Empresa = QStringLiteral(R"SQL(
SELECT /*PRG #9009*/ *
  FROM (SELECT e.codigo_empresa,
               to_char(e.codigo_empresa, 'FM9999999900') || ' - ' || e.razao_social AS razao_social
          FROM norax_fis.empresa e
         WHERE norax.permissao_empresa(e.codigo_empresa) = 1) empresas
 ORDER BY codigo_empresa
)SQL");

const QString Q_Parametros = QStringLiteral(R"SQL(
SELECT *
  FROM norax_ven.parametros
 WHERE codigo_empresa = :CODIGO_EMPRESA
)SQL");

// A cancelled order that was already sent is left out: the writers have no way to pass a
// cancellation on, and exporting it again would send it as a live order.
const QString Q_Pedidos = listaPedidos(Pendentes, pedidosProntos, QStringLiteral(R"SQL(
  JOIN norax_ven.categoria_pedido cat ON cat.sequencial_categoria_pedido = ped.sequencial_categoria_pedido
  LEFT JOIN norax_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = cli.sequencial_tipo_cliente)SQL"),
                                       QStringLiteral(R"SQL(
 WHERE ped.situacao NOT IN ('C', 'R')
   AND coalesce(ped.situacao_sintegra, 'N') <> 'B')SQL"),
                                       QString());

const QString Q_PedidosInconsistente =
    listaPedidos(Inconsistentes, pedidosProntos, QString(), QStringLiteral(R"SQL(
 WHERE ped.situacao NOT IN ('C', 'R')
   AND coalesce(ped.situacao_sintegra, 'N') = 'B')SQL"),
                 QString());

// No condition on the order's status: a cancelled or rejected order stays visible once sent.
const QString Q_PedidosEnviados =
    listaPedidos(Enviados, pedidosEnviados, QString(), QString(), QStringLiteral(", sel.nome_arquivo"));

// Whole days: an answer imported at any time of the last day is in the period.
const QString qryRetorno = QStringLiteral(R"SQL(
SELECT r.codigo_empresa,
       r.id_retorno_roteirizador,
       r.data_importacao,
       CASE r.situacao WHEN 'P' THEN 'Pendente' WHEN 'F' THEN 'Finalizado' END AS "situacaoDesc",
       r.situacao,
       coalesce(length(r.arquivo) > 0, false) AS tem_arquivo,
       r.nome_arquivo,
       r.inconsistencias
  FROM norax_ven.retorno_roteirizador r
 WHERE r.data_importacao >= CAST(:DATA_INICIAL AS date)
   AND r.data_importacao < CAST(:DATA_FINAL AS date) + 1
   AND r.codigo_empresa = :CODIGO_EMPRESA
 ORDER BY r.id_retorno_roteirizador
)SQL");

db::Params parametrosPesquisa(double empresa, const QDate& dataInicial, const QDate& dataFinal) {
    return {{QStringLiteral("CODIGO_EMPRESA"), empresa},
            {QStringLiteral("DATA_INICIAL"), dataInicial},
            {QStringLiteral("DATA_FINAL"), dataFinal}};
}

db::Result abreEmpresas(db::Database& database) {
    return database.query(Q_Empresa);
}

db::Result abreParametros(db::Database& database, double empresa) {
    return database.query(Q_Parametros, {{QStringLiteral("CODIGO_EMPRESA"), empresa}});
}

db::Result abrePedidosPendentes(db::Database& database, double empresa, const QDate& dataInicial,
                                const QDate& dataFinal) {
    return database.query(Q_Pedidos, parametrosPesquisa(empresa, dataInicial, dataFinal));
}

db::Result abrePedidosInconsistentes(db::Database& database, double empresa, const QDate& dataInicial,
                                     const QDate& dataFinal) {
    return database.query(Q_PedidosInconsistente, parametrosPesquisa(empresa, dataInicial, dataFinal));
}

db::Result abrePedidosEnviados(db::Database& database, double empresa, const QDate& dataInicial,
                               const QDate& dataFinal) {
    return database.query(Q_PedidosEnviados, parametrosPesquisa(empresa, dataInicial, dataFinal));
}

db::Result abreRetornos(db::Database& database, double empresa, const QDate& dataInicial,
                        const QDate& dataFinal) {
    return database.query(qryRetorno, parametrosPesquisa(empresa, dataInicial, dataFinal));
}

QVariant abreArquivoRetorno(db::Database& database, double empresa, double idRetorno) {
    const db::Result arquivo =
        database.query(QStringLiteral("SELECT r.arquivo\n"
                                      "  FROM norax_ven.retorno_roteirizador r\n"
                                      " WHERE r.id_retorno_roteirizador = :ID_RETORNO_ROTEIRIZADOR\n"
                                      "   AND r.codigo_empresa = :CODIGO_EMPRESA"),
                       {{QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), idRetorno},
                        {QStringLiteral("CODIGO_EMPRESA"), empresa}});
    return arquivo.isEmpty() ? QVariant() : arquivo.value(0, 0);
}

} // namespace consultas
