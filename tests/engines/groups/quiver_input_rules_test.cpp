/*
 * Checks the rules that judge typed text before it is used: a distance with its sight setting, and
 * a reminder's title with its interval in days. The input goes in as raw strings, and the answers
 * are the exact messages or missing parts, so rewording one of them means changing the tables
 * here. The date range offered for a reminder is checked as well.
 */
#include "features/tools/reminders/reminder_rules.h"
#include "features/tools/sight_marks/mark_input_rules.h"

#include <gtest/gtest.h>

TEST(QuiverMarkInput, ChecksDistanceAndSightSetting)
{
    struct Case
    {
        QString distance;
        QString mark;
        // No value means the field is accepted.
        std::optional<QString> distanceError;
        std::optional<QString> markError;
    };
    // The limits belong to the valid range: 1, 1000 and 100000 pass, while 0.5, 1000.5 and
    // 100000.1 fail. A setting may be negative, and its size is judged without the sign. Blank
    // text gets a different message from text that is not a number.
    const Case cases[] = {
        {QStringLiteral(""), QStringLiteral(" "), QStringLiteral("Enter the distance"),
         QStringLiteral("Enter your sight setting for this distance")},
        {QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("Enter a number"), QStringLiteral("Enter a number")},
        {QStringLiteral("0.5"), QStringLiteral("4"), QStringLiteral("Enter a distance between 1 and 1000"), std::nullopt},
        {QStringLiteral("1"), QStringLiteral("-2.5"), std::nullopt, std::nullopt},
        {QStringLiteral("1000"), QStringLiteral("100000"), std::nullopt, std::nullopt},
        {QStringLiteral("1000.5"), QStringLiteral("100000.1"), QStringLiteral("Enter a distance between 1 and 1000"),
         QStringLiteral("That number is too large")},
        {QStringLiteral("30,5"), QStringLiteral("-100000.1"), std::nullopt, QStringLiteral("That number is too large")},
    };
    for (const Case &c : cases) {
        const MarkInputCheck check = checkMarkInput(c.distance, c.mark);
        EXPECT_EQ(check.distanceError, c.distanceError) << c.distance.toStdString();
        EXPECT_EQ(check.markError, c.markError) << c.mark.toStdString();
    }
    // A comma works as the decimal sign. Reading the optional is valid because this distance
    // passes the check.
    EXPECT_DOUBLE_EQ(*checkMarkInput(QStringLiteral("30,5"), QStringLiteral("4")).distance, 30.5);
}

TEST(QuiverReminderRules, IntervalsAndMissingParts)
{
    struct Case
    {
        QString title;
        QString interval;
        QStringList missing;
    };
    // The title is named before the interval. A title of spaces counts as missing, and an interval
    // must be a whole number above zero, though spaces around it are ignored.
    const Case cases[] = {
        {QString(), QStringLiteral("0"),
         {QStringLiteral("what the reminder is for"), QStringLiteral("how often, in days")}},
        {QStringLiteral("Wax"), QStringLiteral("1.5"), {QStringLiteral("how often, in days")}},
        {QStringLiteral("Wax"), QStringLiteral("5000"), {}},
        {QStringLiteral("Wax"), QStringLiteral(" 14 "), {}},
        {QStringLiteral("  "), QStringLiteral("abc"),
         {QStringLiteral("what the reminder is for"), QStringLiteral("how often, in days")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reminders::missingParts(c.title, c.interval), c.missing) << c.interval.toStdString();
    EXPECT_EQ(reminders::wholeDays(QStringLiteral("120")), 120);
    EXPECT_EQ(reminders::ideasFor(QStringLiteral("maintenance")).size(), 10);
    EXPECT_EQ(reminders::ideasFor(QStringLiteral("practice")).size(), 7);
}

TEST(QuiverReminderRules, PickerRangeTakesInAStoredDate)
{
    const QDateTime now(QDate(2026, 6, 1), QTime(9, 0));
    // The range runs from 365 days back to 1095 days ahead. 29 February 2028 falls inside it, so
    // it ends on 31 May 2029, not 1 June. The stored date, 30 days ahead, already fits and changes
    // nothing.
    const auto [first, last] = reminders::pickerRange(now, now.addDays(30));
    EXPECT_EQ(first, QDate(2025, 6, 1));
    EXPECT_EQ(last, QDate(2029, 5, 31));
    // A stored date before the usual start pulls the start back to itself and leaves the end
    // alone.
    const auto [early, late] = reminders::pickerRange(now, QDateTime(QDate(2020, 1, 2), QTime(8, 0)));
    EXPECT_EQ(early, QDate(2020, 1, 2));
    EXPECT_EQ(late, QDate(2029, 5, 31));
}
