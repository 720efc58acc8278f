#include "features/scoring/ui/results/results_share_action.h"

#include "features/scoring/results/results_share.h"
#include "platform/ui/desktop_share_sheet.h"
#include "widgets/message_bar.h"

#include <QPointer>
#include <QWidget>

void shareResults(QWidget *context, const QList<ShootRound> &rounds, ResultsFile file, const QString &baseName)
{
    QPointer<QWidget> guard(context);
    shareResultsFile(
        appShareSheet(), context,
        [guard](const QString &text, int ms) {
            if (guard)
                showMessageBar(guard, text, ms);
        },
        rounds, file, baseName);
}

QList<std::pair<QString, ResultsFile>> resultsExportItems()
{
    return {{QStringLiteral("Totals (spreadsheet, CSV)"), ResultsFile::summaryCsv},
            {QStringLiteral("Every arrow (spreadsheet, CSV)"), ResultsFile::arrowsCsv},
            {QStringLiteral("Everything (JSON backup)"), ResultsFile::json}};
}
