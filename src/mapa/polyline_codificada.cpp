/*
 * Converts between points and encoded polyline text, in which each coordinate is the difference
 * from the previous point in units of 1e-5 degree, written in groups of five bits, lowest first.
 * Bad text throws, so a caller gets the whole path or none of it.
 */
#include "mapa/polyline_codificada.h"

#include <cmath>
#include <string>

namespace {

// One signed value starting at `i`; advances `i` past it.
long long leValor(const QByteArray& t, qsizetype& i) {
    long long resultado = 0;
    int deslocamento = 0;
    while (true) {
        if (i >= t.size())
            throw PolylineInvalida("polyline interrompida no meio de um valor");
        // Valid characters run from 63 to 126, giving 0 to 63: five bits of data and 0x20 when
        // more groups follow.
        const int c = static_cast<unsigned char>(t[i]) - 63;
        if (c < 0 || c > 63)
            throw PolylineInvalida("caractere inválido na polyline na posição " + std::to_string(i + 1));
        ++i;
        // Six groups of five bits hold far more than any coordinate times 1e5.
        if (deslocamento > 30)
            throw PolylineInvalida("valor longo demais na polyline");
        resultado |= static_cast<long long>(c & 0x1f) << deslocamento;
        deslocamento += 5;
        if (c < 0x20)
            break;
    }
    // The lowest bit holds the sign: 6 gives 3, and 5 gives ~2, which is -3.
    return (resultado & 1) ? ~(resultado >> 1) : (resultado >> 1);
}

void escreveValor(QByteArray& saida, long long valor) {
    // The reverse of the step above: -3 doubled is -6, and its complement is 5. Shifting as
    // unsigned keeps the bits defined for negative values.
    unsigned long long v = valor < 0 ? ~(static_cast<unsigned long long>(valor) << 1)
                                     : static_cast<unsigned long long>(valor) << 1;
    while (v >= 0x20) {
        saida.append(static_cast<char>((0x20 | (v & 0x1f)) + 63));
        v >>= 5;
    }
    saida.append(static_cast<char>(v + 63));
}

} // namespace

std::vector<PontoGeo> decodificaPolyline(const QByteArray& texto) {
    const QByteArray t = texto.trimmed();
    std::vector<PontoGeo> pontos;
    long long lat = 0, lon = 0;
    qsizetype i = 0;
    while (i < t.size()) {
        lat += leValor(t, i);
        if (i >= t.size())
            throw PolylineInvalida("latitude sem longitude no fim da polyline");
        lon += leValor(t, i);
        const PontoGeo ponto{lat / 1e5, lon / 1e5};
        if (std::abs(ponto.latitude) > 90 || std::abs(ponto.longitude) > 180)
            throw PolylineInvalida("ponto fora do globo na polyline");
        pontos.push_back(ponto);
    }
    return pontos;
}

QByteArray codificaPolyline(const std::vector<PontoGeo>& pontos) {
    QByteArray saida;
    long long lat = 0, lon = 0;
    for (const PontoGeo& p : pontos) {
        // Differences are taken between rounded positions, so rounding errors do not build up
        // along the path.
        const long long la = std::llround(p.latitude * 1e5);
        const long long lo = std::llround(p.longitude * 1e5);
        escreveValor(saida, la - lat);
        escreveValor(saida, lo - lon);
        lat = la;
        lon = lo;
    }
    return saida;
}
