#pragma once

#include "platform/database.h"

#include <QString>
#include <stdexcept>

// The service could not be asked or did not answer what it should: unreachable, timed out, a SOAP
// fault, an answer without the operation's result. The text says which, without credentials.
class ErroServicoVisilog : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The Visilog route web service (port VisiLog_Rotas_PRO_WSSoap): SOAP 1.1, document style, UTF-8,
// the SOAP action being the namespace followed by the operation.
class ClienteVisilog {
public:
    ClienteVisilog(QString endereco, QString namespaceServico, int tempoLimiteSegundos = 30);

    // The routes of a period, as the service's text.
    QString getRotasPer(const QString& SeacAut, const QString& Lote, const QString& status,
                        const QString& codRota, const QString& dateI, const QString& dateF) const;

    const QString& endereco() const { return endereco_; }
    const QString& namespaceServico() const { return namespace_; }

private:
    QString endereco_;
    QString namespace_;
    int tempoLimite_;
};

// The client for the address and namespace of the system settings (ENDERECO_SERVICO_VISILOG,
// NAMESPACE_SERVICO_VISILOG); throws ErroServicoVisilog when either is not configured.
ClienteVisilog CriaClienteVisilog(db::Database& database);
