#pragma once
// Keeps the tests of a suite apart, so each runs as it would alone: what a test queued
// runs before the next test starts (a stray call then fails its own test, not a later
// one), a window a test left open fails that test, and the application's look (style,
// palette, style sheet) a test changed goes back to what it was.

#include <gtest/gtest.h>

#include <QList>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWindow>

class LeftoverCheck final : public ::testing::EmptyTestEventListener
{
public:
    // Adds the check to the suite's listeners, after the result printer.
    static void install();

    void OnTestStart(const ::testing::TestInfo &) override;
    void OnTestEnd(const ::testing::TestInfo &test) override;

private:
    QList<QPointer<QWindow>> _windowsBefore;
    QPalette _palette;
    QString _styleSheet;
    QString _style;
};
