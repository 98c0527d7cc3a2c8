#include "import/arquivo_retorno.h"
#include "alvos.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

// The return file on disk: read back whole (the same bytes, empty not null), split into lines, and
// each line read as a number, as every reader's fields are.
void fuzz::arquivo_retorno(const std::uint8_t* dados, std::size_t tamanho) {
    static const QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/rot-fuzz-XXXXXX"));
    static const QString caminho = pasta.filePath(QStringLiteral("retorno.txt"));
    const QByteArray bytes(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    {
        QFile arquivo(caminho);
        exige(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate), "arquivo temporário");
        exige(arquivo.write(bytes) == bytes.size(), "gravação do arquivo temporário");
    }
    const QByteArray lido = leArquivoRetorno(caminho);
    exige(lido == bytes && !lido.isNull(), "o arquivo lido não é o gravado");
    qsizetype caracteres = 0;
    const QStringList linhas = linhasArquivoRetorno(lido);
    for (const QString& linha : linhas) {
        caracteres += linha.size() + 1;
        exige(citaCampoRetorno(linha).size() <= 65, "citação longa demais");
        try {
            leNumeroRetorno(linha);
        } catch (const std::runtime_error&) {
        }
    }
    // One character per byte: lines and their breaks account for the whole file.
    exige(caracteres <= bytes.size() + 1, "linhas com mais caracteres que o arquivo tem bytes");
}
