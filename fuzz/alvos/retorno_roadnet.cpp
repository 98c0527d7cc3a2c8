#include "alvos.h"
#include "import/arquivo_retorno.h"
#include "import/linha_retorno_roadnet.h"

#include <QByteArray>
#include <stdexcept>

// A Roadnet answer file as the import reads it: its lines, then each line's six fields.
void fuzz::retorno_roadnet(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArray conteudo =
        QByteArray::fromRawData(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    for (const QString& linha : linhasArquivoRetorno(conteudo)) {
        exige(!linha.contains(u'\n'), "uma linha com quebra de linha");
        try {
            const LinhaRetornoRoadnet lida = leLinhaRetornoRoadnet(linha);
            exige(lida.placa == lida.placa.trimmed(), "placa com brancos nas pontas");
        } catch (const std::runtime_error&) {
            // a refused line is an answer too
        }
    }
}
