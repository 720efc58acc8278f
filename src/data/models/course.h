#pragma once

#include "data/models/row_columns.h"

#include <QList>

// One target of a 3D course.
struct CourseTarget : MirroredRow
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

    static CourseTarget fromRow(const SqlRow &row);
    SqlRow toRow(qint64 courseId) const;
    // A copy at `newPosition`, live and without a time stamp (written with the time of the save).
    CourseTarget copyWith(int newPosition) const;

    // The name on the scorecard and in the editor.
    QString title() const;
    // How the target is shot, e.g. "33 yd · uphill 12° · left".
    QString shotLine() const;
};

// A 3D course with its targets by position.
struct Course : MirroredRow
{
    std::optional<qint64> id;
    QString name;
    QString club;
    QString location;
    QString notes;
    QString scoringSystem = QStringLiteral("asa");
    QList<CourseTarget> targets; // empty in a course read by fromRow alone
    std::optional<QString> photo;

    static Course fromRow(const SqlRow &row);
    SqlRow toRow() const;
};
