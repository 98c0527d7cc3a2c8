#include "monitoring/valores_corpo.h"

#include "platform/format_settings.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace valores {

QString texto(const QVariant& valor) {
    // Numbers as the workstation writes a float: decimal comma, no thousands separator.
    if (valor.typeId() == QMetaType::Double && !valor.isNull()) {
        const double numero = valor.toDouble();
        if (cabeComoId(numero))
            return QString::number(qlonglong(numero));
        QLocale local = formato::locale();
        local.setNumberOptions(QLocale::OmitGroupSeparator);
        return local.toString(numero, 'g', 15);
    }
    return formato::texto(valor);
}

QString ponto(const QVariant& valor) {
    return texto(valor).replace(u',', u'.');
}

QString iso8601(const QVariant& valor) {
    if (valor.isNull())
        return {};
    return valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

bool cabeComoId(double numero) {
    // Qt reads "nan" and "inf" as numbers; a fraction would be rounded into another id.
    return std::isfinite(numero) && std::floor(numero) == numero && std::abs(numero) < 1e15;
}

std::optional<double> idDaResposta(const QString& texto) {
    bool ok = false;
    const double id = texto.trimmed().toDouble(&ok);
    if (!ok || texto.trimmed().isEmpty() || !cabeComoId(id))
        return std::nullopt;
    return id;
}

} // namespace valores
