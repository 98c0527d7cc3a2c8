/*
 * Turns dates, times and numbers into Brazilian text and back. Dates follow fixed patterns and
 * numbers go through the one locale that locale() builds, so the process's default locale plays no
 * part. The readers trim their input and return nullopt when it does not parse.
 */
#include "platform/format_settings.h"

#include <cmath>

namespace formato {

QLocale locale() {
    QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    brazil.setNumberOptions(QLocale::DefaultNumberOptions);
    return brazil;
}

QString data(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString dataHora(const QDateTime& dateTime) {
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

std::optional<QDate> lerData(const QString& text) {
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString numero(double value, int decimals) {
    return locale().toString(value, 'f', decimals);
}

// Thousands separators are accepted: "1.234,50" gives 1234.5.
std::optional<double> lerNumero(const QString& text) {
    bool ok = false;
    const double value = locale().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString texto(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return data(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // A time of exactly midnight counts as no time, so only the date is shown.
        return dateTime.time() == QTime(0, 0) ? data(dateTime.date()) : dataHora(dateTime);
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Below 1e15 the cast to qlonglong is exact. 1500.0 gives "1500", without a separator;
        // 12.5 goes on to the locale and gives "12,5".
        if (std::floor(number) == number && std::abs(number) < 1e15)
            return QString::number(qlonglong(number));
        return locale().toString(number, 'g', 15);
    }
    default:
        return value.toString();
    }
}

} // namespace formato
