/*
 * Puts the stored answer file of a return on disk. One temporary folder is made at the first write
 * and kept as long as the object lives, so the path handed back stays usable until then, and
 * failures leave as std::runtime_error with Qt's reason in the text.
 */
#include "console/arquivo_retorno.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <stdexcept>

ArquivoRetorno::ArquivoRetorno() = default;
// Defined here because the header only forward-declares QTemporaryDir, and unique_ptr needs the
// complete type to delete it.
ArquivoRetorno::~ArquivoRetorno() = default;

QString ArquivoRetorno::nomeSeguro(const QVariant& nomeArquivo, double idRetorno) {
    QString nome =
        nomeArquivo.toString().section(QRegularExpression(QStringLiteral("[/\\\\]")), -1).trimmed();
    // A name such as "C:\ret\" ends in a separator and leaves nothing, and "." or ".." would point
    // at a folder; for return 57 the result is then "retorno_57.txt".
    if (nome.isEmpty() || nome == QStringLiteral(".") || nome == QStringLiteral(".."))
        nome = QStringLiteral("retorno_%1.txt").arg(qlonglong(idRetorno));
    return nome;
}

QString ArquivoRetorno::grava(const QVariant& nomeArquivo, const QByteArray& arquivo, double idRetorno) {
    if (!pasta_ || !pasta_->isValid()) {
        pasta_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/roteirizacao-XXXXXX"));
        if (!pasta_->isValid())
            throw std::runtime_error(QStringLiteral("Não foi possível criar a pasta temporária: %1")
                                         .arg(pasta_->errorString())
                                         .toStdString());
    }
    const QString caminho = pasta_->filePath(nomeSeguro(nomeArquivo, idRetorno));
    gravaArquivoRetorno(caminho, arquivo);
    return caminho;
}

void gravaArquivoRetorno(const QString& caminho, const QByteArray& arquivo) {
    // QSaveFile replaces the target only in commit, so a failed write leaves an earlier copy
    // whole.
    QSaveFile saida(caminho);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(arquivo) != arquivo.size() || !saida.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                     .arg(caminho, saida.errorString())
                                     .toStdString());
}
