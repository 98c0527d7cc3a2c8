/*
 * Checks the text functions that build the records of fixed width: removing accents, formatting a
 * field, appending one to a line, making blanks and swapping a character. Most tests walk a table
 * of inputs and expected results, and print the input when a row fails. The field tests run twice
 * over the same rules, first on characters and then on the bytes after Windows-1252 encoding, and
 * check that AcrescentaCampo adds exactly what FormataCampo returns.
 */
#include "export/remessa_texto.h"
#include "platform/windows1252.h"

#include <gtest/gtest.h>

namespace {

TEST(RemessaTexto, RemoveAcentosReplacesTheTableAndDeletesTheSpecialCharacters) {
    struct Caso {
        QString texto;
        bool removeEspeciais;
        QString resultado;
    };
    // Every special character of the list once (the asterisk and the diaeresis are listed twice).
    const QString especiais = QStringLiteral("<>!@#$%¨&*()_+={}[]?;:,|\"~^´`æÆø£Øƒªº¿®½¼ßµþýÝ");
    // The accent table applies whatever the flag says; the flag just decides whether special
    // characters go. They are deleted and not replaced, so "José & Filhos" keeps the blanks from
    // both sides of the "&", and "JOAO,12" closes up to "JOAO12". Hyphen, slash and full stop
    // stay.
    const Caso casos[] = {
        {QStringLiteral("áàãâä éè íì óòöõô úùü ç ñ"), false, QStringLiteral("aaaaa ee ii ooooo uuu c n")},
        {QStringLiteral("ÁÀÃÂÄ ÉÈ ÍÌ ÓÒÖÕÔ ÚÙÜ Ç Ñ"), false, QStringLiteral("AAAAA EE II OOOOO UUU C N")},
        // Outside the table: unchanged, whatever the second argument.
        {QStringLiteral("êÊîÎûÛÿ"), true, QStringLiteral("êÊîÎûÛÿ")},
        {especiais, false, especiais},
        {especiais, true, QString()},
        {QStringLiteral("RUA SAO JOAO,12"), true, QStringLiteral("RUA SAO JOAO12")},
        {QStringLiteral("José & Filhos (Matriz)"), true, QStringLiteral("Jose  Filhos Matriz")},
        {QStringLiteral("Nº 12ª - Bloco A/B. Fundos"), true, QStringLiteral("N 12 - Bloco A/B. Fundos")},
        {QStringLiteral("Conceição"), true, QStringLiteral("Conceicao")},
        {QString(), true, QString()},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(RemoveAcentos(caso.texto, caso.removeEspeciais), caso.resultado)
            << caso.texto.toStdString();
}

TEST(RemessaTexto, FormataCampoTrimsPadsAndCuts) {
    struct Caso {
        QString texto;
        TipoCampo tipo;
        int tamanho;
        bool corta;
        QString resultado;
    };
    // Blanks around the value go first. Type A then fills with blanks on the right and type N with
    // zeros on the left. Cutting drops characters from the right for both types, without rounding:
    // "120.00" in 5 becomes "120.0". An empty N field is all zeros, and with corta false a long
    // value keeps its full length.
    const Caso casos[] = {
        {QStringLiteral("abc"), TipoCampo::A, 5, true, QStringLiteral("abc  ")},
        {QStringLiteral("  a b \t\r\n"), TipoCampo::A, 5, true, QStringLiteral("a b  ")},
        {QStringLiteral("77"), TipoCampo::A, 15, true, QStringLiteral("77             ")},
        {QStringLiteral("1234567890123456"), TipoCampo::A, 15, true, QStringLiteral("123456789012345")},
        {QStringLiteral("12"), TipoCampo::N, 5, true, QStringLiteral("00012")},
        {QStringLiteral(" 12 "), TipoCampo::N, 5, true, QStringLiteral("00012")},
        {QStringLiteral("12.00"), TipoCampo::N, 5, true, QStringLiteral("12.00")},
        {QStringLiteral("120.00"), TipoCampo::N, 5, true, QStringLiteral("120.0")},
        {QStringLiteral("1.50"), TipoCampo::N, 5, true, QStringLiteral("01.50")},
        {QStringLiteral("123.45"), TipoCampo::N, 5, true, QStringLiteral("123.4")},
        {QString(), TipoCampo::N, 4, true, QStringLiteral("0000")},
        {QString(), TipoCampo::A, 3, true, QStringLiteral("   ")},
        {QStringLiteral("abcdef"), TipoCampo::A, 3, false, QStringLiteral("abcdef")},
        {QStringLiteral("123456"), TipoCampo::N, 3, false, QStringLiteral("123456")},
        {QStringLiteral("ção"), TipoCampo::A, 4, true, QStringLiteral("ção ")},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(FormataCampo(caso.texto, caso.tipo, caso.tamanho, caso.corta), caso.resultado)
            << caso.texto.toStdString() << " / " << caso.tamanho;
        // Appended to a line already begun, the same field follows what was there.
        QString linha = QStringLiteral("X|");
        // The text already in the line must survive, and the padding must count from the start of
        // the field, not of the line.
        AcrescentaCampo(linha, caso.texto, caso.tipo, caso.tamanho, caso.corta);
        EXPECT_EQ(linha, QStringLiteral("X|") + caso.resultado) << caso.texto.toStdString();
    }
}

// The routing programs read fixed columns of bytes, one record per line: a character the code page
// has not is one "?" byte, and a line break or tab inside a value becomes a blank.
TEST(RemessaTexto, FormataCampoIsItsWidthInBytesOnOneLine) {
    struct Caso {
        QString texto;
        TipoCampo tipo;
        int tamanho;
        QByteArray bytes;
    };
    // The emoji takes two UTF-16 units in a QString but one byte in the file. "a", emoji, "b" is
    // therefore three bytes and gets one blank to reach 4, although the QString already has four
    // units. CR and LF become one blank each: "Rua A", two blanks and "Fundos" make 13 bytes, plus
    // one blank of padding for 14.
    const Caso casos[] = {
        {QStringLiteral("a\U0001F600b"), TipoCampo::A, 4, "a?b "},
        {QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"), TipoCampo::A, 4, "????"},
        {QStringLiteral("\U0001F600") + QStringLiteral("12"), TipoCampo::N, 5, "00?12"},
        {QStringLiteral("São\U0001D11Ex"), TipoCampo::A, 5, "S\xe3o?x"},
        {QStringLiteral("Rua A\r\nFundos"), TipoCampo::A, 14, "Rua A  Fundos "},
        {QStringLiteral("JOSE\tSILVA\x7f"), TipoCampo::A, 12, "JOSE SILVA  "},
        {QStringLiteral("12\n3"), TipoCampo::N, 5, "012 3"},
    };
    for (const Caso& caso : casos) {
        const QString campo = FormataCampo(caso.texto, caso.tipo, caso.tamanho, true);
        // The comparison is made after encoding, because the width is a rule about bytes and not
        // about QString length.
        EXPECT_EQ(windows1252::encode(campo), caso.bytes) << caso.texto.toStdString();
        QString linha = QStringLiteral("X");
        AcrescentaCampo(linha, caso.texto, caso.tipo, caso.tamanho, true);
        EXPECT_EQ(windows1252::encode(linha), "X" + caso.bytes) << caso.texto.toStdString();
    }
}

TEST(RemessaTexto, EspacosAndTrocaCaractere) {
    EXPECT_EQ(Espacos(3), QStringLiteral("   "));
    EXPECT_EQ(Espacos(0), QString());
    // A negative count gives an empty string, like zero, so a caller may subtract lengths without
    // a check.
    EXPECT_EQ(Espacos(-2), QString());
    // Both points are swapped, not just the first, and a text without the character comes back
    // unchanged.
    EXPECT_EQ(TrocaCaractere(QStringLiteral("-16.6868.9"), u'.', u','), QStringLiteral("-16,6868,9"));
    EXPECT_EQ(TrocaCaractere(QStringLiteral("abc"), u'x', u'y'), QStringLiteral("abc"));
}

} // namespace
