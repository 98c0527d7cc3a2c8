#pragma once

#include "platform/arquivo_provisorio.h"

#include <QFile>
#include <QString>

// A text file for the routing programs: Windows-1252, lines ended by CR LF. It is written under a
// temporary name and takes its name when closed (also on destruction after a failure, keeping the
// lines written): a process killed while writing never leaves a partial file under the name.
class AnsiTextFile {
public:
    // Creates the file (replacing one of that name when closed); throws std::runtime_error with the
    // reason on failure.
    explicit AnsiTextFile(const QString& path);
    ~AnsiTextFile();
    AnsiTextFile(const AnsiTextFile&) = delete;
    AnsiTextFile& operator=(const AnsiTextFile&) = delete;

    void writeLine(const QString& line);
    void close();
    const QString& path() const { return path_; }

private:
    QString path_;
    ArquivoProvisorio provisorio_;
    QFile file_;
};
