#pragma once

#include "platform/database.h"

#include <QList>
#include <QString>

// Which clients Visilog (layout 2) has received: NORAX_VEN.CLIENTE_INTEGRACAO.
struct ClienteIntegracao {
    QString codigoCliente;      // the client code as text
    QString situacaoIntegracao; // "E": sent
};

// What the export of pending orders does with a client: "I" when Visilog has never received it,
// "A" when its row asks for it to be sent again ("P"); empty when it was sent already and stays out.
QString entradaClienteVisilog(db::Database& database, double codigoCliente);

// Records each client as sent in `nomeArquivo`: its row is updated or, when it has none, inserted.
// A sequence value is drawn for every record, also when the row already exists.
void gravaClienteIntegracao(db::Database& database, const QList<ClienteIntegracao>& registros,
                            const QString& nomeArquivo);
