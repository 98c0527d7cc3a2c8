/*
 * Obtains a client's registration from the company's NF-e manager service and turns the answer
 * into a TXMLCadastro. A query reads the service settings, tries the day's cache, and calls the
 * service over HTTP only when the cache has nothing usable. A complete answer with a cStat that
 * fits the column is stored, then parsed, and the city is filled in last from its IBGE code if it
 * is missing. Failures of the service end up as text in MotivoRetorno instead of an exception.
 */
#include "export/consulta_cadastro_manager.h"

#include "export/leitura_cadastro.h"
#include "export/resposta_cadastro_texto.h"
#include "platform/http_client.h"

#include <QStringList>
#include <exception>
#include <optional>
#include <stdexcept>

namespace cadastro {

namespace {

// Answers longer than the cache column are used, never kept.
constexpr qsizetype tamanhoMaximoCache = 4000;

// The connection settings of one company; `endereco` already combines scheme, host and port.
struct ParametrosManager {
    QString cnpjEmpresa;
    QString endereco;
    QString grupo;
    QString usuario;
    QString senha;
};

// The company is the one set in the database session, not an argument. False means it has no
// settings row, and `parametros` is then left untouched.
bool leParametros(db::Database& database, ParametrosManager& parametros) {
    const db::Result linha = database.query(QStringLiteral(R"SQL(
select e.cgc cnpj, p.edoc_host, p.edoc_porta, p.edoc_grupo, p.edoc_usuario, p.edoc_senha
  from norax_fis.empresa e, norax_nfe.parametros p
 where p.codigo_empresa = e.codigo_empresa
   and e.codigo_empresa = norax.pkg_norax_get_empresa())SQL"));
    if (linha.isEmpty())
        return false;
    auto texto = [&linha](const char* campo) {
        return linha.value(0, QString::fromLatin1(campo)).toString();
    };
    parametros.cnpjEmpresa = texto("cnpj");
    const QString host = texto("edoc_host").trimmed();
    const QString porta = texto("edoc_porta").trimmed();
    // A host already stored with its scheme, http or https, is kept as it is; a bare host name
    // gets http.
    parametros.endereco =
        (host.startsWith(QStringLiteral("http")) ? host : QStringLiteral("http://") + host) +
        QLatin1Char(':') + porta;
    parametros.grupo = texto("edoc_grupo");
    parametros.usuario = texto("edoc_usuario");
    parametros.senha = texto("edoc_senha");
    return true;
}

// The window is 24 hours to the second, not the calendar day: an answer stored at 10:00:00 serves
// until 10:00:00 the next day. An empty text means that the service has to be asked.
QString respostaEmCache(db::Database& database, const QString& documento, const QString& uf) {
    const db::Result cache =
        database.query(QStringLiteral(R"SQL(
select xml from norax.cache_cadastro
 where cnpj = :pCNPJ and uf = :pUF
   and data >= date_trunc('second', statement_timestamp())::timestamp - interval '1 day')SQL"),
                       {{QStringLiteral("pCNPJ"), documento}, {QStringLiteral("pUF"), uf}});
    if (cache.isEmpty())
        return {};
    const QString xml = cache.value(0, QStringLiteral("xml")).toString();
    // A stored answer that says nothing is asked again.
    return GetValueTag(QStringLiteral("cStat"), xml).isEmpty() ? QString() : xml;
}

// Best effort: an answer the cache cannot keep is still the tax authority's answer, and losing it
// would release a blocked client as exempt.
void guardaEmCache(db::Database& database, const QString& documento, const QString& uf, const QString& xml) {
    const db::Params chave{{QStringLiteral("pCNPJ"), documento}, {QStringLiteral("pUF"), uf}};
    try {
        db::Transaction transacao(database);
        // Inside a PostgreSQL transaction a failed statement blocks the ones after it, so
        // swallowing the exception is not enough when the caller has a transaction open. The
        // savepoint is declared last and so is unwound first, before the transaction.
        db::Savepoint antes(database);
        // Housekeeping for all documents. The limit is truncated to the day: at 10:00 on the 15th
        // it removes rows dated up to 00:00 on the 13th, well outside the one-day window that
        // respostaEmCache reads.
        database.execute(QStringLiteral(R"SQL(
delete from norax.cache_cadastro
 where data <= date_trunc('day', date_trunc('second', statement_timestamp())::timestamp - interval '2 day'))SQL"));
        database.execute(QStringLiteral("delete from norax.cache_cadastro where cnpj = :pCNPJ and uf = :pUF"),
                         chave);
        // Another workstation may store the same document between the delete and the insert: its
        // answer is as fresh as ours.
        database.execute(QStringLiteral(R"SQL(
insert into norax.cache_cadastro (cnpj, uf, xml) values (:pCNPJ, :pUF, :pXML)
    on conflict (cnpj, uf) do update set xml = excluded.xml, data = default)SQL"),
                         {{QStringLiteral("pCNPJ"), documento},
                          {QStringLiteral("pUF"), uf},
                          {QStringLiteral("pXML"), xml}});
        antes.release();
        transacao.commit();
    } catch (const std::exception&) {
    }
}

http::Response consultaServico(const ParametrosManager& parametros, const QString& documento,
                               const QString& uf, int tempoLimiteMs) {
    http::Request requisicao;
    requisicao.method = "GET";
    // Each value encoded: a group or document holding '&' or '#' must not add or cut a parameter.
    requisicao.url = parametros.endereco + QStringLiteral("/ManagerAPIWeb/nfe/conscad?grupo=") +
                     QString::fromLatin1(http::urlEncode(parametros.grupo)) + QStringLiteral("&cnpj=") +
                     QString::fromLatin1(http::urlEncode(parametros.cnpjEmpresa)) +
                     QStringLiteral("&CNPJConsCad=") + QString::fromLatin1(http::urlEncode(documento)) +
                     QStringLiteral("&UF=") + QString::fromLatin1(http::urlEncode(uf));
    requisicao.headers = {
        {"encode", "true"}, {"cnpj", parametros.cnpjEmpresa.toUtf8()}, {"grupo", parametros.grupo.toUtf8()}};
    requisicao.usuario = parametros.usuario;
    requisicao.senha = parametros.senha;
    // The request counts whole seconds, so the limit is rounded up and never falls below one:
    // 12000 ms gives 12, 1500 gives 2 and 0 gives 1.
    requisicao.timeoutSeconds = std::max(1, (tempoLimiteMs + 999) / 1000);
    return http::send(requisicao);
}

} // namespace

// Expects `resposta` to have been filled by leCadastro, since it tests Cidade and searches with
// UF. A city that is already there is never replaced.
void completaCidade(db::Database& database, const QString& texto, TXMLCadastro& resposta) {
    if (!(resposta.Cidade.isEmpty() || resposta.Cidade == QStringLiteral("-")))
        return;
    const QString bloco = primeiroBlocoInfCad(texto);
    if (!bloco.contains(QStringLiteral("<cMun>")))
        return;
    // Drops a "-" placeholder, so a code that is not a number or is not in the table leaves the
    // city empty.
    resposta.Cidade.clear();
    bool numero = false;
    const qlonglong codigo = GetValueTag(QStringLiteral("cMun"), bloco).trimmed().toLongLong(&numero);
    if (!numero)
        return;
    // Inside the host's transaction a failed look-up must not spoil the writes that follow.
    std::optional<db::Savepoint> pontoSalvo;
    if (database.inTransaction())
        pontoSalvo.emplace(database);
    const db::Result cidade = database.query(
        QStringLiteral(
            "select descricao from norax_fin.cidade where codigo_municipio_ibge = :cMun and uf = :UF"),
        {{QStringLiteral("cMun"), codigo}, {QStringLiteral("UF"), resposta.UF}});
    // Reached only when the query succeeded; an exception skips the release and leaves the
    // savepoint to its destructor.
    if (pontoSalvo)
        pontoSalvo->release();
    if (!cidade.isEmpty())
        resposta.Cidade = cidade.value(0, QStringLiteral("descricao")).toString();
}

void preencheCadastro(db::Database& database, const QString& texto, TXMLCadastro& resposta) {
    // Must run first: the city look-up depends on the Cidade and UF read here.
    leCadastro(texto, resposta);
    completaCidade(database, texto, resposta);
}

void ConsultaCadastroManager(db::Database& database, const QString& documento, const QString& uf,
                             TXMLCadastro& resposta, int tempoLimiteMs) {
    ParametrosManager parametros;
    if (!leParametros(database, parametros)) {
        resposta.MotivoRetorno = QStringLiteral("Parametros NFE não configurado para a empresa");
        return;
    }
    // This read and the settings stand outside the try block, so their database errors reach the
    // caller, while errors from the service call onwards become MotivoRetorno.
    const QString cache = respostaEmCache(database, documento, uf);
    try {
        if (!cache.isEmpty()) {
            // A stored answer passed the integrity check before it was kept, so it goes straight
            // to the parsing.
            resposta.XML = cache;
        } else {
            const http::Response http = consultaServico(parametros, documento, uf, tempoLimiteMs);
            // Filled before the checks, so that the received text remains available to the caller
            // even when the answer is refused.
            resposta.XML = QString::fromUtf8(http.body);
            if (!http.ok()) {
                // Not an answer of the tax authority: used for nothing, kept with the occurrence.
                resposta.MotivoRetorno =
                    QStringLiteral("O Manager eDoc respondeu com o código HTTP %1.").arg(http.status);
                return;
            }
            if (!respostaIntegra(resposta.XML)) {
                resposta.MotivoRetorno =
                    QStringLiteral("A resposta do Manager eDoc está incompleta ou não é um XML válido.");
                return;
            }
            // The limit is inclusive: 4000 UTF-16 units are stored, 4001 are not. An answer
            // without cStat is not stored either, since respostaEmCache would discard it.
            if (resposta.XML.size() <= tamanhoMaximoCache &&
                !GetValueTag(QStringLiteral("cStat"), resposta.XML).isEmpty())
                guardaEmCache(database, documento, uf, resposta.XML);
        }

        // The situations first: a city that cannot be looked up must not turn the answer into none.
        if (leRespostaManager(resposta.XML, resposta))
            completaCidade(database, resposta.XML, resposta);
    } catch (const std::exception& erro) {
        // Fields filled before the failure keep their values; only the reason is replaced.
        resposta.MotivoRetorno = QString::fromUtf8(erro.what());
    }
}

} // namespace cadastro
