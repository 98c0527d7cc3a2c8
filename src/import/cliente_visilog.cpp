/*
 * Asks a SOAP service for routes with one HTTP POST and reduces the answer to either the result
 * text or an ErroServicoVisilog. The query wraps its parameters in an envelope, sends it, has the
 * answer parsed and then checks it, the most telling problem first. The factory takes address and
 * namespace from the system settings and refuses to build a client when either is blank.
 */
#include "import/cliente_visilog.h"

#include "host/database_helpers.h"
#include "import/resposta_soap_visilog.h"
#include "platform/http_client.h"

#include <QXmlStreamWriter>

namespace {

[[noreturn]] void falha(const QString& texto) {
    throw ErroServicoVisilog(texto.toStdString());
}

// The writer escapes the values, so quotes, "<" or "&" in a parameter cannot break the XML.
// Parameters go out in list order, empty ones as empty elements.
QByteArray envelope(const QString& namespaceServico, const QString& operacao,
                    const QList<QPair<QString, QString>>& parametros) {
    QByteArray xml;
    QXmlStreamWriter escritor(&xml);
    escritor.writeStartDocument();
    // Declared ahead of the element so that the prefix lands on Envelope and also covers Body.
    escritor.writeNamespace(EnvelopeSoap, QStringLiteral("soap"));
    escritor.writeStartElement(EnvelopeSoap, QStringLiteral("Envelope"));
    escritor.writeStartElement(EnvelopeSoap, QStringLiteral("Body"));
    escritor.writeDefaultNamespace(namespaceServico);
    escritor.writeStartElement(namespaceServico, operacao);
    for (const auto& [nome, valor] : parametros)
        escritor.writeTextElement(namespaceServico, nome, valor);
    escritor.writeEndElement();
    escritor.writeEndElement();
    escritor.writeEndElement();
    escritor.writeEndDocument();
    return xml;
}

} // namespace

ClienteVisilog::ClienteVisilog(QString endereco, QString namespaceServico, int tempoLimiteSegundos)
    : endereco_(std::move(endereco)), namespace_(std::move(namespaceServico)),
      tempoLimite_(tempoLimiteSegundos) {}

QString ClienteVisilog::getRotasPer(const QString& SeacAut, const QString& Lote, const QString& status,
                                    const QString& codRota, const QString& dateI,
                                    const QString& dateF) const {
    const QString operacao = QStringLiteral("getRotasPer");
    http::Request pedido;
    pedido.method = "POST";
    pedido.url = endereco_;
    pedido.contentType = "text/xml; charset=utf-8";
    // Namespace and operation are joined with nothing between them, so any separator has to come
    // at the end of the configured namespace. The quotes are part of the header's value.
    pedido.headers.append({"SOAPAction", '"' + (namespace_ + operacao).toUtf8() + '"'});
    pedido.body = envelope(namespace_, operacao,
                           {{QStringLiteral("SeacAut"), SeacAut},
                            {QStringLiteral("Lote"), Lote},
                            {QStringLiteral("status"), status},
                            {QStringLiteral("codRota"), codRota},
                            {QStringLiteral("dateI"), dateI},
                            {QStringLiteral("dateF"), dateF}});
    pedido.timeoutSeconds = tempoLimite_;

    http::Response resposta;
    try {
        resposta = http::send(pedido);
    } catch (const http::TransportError& erro) {
        falha(QStringLiteral("Não foi possível consultar o serviço Visilog: %1").arg(erro.text()));
    }
    // Parsed before the HTTP status is checked: SOAP 1.1 sends a fault with status 500, and the
    // service's own text says more than the bare code.
    const RespostaSoap lida = leRespostaSoap(resposta.body, operacao + QStringLiteral("Result"));
    if (lida.falha)
        falha(QStringLiteral("O serviço Visilog recusou a consulta: %1").arg(lida.textoFalha));
    if (!resposta.ok())
        falha(QStringLiteral("O serviço Visilog respondeu com o código HTTP %1.").arg(resposta.status));
    // Comes before the test for a missing result, because an answer cut short may lack the result
    // too and the XML error explains why.
    if (lida.incompleta)
        falha(QStringLiteral("A resposta do serviço Visilog está incompleta: %1").arg(lida.erroXml));
    if (!lida.temResultado)
        falha(QStringLiteral("A resposta do serviço Visilog não traz o resultado de %1.").arg(operacao));
    return lida.resultado;
}

ClienteVisilog CriaClienteVisilog(db::Database& database) {
    const QString endereco =
        ConfigSistema(database, QStringLiteral("ENDERECO_SERVICO_VISILOG")).toString().trimmed();
    const QString namespaceServico =
        ConfigSistema(database, QStringLiteral("NAMESPACE_SERVICO_VISILOG")).toString().trimmed();
    if (endereco.isEmpty())
        falha(
            QStringLiteral("O endereço do serviço Visilog não está configurado (ENDERECO_SERVICO_VISILOG em "
                           "NORAX.CONFIG_NORAX)."));
    if (namespaceServico.isEmpty())
        falha(QStringLiteral(
            "O namespace do serviço Visilog não está configurado (NAMESPACE_SERVICO_VISILOG em "
            "NORAX.CONFIG_NORAX)."));
    return ClienteVisilog(endereco, namespaceServico);
}
