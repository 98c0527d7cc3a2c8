#pragma once

#include "platform/database.h"

#include <QVariantList>

// Locks the company's orders among `pedidos` in number order, as an export books them, until the
// transaction ends. Whatever links orders to loads takes them this way before its first check, so
// two sessions on the same orders wait for each other instead of each holding what the other needs
// next; the checks that follow see what the session that held them committed.
void bloqueiaPedidos(db::Database& database, const QVariantList& pedidos, double codigoEmpresa);
