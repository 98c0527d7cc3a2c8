/*
 * Answers one SOAP operation with a fixed set of routes. A request passes the SOAPAction check,
 * then the credentials check, and gets either a fault or the routes; both are written through the
 * same envelope function. The payloads are JSON carried as text inside the XML, so credentials are
 * read in two steps: the element's text first, then the JSON in it. Nothing is kept between
 * requests.
 */
#include "visilog_simulado.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

const QString EnvelopeSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString Namespace = QStringLiteral("http://tempuri.org/");
const char* const Caminho = "/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx";

// Company 3's demo credentials (db/demo/10_empresas.sql).
const char* const Usuario = "pinhao.demo";
const char* const Senha = "demo";

// Pending orders 30001..30006 and the sent 30020, on two of the demo's vehicles whose owner is a
// registered carrier; the plates written as Visilog writes them.
const char* const Rotas = R"([
{"ROT_CODROTA":"301","ROT_PLACA":"KLM-3456","ROT_KM":38.4,"ROT_LISTPED":[
 {"PED_DOC":30001,"PED_ROTA_SEQ":1,"PED_ROTA":301},
 {"PED_DOC":30002,"PED_ROTA_SEQ":2,"PED_ROTA":301},
 {"PED_DOC":30003,"PED_ROTA_SEQ":3,"PED_ROTA":301},
 {"PED_DOC":30020,"PED_ROTA_SEQ":4,"PED_ROTA":301}]},
{"ROT_CODROTA":"302","ROT_PLACA":"HJK 5F67","ROT_KM":52.0,"ROT_LISTPED":[
 {"PED_DOC":30004,"PED_ROTA_SEQ":1,"PED_ROTA":302},
 {"PED_DOC":30005,"PED_ROTA_SEQ":2,"PED_ROTA":302},
 {"PED_DOC":30006,"PED_ROTA_SEQ":3,"PED_ROTA":302}]}
])";

// The callback writes what goes inside Body and must close each element it opens, or the two
// closings below would end the wrong ones.
std::string envelope(const std::function<void(QXmlStreamWriter&)>& corpo) {
    QByteArray xml;
    QXmlStreamWriter escritor(&xml);
    escritor.writeStartDocument();
    // Called before the first element, so the soap prefix is declared on Envelope itself.
    escritor.writeNamespace(EnvelopeSoap, QStringLiteral("soap"));
    escritor.writeStartElement(EnvelopeSoap, QStringLiteral("Envelope"));
    escritor.writeStartElement(EnvelopeSoap, QStringLiteral("Body"));
    corpo(escritor);
    escritor.writeEndElement();
    escritor.writeEndElement();
    escritor.writeEndDocument();
    return xml.toStdString();
}

void falha(httplib::Response& res, const QString& texto) {
    // SOAP 1.1 over HTTP sends a fault with status 500, even when the client is at fault.
    res.status = 500;
    res.set_content(envelope([&](QXmlStreamWriter& escritor) {
                        escritor.writeStartElement(EnvelopeSoap, QStringLiteral("Fault"));
                        escritor.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soap:Client"));
                        escritor.writeTextElement(QStringLiteral("faultstring"), texto);
                        escritor.writeEndElement();
                    }),
                    "text/xml; charset=utf-8");
}

// Text of the first element with this name in the service's namespace. An absent element or XML
// that stops parsing before it gives an empty string, which then fails as JSON and ends as a login
// fault.
QString parametro(const std::string& corpo, const QString& nome) {
    QXmlStreamReader leitor(QByteArray::fromStdString(corpo));
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isStartElement() && leitor.name() == nome && leitor.namespaceUri() == Namespace)
            return leitor.readElementText();
    }
    return {};
}

void getRotasPer(const httplib::Request& req, httplib::Response& res) {
    const std::string acao = req.get_header_value("SOAPAction");
    // The header must match whole, with its surrounding double quotes.
    if (acao != '"' + (Namespace + QStringLiteral("getRotasPer")).toStdString() + '"')
        return falha(res, QStringLiteral("Server did not recognize the value of HTTP Header SOAPAction: %1.")
                              .arg(QString::fromStdString(acao)));
    const auto autenticacao =
        nlohmann::json::parse(parametro(req.body, QStringLiteral("SeacAut")).toStdString(), nullptr, false);
    // The credentials come as an array of exactly one object; a missing key reads as empty and
    // does not match.
    const bool autenticado = autenticacao.is_array() && autenticacao.size() == 1 &&
                             autenticacao[0].value("AUT_USUARIO", "") == Usuario &&
                             autenticacao[0].value("AUT_SENHA", "") == Senha;
    if (!autenticado)
        return falha(res, QStringLiteral("Usuário ou senha inválidos."));
    res.set_content(envelope([](QXmlStreamWriter& escritor) {
                        // Declared as the default, the namespace lets the response elements go
                        // without a prefix.
                        escritor.writeDefaultNamespace(Namespace);
                        escritor.writeStartElement(Namespace, QStringLiteral("getRotasPerResponse"));
                        // The writer escapes the JSON's special characters, so it arrives as plain
                        // text. The request's other parameters are not read: the routes are the
                        // same for any of them.
                        escritor.writeTextElement(Namespace, QStringLiteral("getRotasPerResult"),
                                                  QString::fromUtf8(Rotas));
                        escritor.writeEndElement();
                    }),
                    "text/xml; charset=utf-8");
}

} // namespace

ServicoSimulado visilogSimulado() {
    return {"Visilog (rotas)", 18473, [](httplib::Server& servidor) { servidor.Post(Caminho, getRotasPer); }};
}
