/*
 * Builds a temporary name beside the destination, lets the caller write there, and on publica()
 * syncs the content, renames it and syncs the folder.
 */
#include "platform/arquivo_provisorio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// On disk before the name points at it, so that a power cut cannot leave the name on an empty file.
void sincroniza(const QString& caminho, int modo) {
    const int descritor = ::open(QFile::encodeName(caminho).constData(), modo);
    // Syncing is best effort: a path that cannot be opened is skipped without an error.
    if (descritor < 0)
        return;
    ::fsync(descritor);
    ::close(descritor);
}

} // namespace

// Same folder as the destination, because rename cannot cross file systems. For rota.txt in
// process 812 the name is .rota.txt.812.tmp.
ArquivoProvisorio::ArquivoProvisorio(const QString& destino)
    : destino_(destino),
      provisorio_(QFileInfo(destino).dir().filePath(QStringLiteral(".%1.%2.tmp")
                                                        .arg(QFileInfo(destino).fileName())
                                                        .arg(QCoreApplication::applicationPid()))) {}

ArquivoProvisorio::~ArquivoProvisorio() {
    if (!publicado_)
        QFile::remove(provisorio_);
}

void ArquivoProvisorio::publica() {
    if (publicado_)
        return;
    sincroniza(provisorio_, O_RDONLY);
    if (::rename(QFile::encodeName(provisorio_).constData(), QFile::encodeName(destino_).constData()) != 0)
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                     .arg(destino_, QString::fromLocal8Bit(std::strerror(errno)))
                                     .toStdString());
    publicado_ = true;
    // The rename itself lives in the folder, which needs its own sync to survive a power cut.
    sincroniza(QFileInfo(destino_).absolutePath(), O_RDONLY | O_DIRECTORY);
}
