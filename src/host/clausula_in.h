#pragma once

#include "platform/database.h"

#include <QVariant>

// Key lists staged in NORAX.CLAUSULA_IN for statements to join instead of long literal lists.
// Each session sees only its own rows.
void LimpaClausulaIn(db::Database& database, int chave);
// Numbers go to NUMERO, dates to DATA, texts to CARACTER; any other kind of value raises
// "Tipo de dado inválido!" before touching the database.
void InsereClausulaIn(db::Database& database, int chave, const QVariant& valor);
// The numbers in one statement, in their order (duplicates kept), instead of one round trip each.
void InsereClausulaInNumeros(db::Database& database, int chave, const QVariantList& numeros);
