#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <optional>

// One target of a 3D course.
struct CourseTarget
{
    std::optional<qint64> id;
    int position = 0; // place on the course, from 0
    QString label;
    QString animal;
    std::optional<QString> targetCatalogId;
    std::optional<double> yards;
    QString terrain = QStringLiteral("flat");
    std::optional<double> angleDeg;
    QString facing;
    QString stake;
    std::optional<QString> photo;
    QString notes;

    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static CourseTarget fromRow(const SqlRow &row);
    SqlRow toRow(qint64 courseId, const Clock &clock = Clock::system()) const;
    // A live copy at `newPosition`, stamped now.
    CourseTarget copyWith(int newPosition, const Clock &clock = Clock::system()) const;

    // The name on the scorecard and in the editor.
    QString title() const;
    // How the target is shot, e.g. "33 yd · uphill 12° · left".
    QString shotLine() const;
};

struct Course;

// The named changes of Course::copyWith; absent ones stay, a clear flag wins over a value.
struct CourseChanges
{
    std::optional<QString> name{};
    std::optional<QString> club{};
    std::optional<QString> location{};
    std::optional<QString> notes{};
    std::optional<QString> scoringSystem{};
    std::optional<QList<CourseTarget>> targets{};
    std::optional<QString> photo{};
    bool clearPhoto = false;
};

// A 3D course with its targets by position.
struct Course
{
    std::optional<qint64> id;
    QString name;
    QString club;
    QString location;
    QString notes;
    QString scoringSystem = QStringLiteral("asa");
    QList<CourseTarget> targets; // empty in a course read by fromRow alone
    std::optional<QString> photo;

    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;

    static Course fromRow(const SqlRow &row);
    SqlRow toRow(const Clock &clock = Clock::system()) const;
    // A changed live copy stamped now.
    Course copyWith(const CourseChanges &changes, const Clock &clock = Clock::system()) const;
};
