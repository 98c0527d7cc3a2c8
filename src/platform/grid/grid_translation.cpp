/*
 * Keeps one table of translated captions for the whole program, filled by load and read by
 * caption. With nothing loaded the table is empty, so each lookup returns the caller's built-in
 * text.
 */
#include "platform/grid/grid_translation.h"

#include <QFile>
#include <QHash>
#include <QTextStream>
#include <stdexcept>

namespace gridTranslation {

namespace {
QHash<QString, QString>& captions() {
    static QHash<QString, QString> map;
    return map;
}
bool& isActive() {
    static bool value = false;
    return value;
}
} // namespace

void load(const QString& path, int index) {
    QFile file(path);
    // Throws before the table is touched, so captions loaded earlier survive a file that cannot be
    // opened.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(
            QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()).toStdString());
    // Sections in file order; QSettings would sort them.
    QList<QHash<QString, QString>> languages;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            languages.append(QHash<QString, QString>());
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Splits at the first equals sign, so a value may contain others. Lines with no key, or
        // before the first section, are skipped; a repeated key keeps its last value.
        if (equals > 0 && !languages.isEmpty())
            languages.last().insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    captions().clear();
    isActive() = false;
    if (languages.isEmpty())
        return;
    // With three languages, index 5 becomes 2 and -1 becomes 0.
    captions() = languages.at(std::clamp<qsizetype>(index, 0, languages.size() - 1));
    isActive() = true;
}

void clear() {
    captions().clear();
    isActive() = false;
}

bool active() {
    return isActive();
}

QString caption(const QString& id, const QString& fallback) {
    return captions().value(id, fallback);
}

} // namespace gridTranslation
