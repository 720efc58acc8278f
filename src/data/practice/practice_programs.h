#pragma once

#include <QList>
#include <QString>

#include <optional>

// One session of a practice program: the exact title of a practice routine and
// what to do and look for that day.
struct ProgramDay
{
    QString title;
    QString note;
};

struct ProgramWeek
{
    QString title;
    QList<ProgramDay> days;
};

// A built-in multi-week practice program.
struct PracticeProgram
{
    QString id;
    QString title;
    QString summary;
    QString audience;
    QList<ProgramWeek> weeks;

    // Every day, week by week; a day's position here is its day index.
    QList<ProgramDay> allDays() const;
};

// The five built-in programs, in the order every screen shows them.
const QList<PracticeProgram> &practicePrograms();
std::optional<PracticeProgram> practiceProgramById(const QString &id);
