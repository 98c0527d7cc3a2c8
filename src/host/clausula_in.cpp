/*
 * Stages values under a key in NORAX.CLAUSULA_IN, one row per value, in the column that fits its
 * type. Inserting only adds rows, so a key has to be cleared with LimpaClausulaIn before a new
 * list goes under it, or the old rows stay mixed in.
 */
#include "host/clausula_in.h"

#include <stdexcept>

void LimpaClausulaIn(db::Database& database, int chave) {
    database.execute(QStringLiteral("DELETE FROM NORAX.CLAUSULA_IN WHERE CHAVE = :Chave"),
                     {{QStringLiteral("Chave"), chave}});
}

void InsereClausulaIn(db::Database& database, int chave, const QVariant& valor) {
    QString coluna;
    // A null is sent to the default branch whatever its declared type, so it raises the exception
    // too.
    switch (valor.isNull() ? QMetaType::UnknownType : valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong: // the database layer's integer columns
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        // Each fragment also closes the column list that the INSERT text below leaves open.
        coluna = QStringLiteral("NUMERO ) ");
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        coluna = QStringLiteral("DATA )");
        break;
    case QMetaType::QString:
        coluna = QStringLiteral("CARACTER ) ");
        break;
    default:
        throw std::invalid_argument("Tipo de dado inválido!");
    }
    // The value keeps its own type: the server reads no decimal comma, and the stored value is the same.
    database.execute(QStringLiteral("INSERT INTO NORAX.CLAUSULA_IN ( CHAVE , \n") + coluna +
                         QStringLiteral("\nVALUES ( :CHAVE , :DADOS )"),
                     {{QStringLiteral("CHAVE"), chave}, {QStringLiteral("DADOS"), valor}});
}

void InsereClausulaInNumeros(db::Database& database, int chave, const QVariantList& numeros) {
    if (numeros.isEmpty())
        return;
    database.execute(
        QStringLiteral("INSERT INTO NORAX.CLAUSULA_IN ( CHAVE , NUMERO )\n"
                       "SELECT :CHAVE , N.NUMERO\n"
                       "  FROM unnest(CAST(:NUMEROS AS numeric[])) WITH ORDINALITY AS N(NUMERO, POSICAO)\n"
                       " ORDER BY N.POSICAO"),
        {{QStringLiteral("CHAVE"), chave}, {QStringLiteral("NUMEROS"), numeros}});
}
