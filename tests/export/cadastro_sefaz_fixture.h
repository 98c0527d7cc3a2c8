/*
 * Builds registration answers as XML and serves them over HTTP in place of the NF-e manager. bloco
 * turns a Cadastro into an infCad block, resposta wraps the blocks in the status and the queried
 * document, and responde stores the result under a document number. The server's handler looks
 * that number up on each request, while configuraEmpresa writes the host and port that lead the
 * checked code to the server. Requests and tests share the table of answers, which is why a mutex
 * guards it.
 */
#pragma once

// What the tests of the tax-registration check share: answers shaped like the SEFAZ registration
// query, a fake NF-e manager that records what it is asked, and the company's settings pointing
// at it.
#include "support/fake_http_server.h"
#include "support/falha_servico.h"
#include "support/test_database.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <optional>
#include <thread>

namespace sefaz_teste {

// One registration of an answer (an infCad block).
struct Cadastro {
    // The defaults describe one complete registration, so a test sets just the fields it is about.
    QString ie = QStringLiteral("110042490114");
    QString cnpj = QStringLiteral("45987321000110");
    QString uf = QStringLiteral("SP");
    QString cSit = QStringLiteral("1");
    QString xNome = QStringLiteral("SUPERMERCADO BOM PRECO LTDA");
    QString xFant = QStringLiteral("BOM PRECO");
    QString xLgr = QStringLiteral("RUA SAO BENTO");
    QString nro = QStringLiteral("320");
    QString xCpl; // empty: written "<xCpl/>"
    QString xBairro = QStringLiteral("CENTRO");
    QString cMun = QStringLiteral("3550308");
    // An optional, because a missing element and an empty one are different answers: nullopt
    // leaves xMun out, while an empty string writes "<xMun/>".
    std::optional<QString> xMun = QStringLiteral("SAO PAULO"); // nullopt: no xMun element
    QString cep = QStringLiteral("01011100");
    QString xRegApur = QStringLiteral("NORMAL - REGIME PERIÓDICO DE APURAÇÃO");
    QString cnae = QStringLiteral("4711302");
};

inline QString bloco(const Cadastro& c) {
    // An empty value becomes a self-closed element. Values go in unescaped, so a caller that wants
    // & or < in a name must pass it already as an XML entity. Tag and value are filled in by a
    // single arg call, so a value containing "%1" is left alone.
    auto elemento = [](const char* tag, const QString& valor) {
        return valor.isEmpty() ? QStringLiteral("<%1/>").arg(QLatin1String(tag))
                               : QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), valor);
    };
    QString ender = QStringLiteral("<ender>") + elemento("xLgr", c.xLgr) + elemento("nro", c.nro) +
                    elemento("xCpl", c.xCpl) + elemento("xBairro", c.xBairro) + elemento("cMun", c.cMun);
    if (c.xMun)
        ender += elemento("xMun", *c.xMun);
    ender += elemento("CEP", c.cep) + QStringLiteral("</ender>");
    return QStringLiteral("<infCad>") + elemento("IE", c.ie) + elemento("CNPJ", c.cnpj) +
           elemento("UF", c.uf) + elemento("cSit", c.cSit) + QStringLiteral("<indCredNFe>1</indCredNFe>") +
           elemento("xNome", c.xNome) + elemento("xFant", c.xFant) + elemento("xRegApur", c.xRegApur) +
           elemento("CNAE", c.cnae) + ender + QStringLiteral("</infCad>");
}

// A whole answer: infCons with the queried document and UF before the registrations, as SEFAZ
// writes it.
inline QString resposta(const QString& cStat, const QString& xMotivo, const QList<Cadastro>& cadastros,
                        const QString& documento = QStringLiteral("45987321000110"),
                        const QString& uf = QStringLiteral("SP")) {
    // The header has its own UF and CNPJ, the ones asked for, and they may differ from those
    // inside the infCad blocks; a reader that takes the first CNPJ of the text gets the queried
    // one. The cUF stays 35 whatever uf is given.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\">\n"
                                 "<infCons><verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat>"
                                 "<xMotivo>%2</xMotivo><UF>%3</UF><CNPJ>%4</CNPJ>"
                                 "<dhCons>2026-12-15T10:00:00-03:00</dhCons><cUF>35</cUF>\n")
                      .arg(cStat, xMotivo, uf, documento);
    // An empty list leaves just the header, which is the shape for an answer that found no
    // registration.
    for (const Cadastro& c : cadastros)
        xml += bloco(c) + QLatin1Char('\n');
    return xml + QStringLiteral("</infCons>\n</retConsCad>\n");
}

// The shortcut for the ordinary case: status 111 and exactly one registration, the default one
// unless the test passes its own.
inline QString habilitado(const Cadastro& c = {}) {
    return resposta(QStringLiteral("111"), QStringLiteral("Consulta cadastro com uma ocorrência"), {c});
}

// What the fake answers for one document.
struct Resposta {
    int status = 200;
    QString corpo;
    // Slept before answering, to make the caller wait; it plays no part when falha is set.
    int atrasoMs = 0;
    std::optional<FalhaServico> falha{}; // played in place of the answer, `corpo` being the right one
};

// The NF-e manager: answers by the queried document (CNPJConsCad); unknown documents get a 404.
class NfeManagerFalso {
public:
    // The route is registered before the server starts, so no request can arrive ahead of it. The
    // handler captures this, so the object has to stay where it was built; the mutex member
    // already rules out copying and moving.
    NfeManagerFalso() {
        servidor.get(
            "/ManagerAPIWeb/nfe/conscad", [this](const httplib::Request& req, httplib::Response& res) {
                Resposta r;
                {
                    // The lock covers just the lookup, and the answer is copied out. A delayed or
                    // failing answer is then played without holding up responde or another
                    // request.
                    std::lock_guard lock(mutex_);
                    const QString documento = QString::fromStdString(req.get_param_value("CNPJConsCad"));
                    if (!respostas.contains(documento)) {
                        res.status = 404;
                        res.set_content("documento desconhecido", "text/plain");
                        return;
                    }
                    r = respostas.value(documento);
                }
                // A failure comes first and ends the handler, so the status and the delay of the
                // same Resposta are then ignored.
                if (r.falha) {
                    jogaFalha(*r.falha, servidor, res, r.corpo.toStdString(), r.corpo.toStdString(),
                              "application/xml; charset=utf-8");
                    return;
                }
                if (r.atrasoMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(r.atrasoMs));
                res.status = r.status;
                res.set_content(r.corpo.toStdString(), "application/xml; charset=utf-8");
            });
        servidor.start();
    }

    // A second answer for the same document replaces the first and counts from the next request
    // on, so a test can change its mind between two queries.
    void responde(const QString& documento, const Resposta& r) {
        std::lock_guard lock(mutex_);
        respostas.insert(documento, r);
    }

    FakeHttpServer servidor;

private:
    std::mutex mutex_;
    QHash<QString, Resposta> respostas;
};

// Company `empresa` (with CNPJ 12.345.678/0001-95) and its NF-e manager settings.
inline void configuraEmpresa(db::Database& db, double empresa, const QString& host, const QString& porta,
                             const QString& grupo = QStringLiteral("grupo-1"),
                             const QString& usuario = QStringLiteral("gerente"),
                             const QString& senha = QStringLiteral("s3nh@")) {
    insere(db, QStringLiteral("norax_fis.empresa"),
           {{QStringLiteral("codigo_empresa"), empresa},
            {QStringLiteral("razao_social"), QStringLiteral("Empresa %1").arg(empresa)},
            {QStringLiteral("cgc"), QStringLiteral("12.345.678/0001-95")}});
    // Host and port are stored as text. A test can point them at the fake server or at an address
    // where nothing answers.
    insere(db, QStringLiteral("norax_nfe.parametros"),
           {{QStringLiteral("codigo_empresa"), empresa},
            {QStringLiteral("edoc_host"), host},
            {QStringLiteral("edoc_porta"), porta},
            {QStringLiteral("edoc_grupo"), grupo},
            {QStringLiteral("edoc_usuario"), usuario},
            {QStringLiteral("edoc_senha"), senha}});
    // Makes this the current company of the database session, so with several companies the one
    // configured last is in force.
    db.execute(QStringLiteral("call norax.pkg_norax_set_empresa(:e)"), {{QStringLiteral("e"), empresa}});
}

} // namespace sefaz_teste
