#pragma once

#include "data/models/shoot_round.h"
#include "features/scoring/results/results_file.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Builders of the export files: pure functions of the rounds, in the order given.
class ResultsExport
{
public:
    static QString summaryCsv(const QList<ShootRound> &rounds);
    static QString arrowsCsv(const QList<ShootRound> &rounds);
    // Pretty-printed with two-space indentation, no line break after the final brace.
    static QString json(const QList<ShootRound> &rounds);

    // One CSV cell from a text, an integer or nothing (an invalid QVariant). Texts that
    // a spreadsheet would read as a formula get a leading apostrophe.
    static QString cell(const QVariant &value);
    static QString row(const QList<QVariant> &values);
    // yyyy-MM-dd of the local start time.
    static QString date(const QDateTime &time);

    // "-totals.csv", "-arrows.csv" or ".json" after the base name.
    static QString fileName(ResultsFile file, const QString &baseName);
    static QString mimeType(ResultsFile file);
    static QString build(ResultsFile file, const QList<ShootRound> &rounds);
};
