/*
 * Runs the date parser over a table of texts and compares the range it finds with the expected
 * first and last day. Each text is read against one fixed day, so the results do not move with the
 * real date. A second test checks two helpers directly: the month lookup and the whitespace
 * cleaning.
 */
#include "features/events/event_text.h"

#include <gtest/gtest.h>

namespace {

struct DateCase
{
    const char *text;
    QDate start; // invalid: nothing
    // No value means a single day: the parser must then leave its own end unset too, not repeat
    // the start.
    std::optional<QDate> end;
};

// Supplies the year for texts that name none. The year is taken even if the day has passed: "Jan 5
// - 9" gives January 2027, although this day is 1 March.
const QDate today(2027, 3, 1);

TEST(EventsDateParser, ReadsTheWorkedExamples)
{
    const QString enDash = QString(QChar(0x2013));
    const std::vector<std::pair<QString, DateCase>> cases = {
        {QStringLiteral("6/7/2027"), {"", QDate(2027, 6, 7), std::nullopt}},
        {QStringLiteral("6/7/2027 - 6/9/2027"), {"", QDate(2027, 6, 7), QDate(2027, 6, 9)}},
        {QStringLiteral("Registration opens 1/5/2027, shoot 6/7/2027"), {"", QDate(2027, 1, 5), QDate(2027, 6, 7)}},
        {QStringLiteral("June 7") + enDash + QStringLiteral("9, 2027"), {"", QDate(2027, 6, 7), QDate(2027, 6, 9)}},
        {QStringLiteral("Jun 7th - Jun 9th"), {"", QDate(2027, 6, 7), QDate(2027, 6, 9)}},
        {QStringLiteral("May 30 - June 2, 2027"), {"", QDate(2027, 5, 30), QDate(2027, 6, 2)}},
        {QStringLiteral("Dec 30, 2026 - Jan 2, 2027"), {"", QDate(2026, 12, 30), QDate(2027, 1, 2)}},
        {QStringLiteral("Dec 30 - Jan 2"), {"", QDate(2027, 12, 30), QDate(2028, 1, 2)}},
        // The start took its year from the end: it lies in the year before.
        {QStringLiteral("Dec 30 - Jan 2, 2027"), {"", QDate(2026, 12, 30), QDate(2027, 1, 2)}},
        {QStringLiteral("Saturday, March 14th"), {"", QDate(2027, 3, 14), std::nullopt}},
        // An end day below the start day lies in the next month.
        {QStringLiteral("Dec 30 - 2"), {"", QDate(2027, 12, 30), QDate(2028, 1, 2)}},
        {QStringLiteral("3/14/27"), {"", QDate(), std::nullopt}},
        {QStringLiteral("TBD"), {"", QDate(), std::nullopt}},
        // Edge cases: numeric dates outrank names, normalisation, month-like words.
        {QStringLiteral("Shoot on May 3 (entries 4/20/2027)"), {"", QDate(2027, 4, 20), std::nullopt}},
        {QStringLiteral("11/31/2027"), {"", QDate(2027, 12, 1), std::nullopt}},
        {QStringLiteral("Mayfield 5 range"), {"", QDate(2027, 5, 5), std::nullopt}},
        {QStringLiteral("Novice 12"), {"", QDate(2027, 11, 12), std::nullopt}},
        {QStringLiteral("Jan 5 - 9"), {"", QDate(2027, 1, 5), QDate(2027, 1, 9)}},
        {QStringLiteral("Aug\u00a03,\u00a02027"), {"", QDate(2027, 8, 3), std::nullopt}},
        {QStringLiteral("2/30/2027"), {"", QDate(2027, 3, 2), std::nullopt}},
        {QStringLiteral("1/0/2027"), {"", QDate(2026, 12, 31), std::nullopt}},
        {QStringLiteral("13/1/2027"), {"", QDate(2028, 1, 1), std::nullopt}},
        // A year QDate cannot hold never leaves the parser.
        {QStringLiteral("1/1/0000"), {"", QDate(), std::nullopt}},
        {QStringLiteral("Jan 1, 0000"), {"", QDate(), std::nullopt}},
        {QStringLiteral("\u0661/\u0662/\u0662\u0660\u0662\u0667"), {"", QDate(), std::nullopt}},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<DateRange> range = parseDateRange(text, today);
        // An invalid start marks a text that must give no range at all. The loop moves on here
        // because there is nothing to dereference below.
        if (!expected.start.isValid()) {
            EXPECT_FALSE(range.has_value());
            continue;
        }
        // Stops the whole test on a missing range, since the next lines dereference it.
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(range->start, expected.start);
        EXPECT_EQ(range->end, expected.end);
    }
}

TEST(EventsDateParser, MonthsAndCleaning)
{
    EXPECT_EQ(monthNumber(QStringLiteral("Sept")), 9);
    EXPECT_EQ(monthNumber(QStringLiteral("JUNE")), 6);
    EXPECT_EQ(monthNumber(QStringLiteral("December")), 12);
    // Two letters do not name a month: "Ma" fits both March and May.
    EXPECT_EQ(monthNumber(QStringLiteral("Ma")), std::nullopt);
    // A month inside a word does not count; the match has to begin at the first letter.
    EXPECT_EQ(monthNumber(QStringLiteral("Smarch")), std::nullopt);
    // Tabs, line breaks and no-break spaces count as whitespace: a run of them becomes one space,
    // and those at either end go.
    EXPECT_EQ(cleanEventText(QStringLiteral("  Spring\t\n 3D\u00a0\u00a0 Shoot \r\n")), QStringLiteral("Spring 3D Shoot"));
    EXPECT_EQ(cleanEventText(QString()), QString());
}

} // namespace
