/*
 * Feeds fixed inputs to the clock comparison and to the language parser and checks the results,
 * with no database or window involved.
 */
#include "host/data_module_library.h"
#include "host/server_clock_check.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerClock, ThreeHoursEitherWayIsTheLimit) {
    const QDateTime server(QDate(2024, 3, 1), QTime(12, 0));
    struct Case {
        int seconds; // workstation minus server
        bool opens;
    };
    const Case cases[] = {
        {0, true},         {2 * 3600 + 59 * 60, true}, {-(2 * 3600 + 59 * 60), true}, {3 * 3600, true},
        {-3 * 3600, true}, {3 * 3600 + 60, false},     {-(3 * 3600 + 60), false},
    };
    // The limit itself still opens: 3 * 3600 seconds passes and 3 * 3600 + 60 does not, whichever
    // clock is ahead.
    for (const Case& c : cases)
        EXPECT_EQ(relogioServidorConfere(server, server.addSecs(c.seconds)), c.opens) << c.seconds;
}

TEST(Language, MissingEmptyOrNotANumberIsPortuguese) {
    EXPECT_EQ(languageFromParam(QString()), 1);
    EXPECT_EQ(languageFromParam(QStringLiteral("")), 1);
    EXPECT_EQ(languageFromParam(QStringLiteral("abc")), 1);
    // A decimal comma falls back to 1 and is not cut to 2, while blanks around a number are
    // accepted.
    EXPECT_EQ(languageFromParam(QStringLiteral("2,5")), 1);
    EXPECT_EQ(languageFromParam(QStringLiteral("3")), 3);
    EXPECT_EQ(languageFromParam(QStringLiteral(" 2 ")), 2);
}

} // namespace
