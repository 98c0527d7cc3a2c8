/*
 * Encodes each line and writes it through a QFile opened on the temporary path that
 * ArquivoProvisorio supplies. Closing flushes, closes and then publishes, in that order, so the
 * rename sees the whole content.
 */
#include "platform/ansi_text_file.h"

#include "platform/windows1252.h"

#include <stdexcept>

// file_ is built from provisorio_, so provisorio_ must stay declared before it.
AnsiTextFile::AnsiTextFile(const QString& path)
    : path_(path), provisorio_(path), file_(provisorio_.caminho()) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                                     .arg(path, file_.errorString())
                                     .toStdString());
}

AnsiTextFile::~AnsiTextFile() {
    if (!file_.isOpen())
        return;
    file_.close();
    try {
        provisorio_.publica();
    } catch (...) {
        // The failure that brought us here is the one reported.
    }
}

void AnsiTextFile::writeLine(const QString& line) {
    QByteArray bytes = windows1252::encode(line);
    bytes.append("\r\n", 2);
    if (file_.write(bytes) != bytes.size())
        throw std::runtime_error(
            QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(path_, file_.errorString()).toStdString());
}

void AnsiTextFile::close() {
    if (!file_.isOpen())
        return;
    // Writes are buffered, so a full disk may show only here, before this call renames anything.
    if (!file_.flush())
        throw std::runtime_error(
            QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(path_, file_.errorString()).toStdString());
    file_.close();
    provisorio_.publica();
}
