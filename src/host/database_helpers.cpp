/*
 * Answers small questions about the session and the database: server time, current company, login,
 * configuration values, next sequence numbers. Each function builds its SQL, runs it on the given
 * database at once and turns the first row into a plain Qt value, so no state is kept between
 * calls. Names that have to be part of the SQL text go through a pattern check first, while values
 * travel as bound parameters.
 */
#include "host/database_helpers.h"

#include <QRegularExpression>
#include <stdexcept>

namespace {

// Guards the texts that are pasted into a statement: identifiers only.
const QString& identifier(const QString& name) {
    // Letters, digits, "_", "$" and "." pass, so "NORAX.CONFIG_NORAX" is accepted, while a name
    // with a space inside, a quote or a semicolon throws before any SQL is sent.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$.]*$"));
    if (!pattern.match(name.trimmed()).hasMatch())
        throw std::invalid_argument(QStringLiteral("Nome inválido: %1").arg(name).toStdString());
    return name;
}

} // namespace

QDateTime DataHoraServidor(db::Database& database) {
    // SYSDATE: the time of this statement in whole seconds, not the start of the transaction.
    return database
        .query(QStringLiteral("SELECT date_trunc('second', statement_timestamp())::timestamp \"Data\""))
        .value(0, QStringLiteral("Data"))
        .toDateTime();
}

QVariant EmpresaCorrente(db::Database& database) {
    const QVariant value = database.query(QStringLiteral("select norax.pkg_norax_get_empresa() empresa"))
                               .value(0, QStringLiteral("EMPRESA"));
    // A null company stays null here; toInt() alone would turn it into 0, which NomeEmpresa reads
    // as "<Todas>".
    return value.isNull() ? QVariant() : QVariant(value.toInt());
}

QString NomeEmpresa(db::Database& database, double codigo) {
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    const db::Result result = database.query(
        QStringLiteral("select RAZAO_SOCIAL NOME from NORAX_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"),
        {{QStringLiteral("empresa"), codigo}});
    return result.isEmpty() ? QString() : result.value(0, QStringLiteral("NOME")).toString().toUpper();
}

QString UsuarioBanco(db::Database& database) {
    // USER is the login; current_user would be the group role after SET ROLE.
    return database.query(QStringLiteral("select session_user \"USER\""))
        .value(0, QStringLiteral("USER"))
        .toString();
}

qlonglong CodigoUsuarioBanco(db::Database& database) {
    // An oid is an unsigned 32-bit number and may exceed the range of int, hence the 64-bit
    // result.
    return database
        .query(QStringLiteral("select oid \"CODIGO_USER\" from pg_roles where rolname = session_user"))
        .value(0, QStringLiteral("CODIGO_USER"))
        .toLongLong();
}

QVariant ConfigSistema(db::Database& database, const QString& coluna) {
    const db::Result result = database.query(QStringLiteral("SELECT ") + identifier(coluna) +
                                             QStringLiteral(" FROM NORAX.CONFIG_NORAX"));
    // The column's name varies with the caller, so the value is fetched by position.
    return result.isEmpty() ? QVariant() : result.value(0, 0);
}

QVariant BuscaValor(db::Database& database, const QString& tabela, const QString& campo,
                    const QString& campoChave, const QString& filtro, const QVariant& valor) {
    QString sql = QStringLiteral("SELECT ") + identifier(campo) + QStringLiteral(" FROM ") +
                  identifier(tabela) + QStringLiteral(" WHERE ") + identifier(campoChave) +
                  QStringLiteral(" = :1");
    // The parentheses keep an OR inside the filter from escaping the key test: "A=1 OR B=2"
    // becomes "key = :1 AND (A=1 OR B=2)".
    if (!filtro.isEmpty())
        sql += QStringLiteral("\nAND (") + filtro + u')';
    const db::Result result = database.query(sql, {{QStringLiteral("1"), valor}});
    return result.isEmpty() ? QVariant() : result.value(0, 0);
}

double ProximoSequencial(db::Database& database, const QString& nome) {
    const QString name = nome.trimmed();
    try {
        // A number drawn with nextval is not given back by a rollback, so gaps are normal. The
        // double holds whole numbers exactly up to 2^53.
        return database
            .query(QStringLiteral("SELECT nextval(:nome::regclass) SEQUENCIAL"),
                   {{QStringLiteral("nome"), name}})
            .value(0, QStringLiteral("SEQUENCIAL"))
            .toDouble();
    } catch (const std::exception&) {
        throw std::runtime_error(QStringLiteral("Sequence %1 não existe!").arg(name).toStdString());
    }
}

QString ParametrosSessaoBDE(db::Database& database) {
    const db::Result rows = database.query(
        QStringLiteral("select * from norax.norax_session where name like '*BDE*%' order by n_value"));
    QStringList lines;
    for (int row = 0; row < rows.rowCount(); ++row) {
        QString name = rows.value(row, QStringLiteral("name")).toString();
        // The marker is stripped from the name: "*BDE*LANG" with the value "pt" becomes the line
        // "LANG=pt".
        name.remove(QStringLiteral("*BDE*"));
        lines.append(name + u'=' + rows.value(row, QStringLiteral("c_value")).toString());
    }
    // The delete comes after the rows are copied into `lines`. A second call finds nothing and
    // returns an empty text, so the caller must keep the first result.
    database.execute(QStringLiteral("delete from norax.norax_session where name like '*BDE*%'"));
    return lines.join(u'\n');
}
