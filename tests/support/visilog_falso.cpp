/*
 * Plays the Visilog SOAP service over HTTP: a POST to Caminho is recorded and then answered with
 * whatever the test last set. The respondeRotas and respondeFalha helpers wrap a text in a SOAP
 * envelope and hand it to responde. That answer is kept, not used up, so it serves later requests
 * until it is replaced. The request list and the answer are shared between the test and the
 * server's handler, and mutex_ guards both.
 */
#include "support/visilog_falso.h"

#include <QXmlStreamWriter>

namespace {

const QString EnvelopeSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

QByteArray envelope(const std::function<void(QXmlStreamWriter&)>& corpo) {
    QByteArray xml;
    QXmlStreamWriter escritor(&xml);
    escritor.writeStartDocument();
    // Declared before the root element opens, so the soap prefix lands on Envelope and holds for
    // everything corpo writes. corpo must close each element it opens.
    escritor.writeNamespace(EnvelopeSoap, QStringLiteral("soap"));
    escritor.writeStartElement(EnvelopeSoap, QStringLiteral("Envelope"));
    escritor.writeStartElement(EnvelopeSoap, QStringLiteral("Body"));
    corpo(escritor);
    escritor.writeEndElement();
    escritor.writeEndElement();
    escritor.writeEndDocument();
    return xml;
}

} // namespace

const QString VisilogFalso::Caminho = QStringLiteral("/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx");
const QString VisilogFalso::Namespace = QStringLiteral("http://visilog.com.br/rotas/");

QByteArray VisilogFalso::envelopeResultado(const QString& texto) {
    return envelope([&](QXmlStreamWriter& escritor) {
        // Makes the two result elements carry the namespace without a prefix. The text is escaped
        // on writing, so XML passed in texto reaches the client as a string and not as child
        // elements.
        escritor.writeDefaultNamespace(Namespace);
        escritor.writeStartElement(Namespace, QStringLiteral("getRotasPerResponse"));
        escritor.writeTextElement(Namespace, QStringLiteral("getRotasPerResult"), texto);
        escritor.writeEndElement();
    });
}

QByteArray VisilogFalso::envelopeFalha(const QString& texto) {
    return envelope([&](QXmlStreamWriter& escritor) {
        escritor.writeStartElement(EnvelopeSoap, QStringLiteral("Fault"));
        // SOAP 1.1 leaves the children of Fault without a namespace, hence the plain names here.
        escritor.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soap:Server"));
        escritor.writeTextElement(QStringLiteral("faultstring"), texto);
        escritor.writeEndElement();
    });
}

VisilogFalso::VisilogFalso() {
    servidor_.post(Caminho.toStdString(), [this](const httplib::Request& req, httplib::Response& res) {
        Requisicao recebida;
        recebida.metodo = QString::fromStdString(req.method);
        recebida.caminho = QString::fromStdString(req.path);
        recebida.soapAction = QByteArray::fromStdString(req.get_header_value("SOAPAction"));
        recebida.contentType = QByteArray::fromStdString(req.get_header_value("Content-Type"));
        recebida.corpo = QByteArray::fromStdString(req.body);
        Resposta resposta;
        {
            // Held only to record the request and copy the answer, so that a slow reply does not
            // block the test's own calls. A request is recorded even when it is then refused or
            // failed.
            std::lock_guard trava(mutex_);
            requisicoes_.append(recebida);
            resposta = resposta_;
        }
        // A scripted failure comes before the SOAPAction check, so it plays whatever the header
        // says.
        if (resposta.falha) {
            jogaFalha(*resposta.falha, servidor_, res, resposta.corpo.toStdString(),
                      resposta.corpo.toStdString(), "text/xml; charset=utf-8");
            return;
        }
        // The header must hold the action between double quotes; the bare name is refused too. The
        // refusal changes only this copy, and the scripted answer stays for the next request.
        if (recebida.soapAction != '"' + (Namespace + QStringLiteral("getRotasPer")).toUtf8() + '"') {
            resposta.status = 500;
            resposta.corpo = envelopeFalha(QStringLiteral("Server did not recognize the value of HTTP Header "
                                                          "SOAPAction: %1.")
                                               .arg(QString::fromUtf8(recebida.soapAction)));
        }
        res.status = resposta.status;
        res.set_content(resposta.corpo.toStdString(), "text/xml; charset=utf-8");
    });
    servidor_.start();
}

QString VisilogFalso::endereco() const {
    return servidor_.url(Caminho);
}

void VisilogFalso::responde(const Resposta& resposta) {
    std::lock_guard trava(mutex_);
    resposta_ = resposta;
}

void VisilogFalso::respondeRotas(const QString& texto) {
    responde({200, envelopeResultado(texto), {}});
}

void VisilogFalso::respondeFalha(const QString& texto) {
    // SOAP over HTTP sends a fault with status 500.
    responde({500, envelopeFalha(texto), {}});
}

// Returns a copy made under the lock, so a test can go through it while more requests arrive.
QList<VisilogFalso::Requisicao> VisilogFalso::requisicoes() const {
    std::lock_guard trava(mutex_);
    return requisicoes_;
}
