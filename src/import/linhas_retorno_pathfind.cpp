/*
 * Cuts fixed-width PathFind lines into header and detail records. Two tests recognise headers and
 * polylines by the label at the start; two readers take their fields by position through shared
 * helpers. No state is kept between lines, so the caller must choose the reader and layout that
 * fit each one.
 */
#include "import/linhas_retorno_pathfind.h"

#include "import/arquivo_retorno.h"

#include <limits>
#include <stdexcept>

namespace {

// 1-based positions, as the layout tables give them.
QString campo(const QString& linha, int inicio, int tamanho) {
    // mid counts from 0, hence the minus one: start 8 and size 8 give characters 8 to 15. Beyond
    // the end of a short line it yields a shorter or empty text.
    return linha.mid(inicio - 1, tamanho).trimmed();
}

double numero(const QString& linha, int inicio, int tamanho) {
    return leNumeroRetorno(campo(linha, inicio, tamanho));
}

// Empty is no coordinate; anything else must be a place on Earth, since the database would take a
// "NaN" or a latitude of 500 and store it on the client.
QString coordenada(const QString& linha, int inicio, int tamanho, const QString& nome, double limite) {
    const QString texto = campo(linha, inicio, tamanho);
    if (texto.isEmpty())
        return texto;
    // NaN stands for text that is no number and fails the range test below.
    double valor = std::numeric_limits<double>::quiet_NaN();
    try {
        valor = leNumeroRetorno(texto);
    } catch (const std::runtime_error&) {
        // told below with the range
    }
    // Negated on purpose: NaN makes both comparisons false, so asking for values outside the range
    // would let it pass. The limit itself is accepted: 90 passes, 90.5 throws.
    if (!(valor >= -limite && valor <= limite))
        throw std::runtime_error(QStringLiteral("%1 %2 não é um número entre -%3 e %3.")
                                     .arg(nome, citaCampoRetorno(texto))
                                     .arg(limite)
                                     .toStdString());
    return texto;
}

} // namespace

bool ehCabecalhoPathFind(const QString& linha) {
    // Takes the characters before the plate at position 8; trimming drops the blank after the
    // six-letter label.
    return linha.left(7).trimmed() == QStringLiteral("HEADER");
}

bool ehPolylinePathFind(const QString& linha) {
    // Only the label: a detail's name ("POLYCLINICA") is no polyline.
    return linha.left(PosicoesRotuloPolylinePathFind).contains(QStringLiteral("POLY"));
}

CabecalhoPathFind leCabecalhoPathFind(const QString& linha) {
    CabecalhoPathFind cabecalho;
    cabecalho.placa = campo(linha, 8, 8);
    cabecalho.quantidadeEntregas = numero(linha, 25, 2);
    cabecalho.distancia = numero(linha, 76, 8);
    cabecalho.valorPedagio = numero(linha, 84, 7);
    return cabecalho;
}

DetalhePathFind leDetalhePathFind(const QString& linha, LayoutDetalhePathFind layout) {
    DetalhePathFind detalhe;
    if (layout == LayoutDetalhePathFind::Padrao) {
        detalhe.placa = campo(linha, 8, 8);
        detalhe.sequencia = numero(linha, 17, 3);
        detalhe.codigoCliente = numero(linha, 20, 15);
        detalhe.pedido = numero(linha, 44, 15);
        detalhe.latitude = coordenada(linha, 62, 10, QStringLiteral("Latitude"), 90);
        detalhe.longitude = coordenada(linha, 73, 10, QStringLiteral("Longitude"), 180);
    } else {
        // Route code and id fill the first 34 characters, moving plate to order 27 places right (8
        // to 35, 44 to 71); with rotaPoi before them, the coordinates move 43 (62 to 105).
        detalhe.rotaCodigo = campo(linha, 1, 9);
        detalhe.rotaId = campo(linha, 10, 25);
        detalhe.placa = campo(linha, 35, 8);
        detalhe.sequencia = numero(linha, 44, 3);
        detalhe.codigoCliente = numero(linha, 47, 15);
        detalhe.pedido = numero(linha, 71, 15);
        detalhe.rotaPoi = campo(linha, 87, 15);
        detalhe.latitude = coordenada(linha, 105, 10, QStringLiteral("Latitude"), 90);
        detalhe.longitude = coordenada(linha, 116, 10, QStringLiteral("Longitude"), 180);
    }
    return detalhe;
}
