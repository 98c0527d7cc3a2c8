/*
 * Runs the padding and replacement helpers over literal texts, including ones with characters that
 * take two UTF-16 units. Both paddings share one table, so each row gives the left and the right
 * result for the same input.
 */
#include "host/text_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(TextHelpers, PaddingFillsThenKeepsTheLeftmostCharacters) {
    struct Case {
        QString text;
        int size;
        QChar fill;
        QString left, right;
    };
    // Sizes count characters and not QString units: U+1D538 followed by B has size() 3 but is two
    // characters, so padding to 3 still adds one blank. Text that is too long loses its end in
    // both directions: 1234567 at 5 gives 12345.
    const Case cases[] = {
        {QStringLiteral("123"), 5, u'0', QStringLiteral("00123"), QStringLiteral("12300")},
        {QStringLiteral("1234567"), 5, u'0', QStringLiteral("12345"), QStringLiteral("12345")},
        {QStringLiteral("AB"), 4, u' ', QStringLiteral("  AB"), QStringLiteral("AB  ")},
        {QString(), 3, u' ', QStringLiteral("   "), QStringLiteral("   ")},
        {QStringLiteral("ÁÇ"), 2, u' ', QStringLiteral("ÁÇ"), QStringLiteral("ÁÇ")},
        // A character outside the 16-bit range is one character, never cut in half.
        {QStringLiteral("\U0001D538B"), 3, u' ', QStringLiteral(" \U0001D538B"),
         QStringLiteral("\U0001D538B ")},
        {QStringLiteral("A\U0001D538BC"), 2, u' ', QStringLiteral("A\U0001D538"),
         QStringLiteral("A\U0001D538")},
        {QStringLiteral("AB\U0001D538"), 2, u' ', QStringLiteral("AB"), QStringLiteral("AB")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PreencheEsquerda(c.text, c.size, c.fill), c.left) << c.text.toStdString();
        EXPECT_EQ(PreencheDireita(c.text, c.size, c.fill), c.right) << c.text.toStdString();
    }
}

TEST(TextHelpers, SubstituiTextoDoesNotOverlapNorRescan) {
    EXPECT_EQ(SubstituiTexto(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("b")),
              QStringLiteral("ba"));
    // The inserted aa contains the searched a; scanning it again would not end.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("ab"), QStringLiteral("a"), QStringLiteral("aa")),
              QStringLiteral("aab"));
    EXPECT_EQ(SubstituiTexto(QStringLiteral("Aa"), QStringLiteral("a"), QStringLiteral("x")),
              QStringLiteral("Ax"));
    // An empty search text matches nothing, so the input comes back unchanged.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
}

} // namespace
