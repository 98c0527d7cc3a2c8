/*
 * Builds a dated file name in a directory it makes sure exists, and counts upwards until the name
 * is free.
 */
#include "export/nome_arquivo_remessa.h"

#include "host/database_helpers.h"
#include "platform/format_settings.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

QString NomeArquivoRemessa(db::Database& database, const QString& diretorio, const QString& base) {
    if (!QDir().mkpath(diretorio))
        throw std::runtime_error(
            QStringLiteral("Não foi possível criar o diretório %1").arg(diretorio).toStdString());

    // A "/" left in the date would be read as a directory separator in the path.
    const QString data = formato::data(DataHoraServidor(database).date()).replace(u'/', u'-');
    // A directory typed with a final separator would otherwise give "//" in the recorded name.
    QString prefixo = diretorio;
    if (!prefixo.endsWith(u'/'))
        prefixo += u'/';
    prefixo += base + u'-' + data;

    QString nome = prefixo + QStringLiteral(".txt");
    // The name is only tested, not created: two calls with no file written in between return the
    // same one.
    for (int n = 1; QFileInfo::exists(nome); ++n)
        nome = prefixo + u'_' + QString::number(n) + QStringLiteral(".txt");
    return nome;
}
