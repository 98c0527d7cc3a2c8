#pragma once

#include <QByteArray>
#include <QString>

inline const QString EnvelopeSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// The operation's result, or the fault's text; `incompleta` when the XML broke off or went wrong,
// and with it any result read so far.
struct RespostaSoap {
    bool incompleta = false;
    QString erroXml;
    bool temResultado = false;
    QString resultado;
    bool falha = false;
    QString textoFalha;
};

// The text of the first `elementoResultado` of a SOAP answer, or the fault it carries.
RespostaSoap leRespostaSoap(const QByteArray& corpo, const QString& elementoResultado);
