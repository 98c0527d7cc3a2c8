#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

class QTemporaryDir;

// The answer file an import stored with its return, written back to disk to be opened with the
// desktop's program for it. Each viewer gets a folder of its own with an unpredictable name, so no
// other local user can plant or read the file at a known path.
class ArquivoRetorno {
public:
    ArquivoRetorno();
    ~ArquivoRetorno();

    // Writes `arquivo` under the file part of `nomeArquivo` (a stored name may carry folders, of
    // this or of a Windows workstation; they are dropped) in the viewer's folder, replacing a
    // previous copy. Throws std::runtime_error when the file cannot be written.
    QString grava(const QVariant& nomeArquivo, const QByteArray& arquivo, double idRetorno);

    // The name the file gets: the stored name without folders, or "retorno_<id>.txt".
    static QString nomeSeguro(const QVariant& nomeArquivo, double idRetorno);

private:
    std::unique_ptr<QTemporaryDir> pasta_;
};

// Writes `arquivo` to `caminho` (the command line's --saida). Throws std::runtime_error naming the
// path when it cannot.
void gravaArquivoRetorno(const QString& caminho, const QByteArray& arquivo);
