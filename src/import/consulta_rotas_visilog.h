#pragma once

#include "platform/database.h"

#include <QString>
#include <QVariant>

// The authentication text Visilog expects in SeacAut: a JSON array of one object, no blanks.
QString autenticacaoVisilog(const QVariant& usuario, const QVariant& senha);

// An answer starting with "T" loses its first two characters; any other stays as it came.
QString removePrefixoRespostaVisilog(const QString& resposta);

// The routes of the console's period from the Visilog route service (getRotasPer), the dates as the
// console's editors show them. "[]" means no routes. Service failures raise ErroServicoVisilog.
QString consultaRotasVisilog(db::Database& database, const QVariant& usuarioWsVisilog,
                             const QVariant& senhaWsVisilog, const QString& dataInicial,
                             const QString& dataFinal);
