#include "support/visilog_falso.h"

#include <QXmlStreamWriter>
#include <httplib.h>

namespace {

const QString EnvelopeSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

QByteArray envelope(const std::function<void(QXmlStreamWriter&)>& corpo) {
    QByteArray xml;
    QXmlStreamWriter escritor(&xml);
    escritor.writeStartDocument();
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
        escritor.writeDefaultNamespace(Namespace);
        escritor.writeStartElement(Namespace, QStringLiteral("getRotasPerResponse"));
        escritor.writeTextElement(Namespace, QStringLiteral("getRotasPerResult"), texto);
        escritor.writeEndElement();
    });
}

QByteArray VisilogFalso::envelopeFalha(const QString& texto) {
    return envelope([&](QXmlStreamWriter& escritor) {
        escritor.writeStartElement(EnvelopeSoap, QStringLiteral("Fault"));
        escritor.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soap:Server"));
        escritor.writeTextElement(QStringLiteral("faultstring"), texto);
        escritor.writeEndElement();
    });
}

VisilogFalso::VisilogFalso() : servidor_(std::make_unique<httplib::Server>()) {
    servidor_->Post(Caminho.toStdString(), [this](const httplib::Request& req, httplib::Response& res) {
        Requisicao recebida;
        recebida.metodo = QString::fromStdString(req.method);
        recebida.caminho = QString::fromStdString(req.path);
        recebida.soapAction = QByteArray::fromStdString(req.get_header_value("SOAPAction"));
        recebida.contentType = QByteArray::fromStdString(req.get_header_value("Content-Type"));
        recebida.corpo = QByteArray::fromStdString(req.body);
        Resposta resposta;
        {
            std::unique_lock trava(mutex_);
            requisicoes_.append(recebida);
            resposta = resposta_;
            if (resposta.trava) {
                parado_.wait(trava, [this] { return parando_; });
                return;
            }
        }
        if (recebida.soapAction != '"' + (Namespace + QStringLiteral("getRotasPer")).toUtf8() + '"') {
            resposta.status = 500;
            resposta.corpo = envelopeFalha(QStringLiteral("Server did not recognize the value of HTTP Header "
                                                          "SOAPAction: %1.")
                                               .arg(QString::fromUtf8(recebida.soapAction)));
        }
        res.status = resposta.status;
        res.set_content(resposta.corpo.toStdString(), "text/xml; charset=utf-8");
    });
    porta_ = servidor_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { servidor_->listen_after_bind(); });
}

VisilogFalso::~VisilogFalso() {
    {
        std::lock_guard trava(mutex_);
        parando_ = true;
    }
    parado_.notify_all();
    servidor_->stop();
    thread_.join();
}

QString VisilogFalso::endereco() const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(porta_).arg(Caminho);
}

void VisilogFalso::responde(const Resposta& resposta) {
    std::lock_guard trava(mutex_);
    resposta_ = resposta;
}

void VisilogFalso::respondeRotas(const QString& texto) {
    responde({200, envelopeResultado(texto), false});
}

void VisilogFalso::respondeFalha(const QString& texto) {
    responde({500, envelopeFalha(texto), false});
}

QList<VisilogFalso::Requisicao> VisilogFalso::requisicoes() const {
    std::lock_guard trava(mutex_);
    return requisicoes_;
}
