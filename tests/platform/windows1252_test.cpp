/*
 * Checks the Windows-1252 conversion in both directions, then reads a written text file back as
 * raw bytes, so that encoding and line endings are both compared exactly.
 */
#include "platform/ansi_text_file.h"
#include "platform/windows1252.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Windows1252, EncodesLatinAndTheHighRangeAndReplacesTheRest) {
    // The expected literal is split after \xfa because a hex escape takes in the hex digits that
    // follow it, here the c and a of "car".
    EXPECT_EQ(windows1252::encode(QStringLiteral("Açúcar €5 – “x” Ω")), QByteArray("A\xe7\xfa"
                                                                                   "car \x80"
                                                                                   "5 \x96 \x93x\x94 ?"));
    EXPECT_EQ(windows1252::decode(QByteArray("S\xe3o Jo\xe3o \x80")), QStringLiteral("São João €"));
}

TEST(AnsiTextFile, WritesCrLfLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    {
        AnsiTextFile file(path);
        file.writeLine(QStringLiteral("Pão"));
        file.writeLine(QString());
        file.close();
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("P\xe3o\r\n\r\n"));
}

TEST(AnsiTextFile, ReportsAFileThatCannotBeCreated) {
    EXPECT_THROW(AnsiTextFile(QStringLiteral("/nonexistent-dir/x.txt")), std::runtime_error);
}

} // namespace
