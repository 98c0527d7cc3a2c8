#pragma once

#include <QFile>
#include <QString>

// A text file for the routing programs: Windows-1252, lines ended by CR LF. Closed on destruction.
class AnsiTextFile {
public:
    // Creates (or truncates) the file; throws std::runtime_error with the reason on failure.
    explicit AnsiTextFile(const QString& path);
    ~AnsiTextFile();
    AnsiTextFile(const AnsiTextFile&) = delete;
    AnsiTextFile& operator=(const AnsiTextFile&) = delete;

    void writeLine(const QString& line);
    void close();
    const QString& path() const { return path_; }

private:
    QString path_;
    QFile file_;
};
