#pragma once

#include "platform/database.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// One resource of an API of the integration console (Q_ParametrosIntegracao). Blank texts read as
// empty, as the host's database gives them.
struct RecursoIntegracao {
    bool encontrado = false;
    double idIntegracaoApi = 0;
    QString integracao; // the API's display name
    QString operador;   // the Pathfind operator code
    QString usuario;
    QString senha;
    QString token;
    QString nomeRecurso; // upper case
    QString recurso;     // the API's address followed by the resource's path
    double idIntegracaoRecurso = 0;
    QString dataInicial; // the resource pointer, "dd/mm/yyyy hh:mm:ss"
};

RecursoIntegracao Q_ParametrosIntegracao(db::Database& database, const QString& nomeRecurso, double idApi);

// The stored token of an API and until when it counts as fresh (Q_ValidaToken).
struct TokenIntegracao {
    QString token;
    QDateTime expira; // the login resource's pointer plus 120 minutes; invalid without a pointer
};

TokenIntegracao Q_ValidaToken(db::Database& database, const QString& nomeRecurso, double idApi);

// The monitoring columns of the company's sales parameters (Q_Parametros of the monitoring window).
db::Result Q_ParametrosMonitoramento(db::Database& database, double codigoEmpresa);
