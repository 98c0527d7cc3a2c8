/*
 * Runs SQL over one libpq connection and turns its rows into QVariants. A statement with
 * parameters passes through run(), which obtains the connection, looks up or prepares the
 * statement, binds the values, drains the results and raises a DatabaseError on failure. Scripts
 * and transaction commands go through executeScript() instead. The cache of prepared statements
 * belongs to the current connection and is emptied with it. Transaction and Savepoint undo their
 * work on destruction unless they were finished first.
 */
#include "platform/database.h"

#include "platform/named_parameters.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <atomic>
#include <charconv>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace db {

namespace {

// Type oids of the values we read back with their own type.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestamptzOid = 1184,
    NumericOid = 1700,
};

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Shared by statement and savepoint names and by all Database objects, so two objects that adopted
// the same handle cannot pick the same name.
std::atomic<unsigned> statementCounter{0};

QString connectionError(PGconn* conn) {
    QString text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return text.isEmpty() ? QStringLiteral("conexão com o banco de dados indisponível") : text;
}

// The server's full text, without the source location that only the server's developers need.
[[noreturn]] void throwResultError(PGresult* res, PGconn* conn) {
    // No result at all means libpq could not produce one, so the message has to come from the
    // connection.
    if (!res)
        throw DatabaseError(connectionError(conn));
    // libpq allocates this text; it is copied into the QString before PQfreemem releases it.
    char* raw = PQresultVerboseErrorMessage(res, PQERRORS_VERBOSE, PQSHOW_CONTEXT_ERRORS);
    QString text = QString::fromUtf8(raw ? raw : PQresultErrorMessage(res));
    PQfreemem(raw);
    QStringList lines = text.trimmed().split(u'\n');
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("LOCATION:")); });
    text = lines.join(u'\n');
    if (text.isEmpty())
        text = connectionError(conn);
    const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    throw DatabaseError(text, QString::fromLatin1(state ? state : ""));
}

void check(PGresult* res, PGconn* conn) {
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throwResultError(res, conn);
}

// Gives the shortest text that reads back as the same double, with a decimal point whatever the
// locale: 0.1 goes as 0.1 and 2.0 as 2.
QByteArray doubleText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, int(result.ptr - buffer));
}

// Text form of a bound value; bytes go in binary form (format 1).
struct Bound {
    QByteArray data;
    bool null = false;
    bool binary = false;
};

// Declared ahead because arrayText() and bind() call each other.
Bound bind(const QVariant& value);

// A list goes as an array literal, for statements that take a whole set in one parameter
// (CAST(:NUMEROS AS numeric[])). Every element is quoted, so texts need no other care.
QByteArray arrayText(const QVariantList& values) {
    QByteArray out("{");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        const Bound element = bind(values[i]);
        // Left unquoted, since a quoted "NULL" would be the four-letter text. The list 1, null,
        // a"b becomes {"1",NULL,"a\"b"}.
        if (element.null) {
            out += "NULL";
            continue;
        }
        out += '"';
        for (const char c : element.data) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return out;
}

Bound bind(const QVariant& value) {
    Bound out;
    if (!value.isValid() || value.isNull()) {
        out.null = true;
        return out;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out.data = value.toBool() ? "t" : "f";
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        out.data = doubleText(value.toDouble());
        break;
    case QMetaType::QDate:
        out.data = value.toDate().toString(Qt::ISODate).toLatin1();
        break;
    case QMetaType::QDateTime:
        // Written without an offset, so the wall-clock time is what reaches the server.
        out.data = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::QTime:
        out.data = value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::QByteArray:
        out.data = value.toByteArray();
        // Binary bytes travel with an explicit length, so they need no escaping and may contain
        // zeros.
        out.binary = true;
        break;
    case QMetaType::QVariantList:
        out.data = arrayText(value.toList());
        break;
    default:
        out.data = value.toString().toUtf8();
        break;
    }
    return out;
}

// Parses the text form, which run() asks the server for; a binary result format would break each
// typed case here.
QVariant readValue(PGresult* res, int row, int column) {
    if (PQgetisnull(res, row, column))
        return {};
    const char* raw = PQgetvalue(res, row, column);
    const int length = PQgetlength(res, row, column);
    switch (PQftype(res, column)) {
    case BoolOid:
        return QVariant(raw[0] == 't');
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        // fromRawData does not copy, which is enough because the number is parsed while the result
        // is still alive.
        return QVariant(QByteArray::fromRawData(raw, length).toLongLong());
    case Float4Oid:
    case Float8Oid:
    case NumericOid: {
        double value = 0;
        // from_chars ignores the locale. Numeric columns become doubles too, so beyond about 15
        // significant digits the value is approximate.
        std::from_chars(raw, raw + length, value);
        return QVariant(value);
    }
    case DateOid:
        return QVariant(QDate::fromString(QString::fromLatin1(raw, length), Qt::ISODate));
    case TimeOid:
        return QVariant(QTime::fromString(QString::fromLatin1(raw, length), Qt::ISODateWithMs));
    case TimestampOid:
    case TimestamptzOid: {
        // "2024-01-30 12:34:56[.123][+03]": the wall-clock time as the server shows it.
        QString text = QString::fromLatin1(raw, length);
        // 19 is the length of a timestamp without fraction or offset. In "2024-01-30
        // 12:34:56.5-03" the pattern, anchored at the end, matches at position 21 and leaves
        // "2024-01-30 12:34:56.5"; the hyphens of the date do not match.
        if (text.size() > 19) {
            const qsizetype tz = text.indexOf(QRegularExpression(QStringLiteral("[+-]\\d\\d(:?\\d\\d)?$")));
            if (tz > 0)
                text.truncate(tz);
        }
        text.replace(u' ', u'T');
        return QVariant(QDateTime::fromString(text, Qt::ISODateWithMs));
    }
    case ByteaOid: {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &size);
        QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(data);
    }
    default:
        return QVariant(QString::fromUtf8(raw, length));
    }
}

QStringList columnNames(PGresult* res) {
    const int columns = PQnfields(res);
    QStringList names;
    names.reserve(columns);
    for (int c = 0; c < columns; ++c)
        names.append(QString::fromUtf8(PQfname(res, c)));
    return names;
}

QVariantList rowValues(PGresult* res, int r) {
    const int columns = PQnfields(res);
    QVariantList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c)
        row.append(readValue(res, r, c));
    return row;
}

} // namespace

Database::~Database() {
    release();
}

// The handle stays the property of whoever passed it: owned_ is false, so release() forgets it
// without closing it. Its client encoding is switched to UTF-8 because the texts here are
// converted as UTF-8 in both directions.
void Database::adopt(PGconn* handle) {
    release();
    conn_ = handle;
    owned_ = false;
    if (conn_ && PQclientEncoding(conn_) != pg_char_to_encoding("UTF8"))
        PQsetClientEncoding(conn_, "UTF8");
}

void Database::release() {
    if (conn_ && owned_)
        PQfinish(conn_);
    conn_ = nullptr;
    owned_ = false;
    // Prepared statements exist only in the server session that made them, so keeping their names
    // would break the next connection.
    statements_.clear();
}

// The previous connection is dropped first, so a failed attempt leaves the object without one.
void Database::open(const QString& conninfo) {
    release();
    PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString text = connectionError(conn);
        // libpq requires PQfinish even after a failed connect; the error text is read before the
        // handle goes.
        PQfinish(conn);
        throw DatabaseError(text, QStringLiteral("08001"));
    }
    PQsetClientEncoding(conn, "UTF8");
    conn_ = conn;
    owned_ = true;
}

PGconn* Database::connection() {
    // The connector runs on demand and is expected to open or adopt a connection on this object;
    // if none results, the call fails with 08003.
    if (!conn_ && connector_)
        connector_(*this);
    if (!conn_)
        throw DatabaseError(QStringLiteral("Não há conexão com o banco de dados."), QStringLiteral("08003"));
    return conn_;
}

// Looked up by the caller's text, so that a statement run 70,000 times by an import is translated
// once, not once per run.
const Database::Statement& Database::prepared(const QString& text) {
    auto found = statements_.constFind(text);
    if (found != statements_.constEnd())
        return *found;
    const NamedSql named = translateNamedParameters(text);
    const QByteArray name = "rot_" + QByteArray::number(++statementCounter);
    // No parameter types are given, so the server infers them from the statement; where the
    // context is not enough, the SQL needs a CAST.
    ResultPtr res(
        PQprepare(conn_, name.constData(), named.sql.toUtf8().constData(), int(named.names.size()), nullptr),
        &PQclear);
    // Checked before the insert, so a statement that failed to prepare is not cached and is tried
    // again next time.
    check(res.get(), conn_);
    return *statements_.insert(text, {name, named.names});
}

Result Database::run(const QString& text, const Params& params, Fetch fetch) {
    // Must come before prepared(), which uses conn_ directly and whose cache a new connection
    // empties.
    PGconn* conn = connection();
    const Statement& statement = prepared(text);
    const QByteArray& name = statement.name;

    std::vector<Bound> bound;
    bound.reserve(statement.names.size());
    for (const QString& parameter : statement.names)
        bound.push_back(bind(params.value(parameter)));
    // These arrays hold pointers into bound, which must stay unchanged until the statement has
    // been sent.
    std::vector<const char*> values(bound.size());
    std::vector<int> lengths(bound.size());
    std::vector<int> formats(bound.size());
    for (size_t i = 0; i < bound.size(); ++i) {
        values[i] = bound[i].null ? nullptr : bound[i].data.constData();
        lengths[i] = int(bound[i].data.size());
        formats[i] = bound[i].binary ? 1 : 0;
    }
    if (!PQsendQueryPrepared(conn, name.constData(), int(bound.size()), values.data(), lengths.data(),
                             formats.data(), 0))
        check(nullptr, conn);
    // libpq accepts this mode only between the send and the first PQgetResult. Rows then arrive
    // one per result, yet they are still all gathered in data.
    if (fetch == Fetch::RowByRow)
        PQsetSingleRowMode(conn);
    QStringList names;
    QList<QVariantList> data;
    qlonglong affected = 0;
    bool ended = false;
    ResultPtr failure(nullptr, &PQclear);
    while (PGresult* next = PQgetResult(conn)) {
        ResultPtr res(next, &PQclear);
        const ExecStatusType status = PQresultStatus(next);
        if (failure)
            continue; // drained so the connection is ready for the next statement
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            // Taken even from a result without rows, so an empty answer still has its column
            // names.
            if (names.isEmpty())
                names = columnNames(next);
            for (int r = 0; r < PQntuples(next); ++r)
                data.append(rowValues(next, r));
            // Single-row results carry no final count; only the closing one ends the statement.
            // Commands without a count give an empty text, read as 0.
            if (status != PGRES_SINGLE_TUPLE) {
                const char* tuples = PQcmdTuples(next);
                affected = tuples && *tuples ? QByteArray(tuples).toLongLong() : 0;
                ended = true;
            }
        } else {
            failure = std::move(res);
        }
    }
    // Covers a server error and also a stream that stopped without a closing result. Rows already
    // received are discarded by the throw.
    if (failure || !ended)
        check(failure.get(), conn);
    return Result(std::move(names), std::move(data), affected);
}

Result Database::query(const QString& sql, const Params& params, Fetch fetch) {
    return run(sql, params, fetch);
}

qlonglong Database::execute(const QString& sql, const Params& params) {
    return run(sql, params).affectedRows();
}

// PQexec takes several statements separated by semicolons but no parameters, so values cannot be
// bound here.
void Database::executeScript(const QString& sql) {
    PGconn* conn = connection();
    ResultPtr res(PQexec(conn, sql.toUtf8().constData()), &PQclear);
    check(res.get(), conn);
}

bool Database::inTransaction() const {
    if (!conn_)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    // A transaction in error still counts as open, which lets rollback() end it.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

// Returns true only when it started the transaction; false tells a nested caller that somebody
// else must end it. The connection is obtained first, as inTransaction() does not open one.
bool Database::begin() {
    connection();
    if (inTransaction())
        return false;
    executeScript(QStringLiteral("BEGIN"));
    return true;
}

void Database::commit() {
    executeScript(QStringLiteral("COMMIT"));
}

void Database::rollback() {
    if (inTransaction())
        executeScript(QStringLiteral("ROLLBACK"));
}

Transaction::~Transaction() {
    if (!done_ && owner_) {
        try {
            database_.rollback();
        } catch (...) {
            // The connection is gone: the server has already dropped the transaction.
        }
    }
}

void Transaction::commit() {
    // Set before the command, so the destructor does not send a ROLLBACK after a COMMIT that
    // threw.
    done_ = true;
    if (owner_)
        database_.commit();
}

void Transaction::rollback() {
    done_ = true;
    if (owner_)
        database_.rollback();
}

// PostgreSQL accepts SAVEPOINT only inside a transaction block; outside one the constructor
// throws.
Savepoint::Savepoint(Database& database)
    : database_(database), name_(QStringLiteral("rot_sp_%1").arg(++statementCounter)) {
    database_.executeScript(QStringLiteral("SAVEPOINT ") + name_);
}

Savepoint::~Savepoint() {
    if (!done_) {
        try {
            rollback();
        } catch (...) {
            // Nothing left to undo on a lost connection.
        }
    }
}

void Savepoint::release() {
    done_ = true;
    database_.executeScript(QStringLiteral("RELEASE SAVEPOINT ") + name_);
}

// ROLLBACK TO undoes the work but keeps the savepoint defined, so the RELEASE removes it. It also
// makes a transaction in error usable again.
void Savepoint::rollback() {
    done_ = true;
    database_.executeScript(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_);
    database_.executeScript(QStringLiteral("RELEASE SAVEPOINT ") + name_);
}

} // namespace db
