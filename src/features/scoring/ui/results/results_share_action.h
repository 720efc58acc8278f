#pragma once

#include "data/models/shoot_round.h"
#include "features/scoring/results/results_export.h"

class QWidget;

// Builds the chosen export file and hands it to the program's share sheet; the
// calling screen's message bar tells of an empty list or a failure.
void shareResults(QWidget *context, const QList<ShootRound> &rounds, ResultsFile file,
                  const QString &baseName = QStringLiteral("quivora-results"));

// The three export items, in menu order.
QList<std::pair<QString, ResultsFile>> resultsExportItems();
