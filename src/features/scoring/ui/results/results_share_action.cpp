#include "features/scoring/ui/results/results_share_action.h"

#include "features/scoring/results/results_share.h"
#include "platform/ui/desktop_share_sheet.h"
#include "widgets/message_bar.h"
#include "widgets/system_dialog.h"

#include <QWidget>

#include <optional>

namespace {

struct ShareMessage
{
    QString text;
    int durationMs = 0;
};

} // namespace

void shareResults(QWidget *context, const QList<ShootRound> &rounds, ResultsFile file, const QString &baseName)
{
    // The save dialog opens once this press is over, over the window; what it has to
    // say is told on `context` if it is still there.
    runSystemDialog(
        context, context,
        [rounds, file, baseName](QWidget *window) {
            std::optional<ShareMessage> said;
            shareResultsFile(
                appShareSheet(), window,
                [&said](const QString &text, int ms) { said = ShareMessage{text, ms}; }, rounds, file, baseName);
            return said;
        },
        [context](const std::optional<ShareMessage> &said) {
            if (said)
                showMessageBar(context, said->text, said->durationMs);
        });
}

QList<std::pair<QString, ResultsFile>> resultsExportItems()
{
    return {{QStringLiteral("Totals (spreadsheet, CSV)"), ResultsFile::summaryCsv},
            {QStringLiteral("Every arrow (spreadsheet, CSV)"), ResultsFile::arrowsCsv},
            {QStringLiteral("Everything (JSON backup)"), ResultsFile::json}};
}
