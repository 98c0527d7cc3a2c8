/*
 * Rewrites :name parameters to $1, $2 and so on in one left-to-right pass. At each position the
 * loop first tries the constructs whose text must not be touched and copies them whole, then "::",
 * then a parameter, and otherwise copies one character. The order matters because a colon inside a
 * literal or comment must not reach the parameter branch.
 */
#include "platform/named_parameters.h"

namespace db {

namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Index just past a dollar-quoted body starting at i ("$tag$ ... $tag$"), or -1 when i opens none.
qsizetype skipDollarQuote(const QString& s, qsizetype i) {
    // A digit ends the tag scan, so $1 opens no quote and is copied as plain text. For $$a$$ at 0
    // the tag is $$, its twin is found at 3 and the result is 5. An unclosed body runs to the end
    // of the text.
    qsizetype j = i + 1;
    while (j < s.size() && isNameChar(s[j]) && !s[j].isDigit())
        ++j;
    if (j >= s.size() || s[j] != u'$')
        return -1;
    const QString tag = s.mid(i, j - i + 1);
    const qsizetype end = s.indexOf(tag, j + 1);
    return end < 0 ? s.size() : end + tag.size();
}

} // namespace

NamedSql translateNamedParameters(const QString& sql) {
    NamedSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote belongs to the text, so 'it''s :x' stays one literal.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == u'$' && skipDollarQuote(sql, i) > 0) {
            const qsizetype j = skipDollarQuote(sql, i);
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            // Both colons are taken together; otherwise x::text would turn text into a parameter.
            out.sql += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && (isNameStart(sql[i + 1]) || sql[i + 1].isDigit())) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toLower();
            // "a = :x or b = :Y or c = :X" gives $1, $2, $1 and the names x, y. The number follows
            // first appearance, even for a name made of digits.
            qsizetype index = out.names.indexOf(name);
            if (index < 0) {
                out.names.append(name);
                index = out.names.size() - 1;
            }
            out.sql += u'$' + QString::number(index + 1);
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

} // namespace db
