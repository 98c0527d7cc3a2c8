/*
 * Keeps connection parameters as name=value lines and turns them into a libpq connection for
 * Database1. The constructor loads the defaults and registers openOwnConnection as the connector.
 * The parameters are read only when that runs, so lines replaced through setParams affect later
 * connections, not one already open. Once opened, the session gets its role, its settings and its
 * company, in that order.
 */
#include "host/data_module_library.h"

#include "platform/format_settings.h"
#include "platform/grid/grid_translation.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

TDataModule_Library* DataModule_Library = nullptr;

namespace {
// libpq connection keywords for the parameters of the list that mean the same.
QString conninfoValue(const QString& value) {
    QString escaped = value;
    // Backslashes are doubled first; done second, the step would also double those added before
    // the quotes. O'Neil becomes 'O\'Neil'.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}
} // namespace

TDataModule_Library::TDataModule_Library() : params_(storedDefaults()) {
    Database1.setConnector([this](db::Database&) { openOwnConnection(); });
}

QStringList TDataModule_Library::storedDefaults() {
    // Server and user come from the workstation's configuration; there is no built-in default.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An unset variable gives an empty value, and openOwnConnection then leaves that keyword out,
    // so libpq applies its own default.
    return {
        QStringLiteral("SERVER NAME=") + env.value(QStringLiteral("ROTEIRIZACAO_SERVER_NAME")),
        QStringLiteral("USER NAME=") + env.value(QStringLiteral("ROTEIRIZACAO_USER_NAME")),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

QString TDataModule_Library::param(const QString& name) const {
    for (const QString& line : params_) {
        // Only the first '=' separates name from value, so a SERVER NAME holding "host=a port=5"
        // comes back whole. A missing name and an empty value both read as an empty text.
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && line.left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

void TDataModule_Library::DataModuleCreate(const QString& executableFolder) {
    const QString path = QDir(executableFolder).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFileInfo::exists(path))
        return;
    gridTranslation::load(path, 1);
}

void TDataModule_Library::SetEmpresa(double codigo) {
    Database1.execute(QStringLiteral("CALL norax.pkg_norax_set_empresa(:empresa)"),
                      {{QStringLiteral("empresa"), codigo}});
}

void TDataModule_Library::openOwnConnection() {
    // SERVER NAME holds a libpq connection string or a host; USER NAME the role. A password is
    // never in the list: libpq takes it from the workstation's password file.
    QString conninfo = param(QStringLiteral("SERVER NAME"));
    // An '=' marks a complete connection string, which is passed on unquoted. A bare "db1" with
    // user "ana" ends up as host='db1' user='ana'.
    if (!conninfo.isEmpty() && !conninfo.contains(u'='))
        conninfo = QStringLiteral("host=") + conninfoValue(conninfo);
    const QString user = param(QStringLiteral("USER NAME"));
    if (!user.isEmpty())
        conninfo += QStringLiteral(" user=") + conninfoValue(user);
    Database1.open(conninfo);
    // A connection whose role, settings or company could not be set is released, so that no
    // half-prepared session stays in use.
    try {
        Database1AfterConnect();
    } catch (...) {
        Database1.release();
        throw;
    }
}

void TDataModule_Library::Database1AfterConnect() {
    // PostgreSQL roles take no password: membership grants the role.
    Database1.executeScript(QStringLiteral("SET ROLE NORAX_USER"));
    Database1.executeScript(QStringLiteral("CALL NORAX.SET_NLS_PARAMETERS()"));
    // A default company that is missing or does not read as a number falls back to 1.
    const double empresa = formato::lerNumero(param(QStringLiteral("DEFAULT COMPANY"))).value_or(1);
    SetEmpresa(empresa);
}

int languageFromParam(const QString& value) {
    bool ok = false;
    const int language = value.trimmed().toInt(&ok);
    // Blanks around the number are accepted: " 2 " gives 2, while "2x" gives 1.
    return ok ? language : 1;
}
