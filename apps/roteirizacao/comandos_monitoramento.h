#pragma once

#include "platform/database.h"

#include <QList>
#include <optional>

// The console's Ravex 2.0 actions from the command line. The progress log goes to standard error,
// one line each, prefixed by its kind ("progresso", "sucesso", "falha", "nota"). Both return the
// exit code: 0 done, 1 something failed or was refused.

// "Enviar" on the pending list: `pedidos` (nothing: every pending order) of the company's list for
// the period, as the pending rows `pendentes` give them.
int enviaPedidosRavexTerminal(db::Database& database, double empresa, const db::Result& pendentes,
                              const std::optional<QList<double>>& pedidos);

// "Enviar" on the initial vehicle load: the ticked `veiculos`, already staged under key 2.
int enviaVeiculosRavexTerminal(db::Database& database, double empresa, const QList<double>& veiculos);
