/*
 * Runs SQL holding :name placeholders through db::translateNamedParameters and compares both the
 * rewritten text and the list of names with a table of cases. The test body runs once for each row
 * of that table. Real placeholders must become $1, $2 and so on, while look-alikes in literals,
 * quoted identifiers, comments, dollar quotes and :: casts must come through unchanged.
 */
#include "platform/named_parameters.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* sql;
    const char* expected;
    // In $n order: a repeated name keeps its first number, so :a, :b, :a expects two entries.
    QStringList names;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.sql;
}

class NamedParameters : public ::testing::TestWithParam<Case> {};

TEST_P(NamedParameters, RewritesOnlyRealParameters) {
    const Case& c = GetParam();
    const db::NamedSql out = db::translateNamedParameters(QString::fromUtf8(c.sql));
    EXPECT_EQ(out.sql.toStdString(), c.expected);
    EXPECT_EQ(out.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamedParameters,
    ::testing::Values(
        Case{"select :a, :b, :a", "select $1, $2, $1", {"a", "b"}},
        Case{"where x = :Empresa and y = :EMPRESA", "where x = $1 and y = $1", {"empresa"}},
        Case{"select x::numeric, :v::date", "select x::numeric, $1::date", {"v"}},
        Case{"select ':a', \"c:b\", 'it''s :c' || :d", "select ':a', \"c:b\", 'it''s :c' || $1", {"d"}},
        Case{"select 1 -- :a\n, :b", "select 1 -- :a\n, $1", {"b"}},
        Case{"select /* :a :b */ :c", "select /* :a :b */ $1", {"c"}},
        Case{"do $$ begin perform :x; end $$; select :y", "do $$ begin perform :x; end $$; select $1", {"y"}},
        Case{"select $tag$ :x $tag$, :z", "select $tag$ :x $tag$, $1", {"z"}},
        Case{"select mensagem_erro(:1) mensagem", "select mensagem_erro($1) mensagem", {"1"}},
        Case{"select 'ação', :ação", "select 'ação', $1", {"ação"}},
        Case{"select a :: int", "select a :: int", {}}));

} // namespace
