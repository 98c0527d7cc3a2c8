/*
 * Answers each POST to one fixed path with a SOAP envelope around the same route text, on a
 * loopback port the system picks. The constructor registers the handler, binds, then starts the
 * listening thread; the destructor stops the server and joins that thread.
 */
#include "visilog_bench.h"

#include <QByteArray>
#include <QXmlStreamWriter>
#include <httplib.h>
#include <stdexcept>

namespace {

const QString EnvelopeSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const char* const Caminho = "/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx";

} // namespace

const QString VisilogBench::Namespace = QStringLiteral("http://tempuri.org/");

VisilogBench::VisilogBench(QString rotas)
    : rotas_(std::move(rotas)), servidor_(std::make_unique<httplib::Server>()) {
    servidor_->Post(Caminho, [this](const httplib::Request&, httplib::Response& res) {
        QByteArray xml;
        QXmlStreamWriter escritor(&xml);
        escritor.writeStartDocument();
        escritor.writeNamespace(EnvelopeSoap, QStringLiteral("soap"));
        escritor.writeStartElement(EnvelopeSoap, QStringLiteral("Envelope"));
        escritor.writeStartElement(EnvelopeSoap, QStringLiteral("Body"));
        escritor.writeDefaultNamespace(Namespace);
        escritor.writeStartElement(Namespace, QStringLiteral("getRotasPerResponse"));
        // The writer escapes markup characters in rotas_, so JSON text holding < or & still leaves
        // the envelope well formed.
        escritor.writeTextElement(Namespace, QStringLiteral("getRotasPerResult"), rotas_);
        escritor.writeEndElement();
        escritor.writeEndElement();
        escritor.writeEndElement();
        escritor.writeEndDocument();
        res.set_content(xml.toStdString(), "text/xml; charset=utf-8");
    });
    // Bound before the thread starts, so porta_ is already set when the constructor returns and
    // endereco() can be called at once.
    porta_ = servidor_->bind_to_any_port("127.0.0.1");
    if (porta_ <= 0)
        throw std::runtime_error("o serviço Visilog do benchmark não abriu uma porta");
    thread_ = std::thread([this] { servidor_->listen_after_bind(); });
}

VisilogBench::~VisilogBench() {
    // listen_after_bind blocks its thread while the server runs, so the stop has to come before
    // the join.
    servidor_->stop();
    thread_.join();
}

QString VisilogBench::endereco() const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(porta_).arg(QString::fromLatin1(Caminho));
}
