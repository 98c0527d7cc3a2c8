#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

// The workstation's Brazilian settings: short date "dd/mm/yyyy", decimal ",", thousands ".".
// Everything that formats or reads a date or number "with the workstation's settings" comes here.
namespace formato {

QLocale locale();

QString data(const QDate& date);             // dd/MM/yyyy
QString dataHora(const QDateTime& dateTime); // dd/MM/yyyy hh:mm:ss
std::optional<QDate> lerData(const QString& text);
// Numbers in display masks such as "##,##0.00" or "##,##0".
QString numero(double value, int decimals);
std::optional<double> lerNumero(const QString& text);
// A value as a text field shows it: dates in the short format, whole numbers without decimals.
QString texto(const QVariant& value);

} // namespace formato
