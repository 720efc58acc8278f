#include "features/scoring/ui/results/results_links.h"

#include "features/scoring/ui/results/results_page_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

void placeholder(QWidget *from, const QString &title)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(new ResultsAppBar(title, page));
    auto *label = new QLabel(title, page);
    label->setObjectName(QStringLiteral("placeholder"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 1);
    pushResultsPage(from, page);
}

} // namespace

ResultsLinks &ResultsLinks::current()
{
    static ResultsLinks links{
        [](QWidget *from, const ShootRound &round) {
            placeholder(from, round.isThreeD() ? QStringLiteral("Scorecard") : QStringLiteral("End scorecard"));
        },
        [](QWidget *from, const ShootRound &) { placeholder(from, QStringLiteral("Share live scoring")); },
        [](QWidget *from, std::optional<qint64>, qint64) { placeholder(from, QStringLiteral("Group analysis")); },
    };
    return links;
}
