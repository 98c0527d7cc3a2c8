#pragma once

#include <QString>

// A file written under a temporary name in its own folder and given its name only once complete:
// a process killed half-way leaves at most the temporary file, never a partial file under the name
// another program reads.
class ArquivoProvisorio {
public:
    explicit ArquivoProvisorio(const QString& destino);
    // A temporary file never published is removed.
    ~ArquivoProvisorio();
    ArquivoProvisorio(const ArquivoProvisorio&) = delete;
    ArquivoProvisorio& operator=(const ArquivoProvisorio&) = delete;

    // Where to write.
    const QString& caminho() const { return provisorio_; }
    const QString& destino() const { return destino_; }
    // Flushes the written file to disk and renames it to its name, replacing a file of that name;
    // throws std::runtime_error on failure. Nothing is done when it was published already.
    void publica();

private:
    QString destino_;
    QString provisorio_;
    bool publicado_ = false;
};
