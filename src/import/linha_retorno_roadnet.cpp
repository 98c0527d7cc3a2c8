/*
 * Reads one semicolon-separated stop into a record. Six fields are cut from the left and then
 * converted in order, so the first bad one is the one reported.
 */
#include "import/linha_retorno_roadnet.h"

#include "import/arquivo_retorno.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

namespace {

[[noreturn]] void falhaLeitura(const QString& texto) {
    throw std::runtime_error(texto.toStdString());
}

// year-month-day; only checked, never stored.
void confereData(const QString& campo) {
    static const QRegularExpression formato(QStringLiteral("^([+-]?\\d+)-([+-]?\\d+)-([+-]?\\d+)$"));
    const QRegularExpressionMatch partes = formato.match(campo);
    bool valida = partes.hasMatch();
    if (valida) {
        const int ano = partes.captured(1).toInt(&valida);
        // toInt overwrites valida, so each part is converted only while the earlier ones held;
        // otherwise a good day would hide an overflowing year.
        const int mes = valida ? partes.captured(2).toInt(&valida) : 0;
        const int dia = valida ? partes.captured(3).toInt(&valida) : 0;
        // The pattern lets 2024-02-30 through and QDate refuses it; the bounds also keep out
        // negative years and those above 9999.
        valida = valida && ano >= 1 && ano <= 9999 && QDate::isValid(ano, mes, dia);
    }
    if (!valida)
        falhaLeitura(QStringLiteral("%1 não é uma data válida.").arg(citaCampoRetorno(campo)));
}

} // namespace

LinhaRetornoRoadnet leLinhaRetornoRoadnet(const QString& linha) {
    QStringList campos;
    QString resto = linha;
    for (int i = 0; i < 6; ++i) {
        // A short line gives empty texts for its missing fields, so campos[5] exists.
        const qsizetype fim = resto.indexOf(u';');
        campos.append((fim < 0 ? resto : resto.left(fim)).trimmed());
        resto = fim < 0 ? QString() : resto.mid(fim + 1);
    }
    LinhaRetornoRoadnet lida;
    lida.placa = campos[0];
    lida.distancia = leNumeroRetorno(QString(campos[1]).replace(u',', u'.'));
    lida.sequencia = leNumeroRetorno(campos[2]);
    confereData(campos[3]);
    lida.pedido = leNumeroRetorno(campos[4]);
    lida.rota = leNumeroRetorno(campos[5]);
    return lida;
}
