/*
 * Splits the input into lines and sends each to the header, polyline or detail branch, in that
 * order of tests. A std::runtime_error counts as a valid refusal and the walk goes on; an accepted
 * detail must also pass the coordinate limits, or the process aborts.
 */
#include "alvos.h"
#include "import/arquivo_retorno.h"
#include "import/linhas_retorno_pathfind.h"

#include <QByteArray>
#include <cmath>
#include <stdexcept>

namespace {

// An empty coordinate passes as not given. Text that leNumeroRetorno refuses throws into the
// caller's catch, while a number past the limit, such as a latitude of 91 against 90, aborts.
void confereCoordenada(const QString& texto, double limite) {
    if (texto.isEmpty())
        return;
    const double valor = leNumeroRetorno(texto);
    fuzz::exige(std::isfinite(valor) && std::fabs(valor) <= limite, "coordenada fora da Terra aceita");
}

} // namespace

// A PathFind answer file as the import reads it, line by line: headers, polylines and details (both
// layouts); a detail's coordinates, when given, are places on Earth.
void fuzz::retorno_pathfind(const std::uint8_t* dados, std::size_t tamanho) {
    // Wraps the bytes without copying them, so dados must outlive conteudo.
    const QByteArray conteudo =
        QByteArray::fromRawData(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    const QStringList linhas = linhasArquivoRetorno(conteudo);
    for (const QString& linha : linhas) {
        try {
            if (ehCabecalhoPathFind(linha)) {
                leCabecalhoPathFind(linha);
            } else if (ehPolylinePathFind(linha)) {
                (void)linha.mid(PosicoesRotuloPolylinePathFind);
            } else {
                for (const LayoutDetalhePathFind layout :
                     {LayoutDetalhePathFind::Padrao, LayoutDetalhePathFind::Monitoramento}) {
                    // Each layout has its own try, so a line refused as Padrao is still read as
                    // Monitoramento.
                    try {
                        const DetalhePathFind detalhe = leDetalhePathFind(linha, layout);
                        confereCoordenada(detalhe.latitude, 90);
                        confereCoordenada(detalhe.longitude, 180);
                    } catch (const std::runtime_error&) {
                    }
                }
            }
        } catch (const std::runtime_error&) {
        }
    }
}
