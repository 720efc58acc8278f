#pragma once

#include "data/models/shoot_round.h"
#include "features/scoring/results/results_export.h"
#include "platform/share_sheet.h"

#include <functional>

class QWidget;

// Shows a short message for a number of milliseconds on the calling screen.
using ResultsMessage = std::function<void(const QString &text, int durationMs)>;

// Builds the chosen export file of `rounds` and hands it to the share sheet, with
// the subject "Quivora results". Failures and an empty list are told through `message`.
void shareResultsFile(ShareSheet &sheet, QWidget *context, const ResultsMessage &message,
                      const QList<ShootRound> &rounds, ResultsFile file,
                      const QString &baseName = QStringLiteral("quivora-results"));
