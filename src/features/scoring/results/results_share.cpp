/*
 * Builds the chosen export as UTF-8 and passes it to the share sheet, reporting trouble as a short
 * message instead of an exception.
 */
#include "features/scoring/results/results_share.h"

void shareResultsFile(ShareSheet &sheet, QWidget *context, const ResultsMessage &message,
                      const QList<ShootRound> &rounds, ResultsFile file, const QString &baseName)
{
    if (rounds.isEmpty()) {
        message(QStringLiteral("No finished rounds to export yet."), 4000);
        return;
    }
    // Building and sharing are both covered, so a std::exception from either gives the same
    // message.
    try {
        sheet.shareFile(context, SharedFile{ResultsExport::build(file, rounds).toUtf8(),
                                            ResultsExport::fileName(file, baseName), ResultsExport::mimeType(file),
                                            QStringLiteral("Quivora results")});
    } catch (const std::exception &) {
        message(QStringLiteral("Couldn't create the file. Try again."), 4000);
    }
}
