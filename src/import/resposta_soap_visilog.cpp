#include "import/resposta_soap_visilog.h"

#include <QXmlStreamReader>

namespace {

// An answer is four elements deep and its result is text: what nests far deeper is no answer, and
// reading it would take a stack frame (and time) per level.
constexpr int LimiteAninhamento = 64;

// The element's text with that of its children, as readElementText(IncludeChildElements) gives it,
// read in this loop; false when the element nests past the limit.
bool leTexto(QXmlStreamReader& leitor, int nivel, QString& texto) {
    const int inicio = nivel;
    while (nivel >= inicio && !leitor.atEnd()) {
        switch (leitor.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++nivel > LimiteAninhamento)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --nivel;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            texto += leitor.text();
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

RespostaSoap leRespostaSoap(const QByteArray& corpo, const QString& elementoResultado) {
    RespostaSoap resposta;
    // A body that is not XML simply has neither.
    QXmlStreamReader leitor(corpo);
    int nivel = 0;
    while (!leitor.atEnd()) {
        const QXmlStreamReader::TokenType tipo = leitor.readNext();
        if (tipo == QXmlStreamReader::EndElement)
            --nivel;
        if (tipo != QXmlStreamReader::StartElement)
            continue;
        if (++nivel > LimiteAninhamento)
            return {};
        if (leitor.name() == QStringLiteral("Fault") && leitor.namespaceUri() == EnvelopeSoap) {
            resposta.falha = true;
        } else if (resposta.falha && leitor.name() == QStringLiteral("faultstring")) {
            QString texto;
            if (!leTexto(leitor, nivel--, texto))
                return {};
            resposta.textoFalha = texto.trimmed();
        } else if (!resposta.falha && leitor.name() == elementoResultado) {
            QString texto;
            if (!leTexto(leitor, nivel--, texto))
                return {};
            resposta.resultado = texto;
            resposta.temResultado = true;
        }
    }
    // A body that is not XML at all says so by having no result; one whose result was read and then
    // broke off is half an answer.
    if (leitor.hasError() && resposta.temResultado) {
        resposta.incompleta = true;
        resposta.erroXml = leitor.errorString();
    }
    return resposta;
}
