/*
 * Ranks the archers of all finished rounds in one table for each kind of round. Three choice rows
 * set the order, the period and how many rounds count; a change in one of them, or in the round
 * store, leads to rebuild, which reads all three, calls buildStandings and replaces the tables.
 * The choice rows stay in place and only the tables' own column is emptied. Exporting takes a
 * separate path and ignores the three choices.
 */
#include "features/scoring/ui/results/standings_screen.h"

#include "data/shoot_repository.h"
#include "features/scoring/ui/results/results_page_parts.h"
#include "features/scoring/ui/results/results_share_action.h"
#include "support/clock.h"
#include "support/service_registry.h"
#include "widgets/form_controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Indexed by the position of the button in the count row, so the entries must stay in step with
// its labels: index 2 is "best 5" and gives 5. The 0 stands for no limit.
const int kCounts[] = {0, 3, 5, 8};

// Makes one table cell. The weight is applied after setBold because setBold changes the weight as
// well; a weight of -1 leaves the result of setBold as it is.
QLabel *cellLabel(const QString &text, Qt::Alignment align, bool bold = false, int weight = -1)
{
    auto *label = new QLabel(text);
    label->setAlignment(align | Qt::AlignVCenter);
    QFont f = label->font();
    f.setBold(bold);
    if (weight > 0)
        f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    return label;
}

} // namespace

StandingsScreen::StandingsScreen(ServiceRegistry &registry, const Clock &clock, QWidget *parent)
    : QWidget(parent), _rounds(registry.get<ShootRepository>()), _clock(clock)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QMenu *menu = nullptr;
    QToolButton *exportButton = makeBarMenu(QStringLiteral("Export"), QStringLiteral("Export results"), &menu);
    for (const auto &[label, file] : resultsExportItems()) {
        // The lambda captures this plain copy because a structured binding cannot be captured
        // before C++20.
        const ResultsFile kind = file;
        menu->addAction(label, this, [this, kind] { exportResults(kind); });
    }
    outer->addWidget(makeResultsBar(QStringLiteral("Standings"), ResultsGlyph::leaderboard, {exportButton}, this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 16);
    auto *intro = makeMutedLabel(
        QStringLiteral("Everyone scored in your finished rounds, ranked for each kind of round. Names are matched "
                       "ignoring capitals, so \"sam\" and \"Sam\" count as one person. A round only counts when the "
                       "archer scored all of it."),
        body);
    column->addWidget(intro);
    // The button index is cast directly to StandingsOrder in rebuild, so these labels must keep
    // the order of that enum's values.
    _order = new ChoiceRow({QStringLiteral("Total"), QStringLiteral("Average"), QStringLiteral("Best")}, 0,
                           QStringLiteral("segment"), body);
    _order->setObjectName(QStringLiteral("order"));
    column->addWidget(_order);
    // since() reads these positions as numbers: 1 is this year, 2 the last 90 days, and anything
    // else has no limit.
    _period = new ChoiceRow({QStringLiteral("All time"), QStringLiteral("This year"), QStringLiteral("Last 90 days")}, 0,
                            QStringLiteral("chip"), body);
    _period->setObjectName(QStringLiteral("period"));
    column->addWidget(_period);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Count"), body));
    _count = new ChoiceRow({QStringLiteral("every round"), QStringLiteral("best 3"), QStringLiteral("best 5"),
                            QStringLiteral("best 8")},
                           0, QStringLiteral("chip"), body);
    _count->setObjectName(QStringLiteral("count"));
    countRow->addWidget(_count, 1);
    column->addLayout(countRow);
    _tables = new QWidget(body);
    _tablesColumn = new QVBoxLayout(_tables);
    _tablesColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_tables);
    column->addWidget(new SectionNote(
        QStringLiteral("Export (top right) gives a spreadsheet of totals or every arrow, or a JSON backup. These are "
                       "plain files for your own sheets and club records; they are not an import file for Ianseo or "
                       "other tournament software."),
        body));
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // The index sent with the signal is dropped, because rebuild asks every row for its current
    // choice. The row has already updated itself by then.
    for (ChoiceRow *row : {_order, _period, _count})
        connect(row, &ChoiceRow::chosen, this, &StandingsScreen::rebuild);
    connect(&_rounds, &ShootRepository::changed, this, &StandingsScreen::rebuild);
    rebuild();
}

// Gives the earliest time of the chosen period, or nothing when there is no lower limit.
std::optional<QDateTime> StandingsScreen::since(int period, const QDateTime &now)
{
    // The year is taken from local time and starts at local midnight. At 23:30 UTC on 31 December,
    // a user one hour ahead of UTC is already in the new year and gets its 1 January.
    if (period == 1)
        return QDateTime(QDate(now.toLocalTime().date().year(), 1, 1), QTime(0, 0));
    // 90 days of 86400 seconds make 7776000. The limit moves with the clock and is not rounded to
    // a midnight.
    if (period == 2)
        return now.addSecs(-7776000);
    return std::nullopt;
}

// Copies the rounds that have a finish time, in store order. Both the tables and the export start
// from this list, so an unfinished round appears in neither.
QList<ShootRound> StandingsScreen::finishedRounds() const
{
    QList<ShootRound> finished;
    for (const ShootRound &round : _rounds.rounds()) {
        if (round.finishedAt)
            finished.append(round);
    }
    return finished;
}

// Exports every finished round, whatever period, count or order the page shows.
void StandingsScreen::exportResults(ResultsFile file)
{
    shareResults(this, finishedRounds(), file);
}

void StandingsScreen::rebuild()
{
    clearResultsLayout(_tablesColumn);
    const int count = kCounts[_count->current()];
    // A count of 0 becomes an empty optional, so "every round" is passed as no limit and not as a
    // limit of zero. The clock is read on each rebuild, which keeps the period current.
    const QList<StandingsTable> tables =
        buildStandings(finishedRounds(), count == 0 ? std::nullopt : std::optional<int>(count),
                       StandingsOrder(_order->current()), since(_period->current(), _clock.now()));
    if (tables.isEmpty()) {
        _tablesColumn->addWidget(new SectionNote(
            QStringLiteral("Nothing to rank yet. Finish a round with at least one archer scored on every target or "
                           "arrow and it appears here."),
            _tables));
        return;
    }
    for (const StandingsTable &table : tables) {
        _tablesColumn->addWidget(new SectionHeader(table.title, nullptr, _tables));
        QFrame *card = makeResultsCard(_tables);
        card->setObjectName(QStringLiteral("standings-table"));
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(14);
        const QStringList heads{QString(), QStringLiteral("Archer"), QStringLiteral("Rounds"), QStringLiteral("Total"),
                                QStringLiteral("Avg"), QStringLiteral("Best")};
        for (int c = 0; c < heads.size(); ++c) {
            QLabel *head = makeMutedLabel(heads[c]);
            // makeMutedLabel turns word wrap on; headings turn it off again so that narrow number
            // columns do not break them. From column 2 on they are right-aligned like the numbers
            // below.
            head->setWordWrap(false);
            head->setAlignment(c >= 2 ? Qt::AlignRight : Qt::AlignLeft);
            grid->addWidget(head, 0, c);
        }
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setProperty("role", QStringLiteral("divider"));
        grid->addWidget(divider, 1, 0, 1, heads.size());
        for (int i = 0; i < table.rows.size(); ++i) {
            const StandingsRow &row = table.rows[i];
            // Grid row 0 holds the headings and row 1 the divider, so the first archer is in row
            // 2.
            const int r = i + 2;
            grid->addWidget(cellLabel(QString::number(i + 1), Qt::AlignLeft, true), r, 0);
            QLabel *name = cellLabel(row.name, Qt::AlignLeft);
            name->setMinimumWidth(60);
            // The name's own width is ignored in the layout, so a long name cannot push the
            // numbers out of view. It gets at least 60 px plus the spare width given to column 1,
            // and the tooltip holds the full name when it is cut.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            name->setToolTip(row.name);
            grid->addWidget(name, r, 1);
            grid->addWidget(cellLabel(QString::number(row.rounds), Qt::AlignRight), r, 2);
            grid->addWidget(cellLabel(QString::number(row.total), Qt::AlignRight, false, QFont::DemiBold), r, 3);
            // The average is shown with one decimal, so 271.48 reads 271.5.
            grid->addWidget(cellLabel(QString::number(row.average, 'f', 1), Qt::AlignRight), r, 4);
            grid->addWidget(cellLabel(QString::number(row.best), Qt::AlignRight), r, 5);
        }
        grid->setColumnStretch(1, 1);
        static_cast<QVBoxLayout *>(card->layout())->addLayout(grid);
        _tablesColumn->addWidget(card);
    }
}
