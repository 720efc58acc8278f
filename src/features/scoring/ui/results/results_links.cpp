/*
 * Gives the results pages their links to a round's scorecard and group analysis, with placeholder
 * pages as the defaults.
 */
#include "features/scoring/ui/results/results_links.h"

#include "features/scoring/ui/results/results_page_parts.h"
#include "widgets/placeholder_page.h"

namespace {

void placeholder(QWidget *from, const QString &title, const QString &description)
{
    pushResultsPage(from, new PlaceholderPage(title, description));
}

} // namespace

ResultsLinks &ResultsLinks::current()
{
    // Built once, on the first call, and returned by mutable reference, so a link replaced here
    // changes for every later caller.
    static ResultsLinks links{
        [](QWidget *from, const ShootRound &round) {
            placeholder(from, round.isThreeD() ? QStringLiteral("Scorecard") : QStringLiteral("End scorecard"),
                        QStringLiteral("The round's scorecard opens here."));
        },
        [](QWidget *from, std::optional<qint64>, qint64) {
            placeholder(from, QStringLiteral("Group analysis"), QStringLiteral("Arrow groups of this round open here."));
        },
    };
    return links;
}
