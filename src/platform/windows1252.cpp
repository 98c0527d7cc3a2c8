/*
 * Converts between QString and single-byte text. Codes below 0x80 and from 0xA0 to 0xFF are the
 * same number on both sides; only 0x80 to 0x9F go through the table high, searched by value when
 * encoding and indexed by byte when decoding.
 */
#include "platform/windows1252.h"

#include <QList>

namespace windows1252 {

namespace {
// 0x80..0x9F; 0 where the code page defines no character.
constexpr char16_t high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char encodeOne(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        // U+20AC sits at index 0 and so becomes byte 0x80. Zero entries are skipped because they
        // stand for no character.
        if (high[i] != 0 && high[i] == c)
            return char(0x80 + i);
    }
    return '?';
}
} // namespace

QByteArray encode(const QString& text) {
    // One byte per code point: a surrogate pair is one character the code page has not.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* byte = out.data();
    const QChar* c = text.constData();
    const QChar* const fim = c + text.size();
    for (; c < fim; ++c) {
        if (c->isHighSurrogate() && c + 1 < fim && (c + 1)->isLowSurrogate()) {
            *byte++ = '?';
            ++c;
        } else {
            *byte++ = encodeOne(c->unicode());
        }
    }
    // A surrogate pair takes two units of the text but writes one byte, so the buffer may be
    // longer than the result.
    out.truncate(byte - out.data());
    return out;
}

QString decode(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const unsigned char u = static_cast<unsigned char>(b);
        // An undefined byte such as 0x81 becomes U+0081, which encode turns into "?", so it does
        // not survive a round trip.
        if (u >= 0x80 && u < 0xA0)
            out.append(high[u - 0x80] ? QChar(high[u - 0x80]) : QChar(u));
        else
            out.append(QChar(u));
    }
    return out;
}

} // namespace windows1252
