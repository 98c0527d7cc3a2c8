#pragma once

#include "support/fake_http_server.h"
#include "support/falha_servico.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

// A fake Visilog route service on 127.0.0.1: records every request and answers from a script. Like
// the real service it refuses, with a SOAP fault, a request whose SOAPAction is not the namespace
// followed by the operation.
class VisilogFalso {
public:
    struct Requisicao {
        QString metodo;
        QString caminho;
        QByteArray soapAction;
        QByteArray contentType;
        QByteArray corpo;
    };
    struct Resposta {
        int status = 200;
        QByteArray corpo;
        std::optional<FalhaServico> falha{}; // played in place of the answer, `corpo` being the right one
    };

    static const QString Caminho;   // the service's path
    static const QString Namespace; // the namespace it expects

    VisilogFalso();
    VisilogFalso(const VisilogFalso&) = delete;
    VisilogFalso& operator=(const VisilogFalso&) = delete;

    QString endereco() const; // the endpoint's URL
    int porta() const { return servidor_.port(); }

    // The answer of every following request.
    void responde(const Resposta& resposta);
    // A getRotasPer answer whose result is `texto`.
    void respondeRotas(const QString& texto);
    void respondeFalha(const QString& texto);

    QList<Requisicao> requisicoes() const;

    static QByteArray envelopeResultado(const QString& texto);
    static QByteArray envelopeFalha(const QString& texto);

private:
    FakeHttpServer servidor_;
    mutable std::mutex mutex_;
    Resposta resposta_;
    QList<Requisicao> requisicoes_;
};
