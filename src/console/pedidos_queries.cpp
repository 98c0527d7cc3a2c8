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

// Orders ready for routing and never sent. One block per kind of date: only the block of the
// company's ROTEIRIZAR_PEDIDOS_FILTRO returns rows, and each can use its own date index.
const QString pedidosProntos = QStringLiteral(R"SQL(
        SELECT p.sequencial_pedido
          FROM norax_ven.pedido p
          JOIN norax_ven.parametros par ON par.codigo_empresa = p.codigo_empresa
         WHERE par.roteirizar_pedidos_filtro = 'F'
           AND p.data_faturamento BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)
           AND p.codigo_empresa = :CODIGO_EMPRESA
           AND p.fechado = 1
           AND p.situacao = nullif(par.roteirizar_pedidos, '')
           AND NOT EXISTS (SELECT 1
                             FROM norax_ven.pedido_integracao pi
                            WHERE pi.sequencial_pedido = p.sequencial_pedido)
        UNION ALL
        SELECT p.sequencial_pedido
          FROM norax_ven.pedido p
          JOIN norax_ven.parametros par ON par.codigo_empresa = p.codigo_empresa
         WHERE par.roteirizar_pedidos_filtro = 'E'
           AND p.data_emissao BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)
           AND p.codigo_empresa = :CODIGO_EMPRESA
           AND p.fechado = 1
           AND p.situacao = nullif(par.roteirizar_pedidos, '')
           AND NOT EXISTS (SELECT 1
                             FROM norax_ven.pedido_integracao pi
                            WHERE pi.sequencial_pedido = p.sequencial_pedido)
        UNION ALL
        SELECT p.sequencial_pedido
          FROM norax_ven.pedido p
          JOIN norax_ven.parametros par ON par.codigo_empresa = p.codigo_empresa
         WHERE par.roteirizar_pedidos_filtro = 'T'
           AND p.data_entrega BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)
           AND p.codigo_empresa = :CODIGO_EMPRESA
           AND p.fechado = 1
           AND p.situacao = nullif(par.roteirizar_pedidos, '')
           AND NOT EXISTS (SELECT 1
                             FROM norax_ven.pedido_integracao pi
                            WHERE pi.sequencial_pedido = p.sequencial_pedido)
)SQL");

// Orders sent, with the file each went out in. UNION rather than UNION ALL: an order recorded
// twice for the same file must not have its items counted twice.
const QString pedidosEnviados = QStringLiteral(R"SQL(
        SELECT p.sequencial_pedido, pi.nome_arquivo
          FROM norax_ven.pedido p
          JOIN norax_ven.parametros par ON par.codigo_empresa = p.codigo_empresa
          JOIN norax_ven.pedido_integracao pi ON pi.sequencial_pedido = p.sequencial_pedido
         WHERE par.roteirizar_pedidos_filtro = 'F'
           AND p.data_faturamento BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)
           AND p.codigo_empresa = :CODIGO_EMPRESA
           AND pi.situacao_integracao = 'E'
        UNION
        SELECT p.sequencial_pedido, pi.nome_arquivo
          FROM norax_ven.pedido p
          JOIN norax_ven.parametros par ON par.codigo_empresa = p.codigo_empresa
          JOIN norax_ven.pedido_integracao pi ON pi.sequencial_pedido = p.sequencial_pedido
         WHERE par.roteirizar_pedidos_filtro = 'E'
           AND p.data_emissao BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)
           AND p.codigo_empresa = :CODIGO_EMPRESA
           AND pi.situacao_integracao = 'E'
        UNION
        SELECT p.sequencial_pedido, pi.nome_arquivo
          FROM norax_ven.pedido p
          JOIN norax_ven.parametros par ON par.codigo_empresa = p.codigo_empresa
          JOIN norax_ven.pedido_integracao pi ON pi.sequencial_pedido = p.sequencial_pedido
         WHERE par.roteirizar_pedidos_filtro = 'T'
           AND p.data_entrega BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)
           AND p.codigo_empresa = :CODIGO_EMPRESA
           AND pi.situacao_integracao = 'E'
)SQL");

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

// The outer SELECT of a list: the listed orders' columns in the grid's order, the item totals where
// {totais} stands. The fax is the telephone: the host's routine is asked once per order, not twice.
QString colunas(std::initializer_list<const char*> nomes) {
    QStringList lista;
    for (const char* nome : nomes)
        lista << (qstrcmp(nome, "{totais}") == 0
                      ? QStringLiteral("tot.total_qtde,\n       tot.total_peso,\n       tot.valor_total")
                      : QStringLiteral("sel.") + QLatin1String(nome));
    return QStringLiteral("SELECT ") + lista.join(QStringLiteral(",\n       "));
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
// The orders are picked first, each through its tables' primary keys, and only then are the items
// of each summed: no item is joined to the order's wide rows, and no grouping sorts them.
const QString Q_Pedidos = monta(R"SQL(
WITH listados AS MATERIALIZED (
SELECT 0 AS selecionado,
       ped.sequencial_pedido,
       CASE WHEN ped.situacao = 'C' THEN 'S' END AS pedido_inativo,
       ped.situacao,
       ped.situacao_sintegra,
       ped.data_emissao,
       ped.data_entrega,
       substr(CASE WHEN nullif(ped.observacao, '') IS NULL THEN cli.nome_fantazia
                   ELSE ped.observacao END, 1, 20) AS observacao_pedido,
       coalesce(ped.hora_final - ped.hora_inicial, 20) AS tempo_servico,
       cli.codigo_cliente,
       cli.razao_social,
       cli.nome_fantazia,
       nullif(concat(l.endereco, CASE WHEN nullif(l.numero, '') IS NOT NULL THEN ', ' || l.numero END),
              '') AS endereco,
       CASE WHEN nullif(l.numero, '') IS NULL THEN '0' ELSE l.numero END AS numero,
       coalesce(nullif(l.bairro, ''), ' ') AS bairro,
       coalesce(nullif(l.cidade, ''), ' ') AS cidade,
       coalesce(nullif(l.uf, ''), ' ') AS uf,
       coalesce(nullif(l.estado, ''), ' ') AS estado,
       substr(norax.so_numero(l.cep), 1, 10) AS cep,
       substr(norax.so_numero(norax_ven.pkg_entidade_telefone_entidade(cli.id_entidade, NULL)), 1, 20) AS telefone,
       'A' AS id_entrada,
       cli.sequencial_regiao_venda,
       rv.nome,
       ped.sequencial_romaneio,
       rep.nome_fantasia AS representante,
       cli.cgc,
       cli.tipo_pessoa,
       cli.inscricao_estadual,
       cli.e_mail,
       cli.contato,
       cli.id_integracao_ravex,
       ped.codigo_empresa,
       coalesce(cat.consulta_sit_cliente_sefaz, 0) AS consulta_sefaz,
       tc.descricao AS descricao_tipo_cliente,
       rep.codigo_representante,
       cli.id_setor_entrega,
       se.descricao AS descricao_setor_entrega
  FROM ({prontos}) sel{juncoes}
  JOIN norax_ven.categoria_pedido cat ON cat.sequencial_categoria_pedido = ped.sequencial_categoria_pedido
  LEFT JOIN norax_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = cli.sequencial_tipo_cliente
 WHERE ped.situacao NOT IN ('C', 'R')
   AND coalesce(ped.situacao_sintegra, 'N') <> 'B'
)
{colunas}
  FROM listados sel{totais}
 WHERE tot.itens > 0
 ORDER BY sel.sequencial_pedido
)SQL",
                                {{"{totais}", totaisItens},
                                 {"{prontos}", pedidosProntos},
                                 {"{juncoes}", juncoes},
                                 {"{colunas}", colunas({"selecionado",
                                                        "sequencial_pedido",
                                                        "pedido_inativo",
                                                        "situacao",
                                                        "situacao_sintegra",
                                                        "data_emissao",
                                                        "data_entrega",
                                                        "observacao_pedido",
                                                        "tempo_servico",
                                                        "{totais}",
                                                        "codigo_cliente",
                                                        "razao_social",
                                                        "nome_fantazia",
                                                        "endereco",
                                                        "numero",
                                                        "bairro",
                                                        "cidade",
                                                        "uf",
                                                        "estado",
                                                        "cep",
                                                        "telefone",
                                                        "telefone AS fax",
                                                        "id_entrada",
                                                        "sequencial_regiao_venda",
                                                        "nome",
                                                        "sequencial_romaneio",
                                                        "representante",
                                                        "cgc",
                                                        "tipo_pessoa",
                                                        "inscricao_estadual",
                                                        "e_mail",
                                                        "contato",
                                                        "id_integracao_ravex",
                                                        "codigo_empresa",
                                                        "consulta_sefaz",
                                                        "descricao_tipo_cliente",
                                                        "codigo_representante",
                                                        "id_setor_entrega",
                                                        "descricao_setor_entrega"})}});

const QString Q_PedidosInconsistente = monta(R"SQL(
WITH listados AS MATERIALIZED (
SELECT 0 AS selecionado,
       ped.sequencial_pedido,
       CASE WHEN ped.situacao = 'C' THEN 'S' END AS pedido_inativo,
       ped.situacao,
       CASE WHEN ped.situacao_sintegra = 'B' THEN 'Bloqueado na SEFAZ' END AS situacao_sintegra,
       ped.data_emissao,
       ped.data_entrega,
       substr(CASE WHEN nullif(ped.observacao, '') IS NULL THEN cli.nome_fantazia
                   ELSE ped.observacao END, 1, 20) AS observacao_pedido,
       coalesce(ped.hora_final - ped.hora_inicial, 20) AS tempo_servico,
       cli.codigo_cliente,
       cli.razao_social,
       cli.nome_fantazia,
       nullif(concat(l.endereco, CASE WHEN nullif(l.numero, '') IS NOT NULL THEN ', ' || l.numero END),
              '') AS endereco,
       CASE WHEN nullif(l.numero, '') IS NULL THEN '0' ELSE l.numero END AS numero,
       coalesce(nullif(l.bairro, ''), ' ') AS bairro,
       coalesce(nullif(l.cidade, ''), ' ') AS cidade,
       coalesce(nullif(l.uf, ''), ' ') AS uf,
       coalesce(nullif(l.estado, ''), ' ') AS estado,
       substr(norax.so_numero(l.cep), 1, 10) AS cep,
       substr(norax.so_numero(norax_ven.pkg_entidade_telefone_entidade(cli.id_entidade, NULL)), 1, 20) AS telefone,
       'A' AS id_entrada,
       cli.sequencial_regiao_venda,
       rv.nome,
       ped.sequencial_romaneio,
       rep.nome_fantasia AS representante,
       cli.id_setor_entrega,
       se.descricao AS descricao_setor_entrega
  FROM ({prontos}) sel{juncoes}
 WHERE ped.situacao NOT IN ('C', 'R')
   AND coalesce(ped.situacao_sintegra, 'N') = 'B'
)
{colunas}
  FROM listados sel{totais}
 WHERE tot.itens > 0
 ORDER BY sel.sequencial_pedido
)SQL",
                                             {{"{totais}", totaisItens},
                                              {"{prontos}", pedidosProntos},
                                              {"{juncoes}", juncoes},
                                              {"{colunas}", colunas({"selecionado",
                                                                     "sequencial_pedido",
                                                                     "pedido_inativo",
                                                                     "situacao",
                                                                     "situacao_sintegra",
                                                                     "data_emissao",
                                                                     "data_entrega",
                                                                     "observacao_pedido",
                                                                     "tempo_servico",
                                                                     "{totais}",
                                                                     "codigo_cliente",
                                                                     "razao_social",
                                                                     "nome_fantazia",
                                                                     "endereco",
                                                                     "numero",
                                                                     "bairro",
                                                                     "cidade",
                                                                     "uf",
                                                                     "estado",
                                                                     "cep",
                                                                     "telefone",
                                                                     "telefone AS fax",
                                                                     "id_entrada",
                                                                     "sequencial_regiao_venda",
                                                                     "nome",
                                                                     "sequencial_romaneio",
                                                                     "representante",
                                                                     "id_setor_entrega",
                                                                     "descricao_setor_entrega"})}});

// No condition on the order's status: a cancelled or rejected order stays visible once sent.
const QString Q_PedidosEnviados = monta(R"SQL(
WITH listados AS MATERIALIZED (
SELECT 0 AS selecionado,
       ped.sequencial_pedido,
       CASE WHEN ped.situacao = 'C' THEN 'S' END AS pedido_inativo,
       ped.situacao,
       ped.data_emissao,
       ped.data_entrega,
       sel.nome_arquivo,
       substr(CASE WHEN nullif(ped.observacao, '') IS NULL THEN cli.nome_fantazia
                   ELSE ped.observacao END, 1, 20) AS observacao_pedido,
       coalesce(ped.hora_final - ped.hora_inicial, 20) AS tempo_servico,
       cli.codigo_cliente,
       cli.razao_social,
       cli.nome_fantazia,
       nullif(concat(l.endereco, CASE WHEN nullif(l.numero, '') IS NOT NULL THEN ', ' || l.numero END),
              '') AS endereco,
       coalesce(nullif(l.bairro, ''), ' ') AS bairro,
       coalesce(nullif(l.cidade, ''), ' ') AS cidade,
       coalesce(nullif(l.uf, ''), ' ') AS uf,
       coalesce(nullif(l.estado, ''), ' ') AS estado,
       substr(norax.so_numero(l.cep), 1, 10) AS cep,
       substr(norax.so_numero(norax_ven.pkg_entidade_telefone_entidade(cli.id_entidade, NULL)), 1, 20) AS telefone,
       'A' AS id_entrada,
       cli.sequencial_regiao_venda,
       rv.nome,
       rep.nome_fantasia AS representante,
       cli.id_setor_entrega,
       se.descricao AS descricao_setor_entrega
  FROM ({enviados}) sel{juncoes}
)
{colunas}
  FROM listados sel{totais}
 WHERE tot.itens > 0
 ORDER BY sel.sequencial_pedido, sel.nome_arquivo
)SQL",
                                        {{"{totais}", totaisItens},
                                         {"{enviados}", pedidosEnviados},
                                         {"{juncoes}", juncoes},
                                         {"{colunas}", colunas({"selecionado",
                                                                "sequencial_pedido",
                                                                "pedido_inativo",
                                                                "situacao",
                                                                "data_emissao",
                                                                "data_entrega",
                                                                "nome_arquivo",
                                                                "observacao_pedido",
                                                                "tempo_servico",
                                                                "{totais}",
                                                                "codigo_cliente",
                                                                "razao_social",
                                                                "nome_fantazia",
                                                                "endereco",
                                                                "bairro",
                                                                "cidade",
                                                                "uf",
                                                                "estado",
                                                                "cep",
                                                                "telefone",
                                                                "telefone AS fax",
                                                                "id_entrada",
                                                                "sequencial_regiao_venda",
                                                                "nome",
                                                                "representante",
                                                                "id_setor_entrega",
                                                                "descricao_setor_entrega"})}});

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
