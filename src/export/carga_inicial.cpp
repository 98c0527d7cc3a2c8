/*
 * Lists product groups, vehicles and clients for the initial load and hands the chosen ones to the
 * remittance writers. Products and vehicles are picked by ticking rows: the ticked codes are
 * staged in NORAX.CLAUSULA_IN, so staging has to come before the product query that reads them.
 * Clients skip that step, because their query carries the company and period as bound parameters.
 * CargaInicial takes layout, company and directory from one parameters row and chooses the writer
 * by layout. Its stop paths close the progress panel themselves before returning false.
 */
#include "export/carga_inicial.h"

#include "export/layout_roteirizador.h"
#include "export/remessa_writers.h"
#include "host/clausula_in.h"
#include "platform/user_interaction.h"

namespace carga_inicial {

// A namespace-level const is private to its source file by default; the extern declarations in the
// header are what make these texts reachable from other files.
const QString perguntaCargaProdutos =
    QStringLiteral("Deseja gerar a carga inicial dos produtos selecionados?");
const QString perguntaCargaVeiculos =
    QStringLiteral("Deseja gerar a carga inicial dos veículos selecionados?");

// One row per active group, so a family appears as many times as it has active groups, and a
// family with none does not appear. SELECIONADO is a constant 0 that gives the grid a column to
// tick; ticking changes the loaded rows and nothing in the database.
const QString qryProdutos = QStringLiteral(R"SQL(
SELECT G.CODIGO_GRUPO,
       G.NOME AS GRUPO,
       F.CODIGO_FAMILIA,
       F.NOME AS FAMILIA,
       0 AS SELECIONADO
  FROM NORAX_MAT.FAMILIA F
  JOIN NORAX_MAT.GRUPO G ON G.CODIGO_FAMILIA = F.CODIGO_FAMILIA
 WHERE G.ATIVO = 1
 ORDER BY F.CODIGO_FAMILIA, G.CODIGO_GRUPO
)SQL");

// The outer joins keep a vehicle in the list when it has no model, owner or denomination. The
// alias CODIGO matters: selecionaVeiculos and geraCargaVeiculos read the code under that name.
const QString qryVeiculos = QStringLiteral(R"SQL(
SELECT E.CODIGO_EQUIPAMENTO AS CODIGO,
       E.NUMERO_PLACA,
       E.UF_PLACA,
       M.DESCRICAO AS MODELO,
       P.DESCRICAO AS PROPRIETARIO,
       D.DESCRICAO AS DENOMINACAO,
       E.ID_INTEGRACAO_RAVEX,
       0 AS SELECIONADO
  FROM NORAX_FRO.EQUIPAMENTO E
  LEFT JOIN NORAX_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO
  LEFT JOIN NORAX_FRO.PROPRIETARIO P ON P.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO
  LEFT JOIN NORAX_FRO.DESCRICAO_EQUIPAMENTO D ON D.ID_DESCRICAO_EQUIPAMENTO = E.ID_DESCRICAO_EQUIPAMENTO
 WHERE E.ATIVO_INATIVO = 'A'
   AND E.CODIGO_EQUIPAMENTO IS NOT NULL
 ORDER BY E.CODIGO_EQUIPAMENTO
)SQL");

// The columns of the order export's client query; the clients come from the company's orders of the
// period (billing date when the company routes by billing, issue date otherwise) and every delivery
// place of the client is listed.
const QString Q_CargaIinicialCliente = QStringLiteral(R"SQL(
SELECT X.*
  FROM (SELECT C.CODIGO_CLIENTE,
               SUBSTR(TRANSLATE(C.RAZAO_SOCIAL, 'ÇÃÕ', 'CAO'), 1, 30) AS RAZAO_SOCIAL,
               CASE WHEN LENGTH(E.RUA) + LENGTH(',' || E.NUMERO) > 50
                    THEN LEFT(E.RUA, GREATEST(LENGTH(LEFT(E.RUA, 49)) - LENGTH(E.NUMERO), 0)) || ',' || E.NUMERO
                    ELSE COALESCE(E.RUA, '') || ',' || E.NUMERO
               END AS ENDERECO,
               SUBSTR(A.CIDADE, 1, 30) AS MUNICIPIO,
               SUBSTR(A.BAIRRO, 1, 30) AS BAIRRO,
               A.UF AS ESTADO,
               SUBSTR(NORAX.SO_NUMERO(A.CEP), 1, 10) AS CEP,
               SUBSTR(T.CODIGO, 1, 5) AS CANAL,
               CASE WHEN C.SITUACAO = 'A' THEN '0' ELSE '1' END AS SITUACAO,
               SUBSTR(COALESCE(C.LATITUDE, L.LATITUDE)::text, 1, 10) AS LATITUDE,
               SUBSTR(COALESCE(C.LONGITUDE, L.LONGITUDE)::text, 1, 10) AS LONGITUDE,
               '0000' AS HORA_INICIAL,
               '0000' AS HORA_FINAL,
               SUBSTR(REPLACE(REPLACE(REPLACE(C.CGC, '.', ''), '/', ''), '-', ''), 1, 14) AS CNPJ
          FROM NORAX_VEN.PEDIDO P
          JOIN NORAX_VEN.PARAMETROS PAR ON PAR.CODIGO_EMPRESA = P.CODIGO_EMPRESA
          JOIN NORAX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)
          LEFT JOIN NORAX_FIN.LOCAL_ENTREGA L ON L.CODIGO_CLIENTE = C.CODIGO_CLIENTE
          LEFT JOIN NORAX_FIN.TIPO_CADASTRO T ON T.ID_TIPO_CADASTRO = C.ID_TIPO_CADASTRO
         CROSS JOIN LATERAL (
               SELECT CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.ENDERECO ELSE L.ENDERECO END AS ENDERECO,
                      CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.NUMERO ELSE L.NUMERO END AS NUMERO,
                      CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.BAIRRO ELSE L.BAIRRO END AS BAIRRO,
                      CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CIDADE ELSE L.CIDADE END AS CIDADE,
                      CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.UF ELSE L.UF END AS UF,
                      CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CEP ELSE L.CEP END AS CEP
               ) A
         -- A missing number counts as empty, so a long street without one keeps its first 49 characters.
         CROSS JOIN LATERAL (
               SELECT TRIM(TRANSLATE(A.ENDERECO, 'ÇÃÕ', 'CAO')) AS RUA,
                      COALESCE(TRIM(A.NUMERO), '') AS NUMERO
               ) E
         WHERE UPPER(NULLIF(A.UF, '')) <> 'EX'
           AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND P.SITUACAO <> 'C'
           AND date_trunc('day', CASE WHEN PAR.ROTEIRIZAR_PEDIDOS_FILTRO = 'F' THEN P.DATA_FATURAMENTO
                                      ELSE P.DATA_EMISSAO END)
               BETWEEN CAST(:DATA_FATURAMENTO_INICIAL AS date) AND CAST(:DATA_FATURAMENTO_FINAL AS date)
         GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14) X
 ORDER BY X.RAZAO_SOCIAL, X.CODIGO_CLIENTE, X.ENDERECO
)SQL");

// Has no bound parameters: its filter is whatever selecionaGruposProdutos last staged under keys 3
// and 4, so with nothing staged it returns no product. Quantities and weights leave as text with
// two decimals and no padding, 12.5 as "12.50" and 0.5 as ".50", since the 9s of the mask print no
// leading zero. Grouping by every column removes repeated rows.
ConsultaRemessa qryCargaInicialProduto() {
    return {QStringLiteral(R"SQL(
SELECT R.CODIGO_PRODUTO,
       R.SEQUENCIAL_LINHA,
       SUBSTR(R.DESCRICAO, 1, 30) AS DESCRICAO,
       TO_CHAR(R.QUANTIDADE_CAIXA, 'FM9999999999999.00') AS QUANTIDADE_CAIXA,
       TO_CHAR(R.PESO_BRUTO, 'FM9999999999999.00') AS PESO_BRUTO,
       TO_CHAR(R.PESO_LIQUIDO, 'FM9999999999999.00') AS PESO_LIQUIDO,
       'A' AS SITUACAO
  FROM NORAX_VEN.PRODUTO R
  JOIN NORAX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = R.CODIGO_MATERIAL
 WHERE R.SITUACAO = 0
   AND M.CODIGO_FAMILIA IN (SELECT NUMERO FROM NORAX.CLAUSULA_IN WHERE CHAVE = 3)
   AND M.CODIGO_GRUPO IN (SELECT NUMERO FROM NORAX.CLAUSULA_IN WHERE CHAVE = 4)
 GROUP BY 1, 2, 3, 4, 5, 6, 7
 ORDER BY 3, 1
)SQL"),
            {}};
}

// The names must match the placeholders in the SQL. Both dates are compared with a value truncated
// to the day, so an order stamped 23:59 on the final day is still inside the period. An equal
// start and end select that single day.
ConsultaRemessa consultaClientes(double codigoEmpresa, const QDate& inicial, const QDate& final) {
    return {Q_CargaIinicialCliente,
            {{QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa},
             {QStringLiteral("DATA_FATURAMENTO_INICIAL"), inicial},
             {QStringLiteral("DATA_FATURAMENTO_FINAL"), final}}};
}

db::Result abreProdutos(db::Database& database) {
    return database.query(qryProdutos);
}

db::Result abreVeiculos(db::Database& database) {
    return database.query(qryVeiculos);
}

// Runs the same bound query that geraCargaClientes accepts, so a list shown through here and a
// file generated from consultaClientes with equal arguments use the same selection.
db::Result abreCargaClientes(db::Database& database, double codigoEmpresa, const QDate& inicial,
                             const QDate& final) {
    const ConsultaRemessa consulta = consultaClientes(codigoEmpresa, inicial, final);
    return database.query(consulta.sql, consulta.parametros);
}

namespace {

// The captions are narrow literals with accents, so both texts are decoded as UTF-8; a Latin-1
// conversion would garble "Família" or "Código".
GridColumn coluna(const char* caption, const char* field, bool visible = true) {
    GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromUtf8(field);
    c.visible = visible;
    return c;
}

// The tick column is tied to SELECIONADO, the field selecionaMarcados tests, and has no caption.
GridColumn marca() {
    GridColumn c;
    c.field = QStringLiteral("SELECIONADO");
    c.checkBox = true;
    return c;
}

// Stages `campos[i]` of every ticked row under `chaves[i]`; counts the rows.
int selecionaMarcados(db::Database& database, const db::Result& linhas, const QList<int>& chaves,
                      const QStringList& campos) {
    // One transaction for the whole list instead of one commit per key.
    db::Transaction transacao(database);
    // Earlier keys are cleared even when the list is empty or nothing is ticked; otherwise a
    // previous selection would remain staged and be picked up by the next query that reads the
    // same key.
    for (const int chave : chaves)
        LimpaClausulaIn(database, chave);
    // Counts rows, not distinct codes. With groups 10 and 11 of family 1 ticked, family 1 is
    // passed twice under key 3, the groups once each under key 4, and the result is 2. The
    // repetition does not affect an IN test.
    int marcados = 0;
    if (linhas.rowCount() > 0) {
        // The position is looked up once, outside the loop, and only when there are rows to read.
        const int selecionado = linhas.columnIndex(QStringLiteral("SELECIONADO"));
        for (int row = 0; row < linhas.rowCount(); ++row) {
            if (linhas.value(row, selecionado).toDouble() != 1)
                continue;
            // `chaves` and `campos` run in parallel, so `campos` needs at least as many entries as
            // `chaves`.
            for (qsizetype i = 0; i < chaves.size(); ++i)
                InsereClausulaIn(database, chaves[i], linhas.value(row, campos[i]).toDouble());
            ++marcados;
        }
    }
    // Clearing and inserting become visible together; leaving before this point must not publish
    // half a selection.
    transacao.commit();
    return marcados;
}

} // namespace

// The two code columns are hidden but still belong to the list, since the staging reads the codes
// from the same rows.
QList<GridColumn> colunasProdutos() {
    return {marca(), coluna("Família", "FAMILIA"), coluna("Grupo", "GRUPO"),
            coluna("Código Grupo", "CODIGO_GRUPO", false), coluna("Código Família", "CODIGO_FAMILIA", false)};
}

// The column is present for every layout and only its visibility follows `ravex`, so the column
// order stays the same.
QList<GridColumn> colunasVeiculos(bool ravex) {
    return {marca(),
            coluna("Código", "CODIGO"),
            coluna("ID Ravex", "ID_INTEGRACAO_RAVEX", ravex),
            coluna("Descrição", "DENOMINACAO"),
            coluna("Placa", "NUMERO_PLACA"),
            coluna("UF", "UF_PLACA"),
            coluna("Modelo", "MODELO"),
            coluna("Proprietário", "PROPRIETARIO")};
}

QList<GridColumn> colunasClientes() {
    return {coluna("Código", "CODIGO_CLIENTE"), coluna("Razão Social", "RAZAO_SOCIAL"),
            coluna("Endereço", "ENDERECO"),     coluna("CEP", "CEP"),
            coluna("Cidade", "MUNICIPIO"),      coluna("UF", "ESTADO")};
}

// The order of the keys has to agree with the order of the fields: 3 takes the family and 4 the
// group, which is how qryCargaInicialProduto reads them.
int selecionaGruposProdutos(db::Database& database, const db::Result& produtos) {
    return selecionaMarcados(database, produtos, {3, 4},
                             {QStringLiteral("CODIGO_FAMILIA"), QStringLiteral("CODIGO_GRUPO")});
}

int selecionaVeiculos(db::Database& database, const db::Result& veiculos) {
    return selecionaMarcados(database, veiculos, {2}, {QStringLiteral("CODIGO")});
}

// The database and the progress panel are held by reference and must outlive this object, while
// the parameters row is kept as a member of its own.
CargaInicial::CargaInicial(db::Database& database, Progress& progresso, const db::Result& parametros)
    : database_(database), progresso_(progresso), parametros_(parametros) {}

// A missing row or column gives a null value instead of an error. The getters built on it then
// return 0 for the layout and the company and an empty text for the directory, and the empty
// directory is what verificaDiretorio stops on.
QVariant CargaInicial::parametro(const QString& coluna) const {
    if (parametros_.isEmpty() || !parametros_.hasColumn(coluna))
        return {};
    return parametros_.value(0, coluna);
}

int CargaInicial::layout() const {
    return parametro(QStringLiteral("LAYOUT_EXPORTACAO_DADOS")).toInt();
}

double CargaInicial::codigoEmpresa() const {
    return parametro(QStringLiteral("CODIGO_EMPRESA")).toDouble();
}

QString CargaInicial::diretorioExportacao() const {
    return parametro(QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP")).toString().trimmed();
}

// Checks that a path is configured, not that it exists. On failure it has already told the user
// and closed the panel, so callers just return false.
bool CargaInicial::verificaDiretorio() const {
    if (!diretorioExportacao().isEmpty())
        return true;
    mostraErro(
        QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" "
                       "nos Parâmetros Venda aba \"Roteirização\". Por favor verifique."));
    progresso_.finish();
    return false;
}

bool CargaInicial::geraCargaProdutos(const db::Result& produtos) {
    progresso_.start(QString(), 0);
    // Staging doubles as the check that something is ticked: a count of 0 stops the load, with the
    // old keys already cleared.
    if (selecionaGruposProdutos(database_, produtos) < 1) {
        mostraErro(QStringLiteral(
            "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um registro. Por favor verifique."));
        progresso_.finish();
        return false;
    }
    if (!verificaDiretorio())
        return false;
    // Layout 5 has its own product writer; the other layouts share the common one. Both receive
    // the same query and the initial-load mode.
    if (layout() == 5)
        geraRemessaProdutoRoadnet(database_, progresso_, diretorioExportacao(), codigoEmpresa(),
                                  ModoRemessaProduto::CargaInicial, qryCargaInicialProduto());
    else
        geraRemessaProduto(database_, progresso_, diretorioExportacao(), codigoEmpresa(),
                           ModoRemessaProduto::CargaInicial, qryCargaInicialProduto());
    return true;
}

bool CargaInicial::geraCargaVeiculos(const db::Result& veiculos) {
    progresso_.start(QString(), 0);
    if (selecionaVeiculos(database_, veiculos) < 1) {
        mostraErro(QStringLiteral(
            "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um veículo. Por favor verifique."));
        progresso_.finish();
        return false;
    }
    // Layout 4 sends codes instead of writing a file, so this branch comes before the directory
    // check and works without a configured path.
    if (layout() == 4 && enviaVeiculosRavex) {
        QList<double> marcados;
        // Collected from the list itself, because the callback expects the codes in list order.
        for (int r = 0; r < veiculos.rowCount(); ++r)
            if (veiculos.value(r, QStringLiteral("SELECIONADO")).toInt() == 1)
                marcados << veiculos.value(r, QStringLiteral("CODIGO")).toDouble();
        // The panel is closed first, since the callback may open a window of its own.
        progresso_.finish();
        enviaVeiculosRavex(marcados);
        return true;
    }
    // Reached when no one has set enviaVeiculosRavex. It returns false, and the warning takes its
    // label from the layout table.
    if (layout() == 4) {
        mostraAviso(QStringLiteral("O envio de veículos do layout \"%1\" ainda não está disponível. Nenhum "
                                   "veículo foi enviado.")
                        .arg(layoutRoteirizador(4)->legenda()));
        progresso_.finish();
        return false;
    }
    if (!verificaDiretorio())
        return false;
    geraRemessaVeiculo(database_, progresso_, diretorioExportacao(), qryRemessaVeiculo());
    return true;
}

// There is nothing to tick here: the clients are those returned by the query passed in, so the
// directory is the only condition checked.
bool CargaInicial::geraCargaClientes(const ConsultaRemessa& clientes) {
    progresso_.start(QString(), 0);
    if (!verificaDiretorio())
        return false;
    if (layout() == 5)
        geraRemessaClienteRoadnet(database_, progresso_, diretorioExportacao(), codigoEmpresa(), clientes);
    else
        geraRemessaCliente(database_, progresso_, diretorioExportacao(), codigoEmpresa(), clientes);
    // The plain client file leaves the panel to whoever follows it; nobody does here.
    progresso_.finish();
    return true;
}

} // namespace carga_inicial
