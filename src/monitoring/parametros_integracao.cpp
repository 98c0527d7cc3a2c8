/*
 * Reads integration settings from the database: one API resource with its credentials and address,
 * the API's stored token with its expiry, and a company's monitoring columns. The two resource
 * lookups put their own SELECT list in front of one shared FROM and WHERE, so both pick the same
 * row for the same name and API id. They copy that first row into a struct and return the struct's
 * defaults when nothing matches, while the company lookup hands back its result set as it came.
 */
#include "monitoring/parametros_integracao.h"

namespace {

// Reads row 0 without checking that it exists, so callers test isEmpty() first.
QString texto(const db::Result& result, const char* campo) {
    return result.value(0, QString::fromLatin1(campo)).toString();
}

// The resource of an API row by its name, as both lookups read it.
const QString doRecurso = QStringLiteral(R"(  FROM norax_mat.integracao_api a
  JOIN norax_mat.integracao_recurso r ON r.id_integracao_api = a.id_integracao_api
 WHERE UPPER(r.nome_recurso) = UPPER(:nome_recurso)
   AND a.id_integracao_api = :id_integracao_api
 ORDER BY r.id_integracao_recurso)");

// The keys must stay equal to the placeholders in doRecurso.
db::Params recursoDaApi(const QString& nomeRecurso, double idApi) {
    return {{QStringLiteral("nome_recurso"), nomeRecurso}, {QStringLiteral("id_integracao_api"), idApi}};
}

} // namespace

RecursoIntegracao Q_ParametrosIntegracao(db::Database& database, const QString& nomeRecurso, double idApi) {
    // Oracle's TRIM gives null for blanks, and a null joined with || counts as empty.
    const db::Result linha = database.query(QStringLiteral(R"(
SELECT a.id_integracao_api,
       a.nome AS integracao,
       NULLIF(TRIM(a.dominio), '') AS operador,
       NULLIF(TRIM(a.usuario), '') AS usuario,
       NULLIF(TRIM(a.senha), '') AS senha,
       NULLIF(TRIM(a.token), '') AS token,
       UPPER(r.nome_recurso) AS nome_recurso,
       COALESCE(a.url, '') || COALESCE(r.stored_procedure, '') AS recurso,
       r.id_integracao_recurso,
       TO_CHAR(r.ponteiro_integracao, 'dd/mm/yyyy hh24:mi:ss') AS "dataInicial"
)") + doRecurso,
                                            recursoDaApi(nomeRecurso, idApi));
    RecursoIntegracao r;
    // Without a match the ids stay 0 and the texts empty; encontrado is what tells this apart from
    // a row whose columns are blank.
    if (linha.isEmpty())
        return r;
    r.encontrado = true;
    r.idIntegracaoApi = linha.value(0, QStringLiteral("id_integracao_api")).toDouble();
    r.integracao = texto(linha, "integracao");
    r.operador = texto(linha, "operador");
    r.usuario = texto(linha, "usuario");
    r.senha = texto(linha, "senha");
    r.token = texto(linha, "token");
    r.nomeRecurso = texto(linha, "nome_recurso");
    r.recurso = texto(linha, "recurso");
    r.idIntegracaoRecurso = linha.value(0, QStringLiteral("id_integracao_recurso")).toDouble();
    r.dataInicial = texto(linha, "dataInicial");
    return r;
}

TokenIntegracao Q_ValidaToken(db::Database& database, const QString& nomeRecurso, double idApi) {
    const db::Result linha = database.query(QStringLiteral(R"(
SELECT a.nome AS integracao,
       r.nome_recurso,
       NULLIF(TRIM(a.token), '') AS token,
       r.ponteiro_integracao AS ponteiro,
       r.ponteiro_integracao + INTERVAL '120 minutes' AS expira,
       r.frequencia
)") + doRecurso,
                                            recursoDaApi(nomeRecurso, idApi));
    TokenIntegracao t;
    // There is no found flag here: a missing row gives an empty token and an invalid expira, the
    // same as a row with neither token nor pointer.
    if (linha.isEmpty())
        return t;
    t.token = texto(linha, "token");
    // A pointer of 10:00 gives 12:00; a null pointer makes the SQL sum null, which toDateTime()
    // turns into an invalid date.
    t.expira = linha.value(0, QStringLiteral("expira")).toDateTime();
    return t;
}

db::Result Q_ParametrosMonitoramento(db::Database& database, double codigoEmpresa) {
    return database.query(QStringLiteral(R"(
SELECT layout_integracao,
       id_api_carga_pathfind,
       id_api_carga_trafegus,
       codigo_pgr_padrao,
       id_api_ravex,
       id_empresa_ravex,
       id_embarcador_ravex
  FROM norax_ven.parametros
 WHERE codigo_empresa = :codigo_empresa)"),
                          {{QStringLiteral("codigo_empresa"), codigoEmpresa}});
}
