/*
 * Shows one round as a scrolling page and sends it out as text, PDF or data file. The screen keeps
 * only the round's id and looks the round up again for each action, so it works on the stored
 * state and does nothing when the round is gone. The constructor builds the lasting frame, which
 * is the app bar and an empty column; rebuild then fills that column from the two stores, and runs
 * again on every change signal from either. PDF exports are built here first and then handed to a
 * system dialog, while data files go through shareResults.
 */
#include "features/scoring/ui/results/shoot_recap_screen.h"

#include "data/course_repository.h"
#include "data/shoot_repository.h"
#include "support/pdf/page_format.h"
#include "features/scoring/results/pdf/scorecard_pdf.h"
#include "features/scoring/results/round_shape.h"
#include "features/scoring/results/round_summary.h"
#include "features/scoring/results/shoot_recap.h"
#include "features/scoring/rounds/round_share_status.h"
#include "features/scoring/ui/results/results_page_parts.h"
#include "features/scoring/ui/results/results_share_action.h"
#include "features/scoring/ui/round_list/score_screen.h"
#include "platform/ui/desktop_print_service.h"
#include "platform/ui/desktop_share_sheet.h"
#include "theme/ui/style_properties.h"
#include "widgets/form_controls.h"
#include "support/service_registry.h"
#include "widgets/message_bar.h"
#include "widgets/system_dialog.h"
#include "widgets/page_builders.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A small drawing of the weather kind.
class WeatherGlyph : public QWidget
{
public:
    explicit WeatherGlyph(WeatherIcon icon, QWidget *parent = nullptr) : QWidget(parent), _icon(icon)
    {
        setFixedSize(36, 36);
        setAccessibleName(QStringLiteral("weather icon"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette().color(QPalette::WindowText);
        const QColor amber(0xE0, 0xA0, 0x30);
        p.setPen(QPen(ink, 2));
        // Draws three overlapping ellipses around the given point and leaves the brush set to the
        // base colour, so a caller that fills something afterwards must set its own brush first.
        const auto cloud = [&](QPointF at) {
            p.setBrush(palette().color(QPalette::Base));
            QPainterPath path;
            path.addEllipse(at + QPointF(-10, -2), 8, 7);
            path.addEllipse(at + QPointF(0, -6), 9, 9);
            path.addEllipse(at + QPointF(9, -1), 7, 6);
            p.drawPath(path.simplified());
        };
        switch (_icon) {
        case WeatherIcon::sun:
            p.setBrush(amber);
            p.drawEllipse(QPointF(18, 18), 8, 8);
            // Eight rays at 45 degree steps, each from 11 to 15 units out, which leaves a gap
            // around the disc of radius 8. Save and restore keep the rotations from adding up.
            for (int i = 0; i < 8; ++i) {
                p.save();
                p.translate(18, 18);
                p.rotate(45 * i);
                p.drawLine(QPointF(11, 0), QPointF(15, 0));
                p.restore();
            }
            break;
        case WeatherIcon::partlyCloudy:
            p.setBrush(amber);
            // The sun is drawn first so that the filled cloud covers its lower left part.
            p.drawEllipse(QPointF(24, 12), 7, 7);
            cloud(QPointF(16, 24));
            break;
        case WeatherIcon::fog:
            // Four lines at heights 9, 15, 21 and 27. Odd ones are shortened by 2 at both ends:
            // the first runs from 6 to 30, the second from 8 to 28.
            for (int i = 0; i < 4; ++i)
                p.drawLine(QPointF(6 + 2 * (i % 2), 9 + 6 * i), QPointF(30 - 2 * (i % 2), 9 + 6 * i));
            break;
        case WeatherIcon::umbrella:
            p.setBrush(Qt::NoBrush);
            // Qt counts these angles in sixteenths of a degree, so 180 * 16 is a half turn. The
            // chord closes at y = 17, the middle of its box, where the handle starts; the arc
            // below begins at 180 degrees and runs through the bottom to form the hook.
            p.drawChord(QRectF(5, 6, 26, 22), 0, 180 * 16);
            p.drawLine(QPointF(18, 17), QPointF(18, 29));
            p.drawArc(QRectF(18, 26, 6, 6), 180 * 16, 180 * 16);
            break;
        case WeatherIcon::snowflake:
            // Three full lines through the centre, 60 degrees apart, give six arms.
            for (int i = 0; i < 3; ++i) {
                p.save();
                p.translate(18, 18);
                p.rotate(60 * i);
                p.drawLine(QPointF(-12, 0), QPointF(12, 0));
                p.restore();
            }
            break;
        case WeatherIcon::thunderstorm:
            cloud(QPointF(18, 16));
            // The amber brush has to be set after the cloud call, which replaces the brush.
            p.setBrush(amber);
            p.drawPolygon(QPolygonF({QPointF(18, 18), QPointF(13, 27), QPointF(18, 27), QPointF(15, 34),
                                     QPointF(23, 24), QPointF(18, 24)}));
            break;
        case WeatherIcon::cloud:
            p.setBrush(Qt::NoBrush);
            cloud(QPointF(18, 22));
            break;
        }
    }

private:
    WeatherIcon _icon;
};

// Makes a bold label whose point size is the default multiplied by scale; with a 10 point default,
// the 1.6 used for totals gives 16 points.
QLabel *boldLabel(const QString &text, double scale = 1.0, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    return label;
}

// Makes a round place number: the radius of 14 is half of the 28 px side. The colours are written
// into the style sheet as fixed values, so they are those of the palette at the time of the build.
// The highlighted badge uses black text on amber whatever the palette.
QWidget *placeBadge(int place, bool highlighted)
{
    auto *badge = new QLabel(QString::number(place));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(28, 28);
    const QPalette pal = badge->palette();
    const QColor fill = highlighted ? QColor(0xE0, 0xA0, 0x30) : pal.color(QPalette::AlternateBase);
    const QColor text = highlighted ? QColor(Qt::black) : pal.color(QPalette::WindowText);
    badge->setStyleSheet(QStringLiteral("QLabel { border-radius: 14px; background: %1; color: %2; font-weight: bold; }")
                             .arg(fill.name(), text.name()));
    badge->setObjectName(highlighted ? QStringLiteral("badge-first") : QStringLiteral("badge"));
    return badge;
}

} // namespace

ShootRecapScreen::ShootRecapScreen(ServiceRegistry &registry, qint64 roundId, QWidget *parent)
    : QWidget(parent), _registry(registry), _rounds(registry.get<ShootRepository>()),
      _courses(registry.get<CourseRepository>()), _roundId(roundId)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QToolButton *live = makeBarAction(QStringLiteral("Live"), QStringLiteral("Share live scoring"), [this] {
        // The round is looked up at the moment of the press, since the stored round may have
        // changed or gone after the button was made.
        if (const auto round = _rounds.byId(_roundId))
            PageBuilders::of(_registry).runShowLiveShareSheet(this, *round);
    });
    live->setObjectName(QStringLiteral("live"));
    // rebuild changes this button's text and tooltip later. The pointer clears itself if the
    // button is deleted, and rebuild tests it before use.
    _live = live;
    QMenu *menu = nullptr;
    QToolButton *exportButton = makeBarMenu(QStringLiteral("Export"), QStringLiteral("Export scorecard or results"), &menu);
    menu->addAction(QStringLiteral("Print scorecard"), this, [this] { exportAs(QStringLiteral("print")); });
    menu->addAction(QStringLiteral("Share as PDF"), this, [this] { exportAs(QStringLiteral("share")); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Totals (spreadsheet, CSV)"), this, [this] { exportAs(QStringLiteral("csv")); });
    menu->addAction(QStringLiteral("Every arrow (spreadsheet, CSV)"), this, [this] { exportAs(QStringLiteral("arrows")); });
    menu->addAction(QStringLiteral("Everything (JSON backup)"), this, [this] { exportAs(QStringLiteral("json")); });
    _bar = makeResultsBar(QStringLiteral("Round"), ResultsGlyph::flag,
                          {makeBarAction(QStringLiteral("Share"), QStringLiteral("Share recap"), [this] { shareRecap(); }),
                           live,
                           makeBarAction(QStringLiteral("Groups"), QStringLiteral("Group analysis"), [this] { openGroupAnalysis(); }),
                           makeBarAction(QStringLiteral("Card"), QStringLiteral("Open scorecard"), [this] { openScorecard(); }),
                           exportButton},
                          this);
    outer->addWidget(_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _body = new QWidget(scroll);
    _column = new QVBoxLayout(_body);
    _column->setContentsMargins(16, 8, 16, 16);
    scroll->setWidget(_body);
    outer->addWidget(scroll, 1);

    // Both stores feed the page: the round supplies the scores, and the course goes into the
    // header line. With this screen as receiver, the connections end when it is destroyed.
    connect(&_rounds, &ShootRepository::changed, this, &ShootRecapScreen::rebuild);
    connect(&_courses, &CourseRepository::changed, this, &ShootRecapScreen::rebuild);
    // The first fill comes last because rebuild uses the bar, the body and the column made above.
    rebuild();
}

void ShootRecapScreen::openScorecard()
{
    if (const auto round = _rounds.byId(_roundId))
        pushResultsPage(this, makeScorecard(_registry, *round));
}

// Opens the group tools for this round. When no archer on the card has a profile, the page still
// opens, with an empty profile value.
void ShootRecapScreen::openGroupAnalysis()
{
    const auto round = _rounds.byId(_roundId);
    if (!round)
        return;
    // The first shooter, in card order, who is one of the user's archer profiles.
    std::optional<qint64> profile;
    for (const RoundArcher &a : round->archers) {
        if (a.profileId) {
            profile = a.profileId;
            break;
        }
    }
    pushResultsPage(this, PageBuilders::of(_registry).makeGroupAnalysis(profile, _roundId));
}

// Throws away the whole content of the column and builds it again from the stores, so no widget
// made here may be kept in a member or used after the next change. Only the bar, the scroll area
// and the body survive.
void ShootRecapScreen::rebuild()
{
    clearResultsLayout(_column);
    const std::optional<ShootRound> found = _rounds.byId(_roundId);
    if (!found) {
        _bar->setTitle(QStringLiteral("Round"));
        // Closing waits for the next turn of the event loop, because this can run inside the
        // constructor, before the page is on a stack, or inside a store's signal. The timer is
        // dropped if the screen is destroyed first. The visibility test matters because the
        // stack's pop names no page: a hidden screen could otherwise close another one.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                closeResultsPage(this);
        });
        return;
    }
    const ShootRound &round = *found;
    // The course may be missing, so it is passed on as an optional value and the page is built
    // without it.
    const std::optional<Course> course = _courses.byId(round.courseId);
    const RoundShape shape = RoundShape::of(round);
    const ScoringSystem &system = ScoringSystem::byId(round.scoringSystem);
    _bar->setTitle(round.name);
    if (_live) {
        const bool shared = RoundShareStatus::isSharedLive(round);
        const QString tip = shared ? QStringLiteral("Live scoring shared") : QStringLiteral("Share live scoring");
        _live->setToolTip(tip);
        _live->setAccessibleName(tip);
        // The dot after the word marks a shared round; the tooltip and accessible name say the
        // same in words.
        _live->setText(shared ? QStringLiteral("Live \u25cf") : QStringLiteral("Live"));
    }

    auto *header = makeMutedLabel(RoundSummary::headerLine(round, course), _body);
    header->setObjectName(QStringLiteral("header"));
    _column->addWidget(header);

    // The weather card is left out entirely when the round has no weather stored.
    if (round.weather) {
        QFrame *card = makeResultsCard(_body);
        auto *row = new QHBoxLayout;
        row->addWidget(new WeatherGlyph(RoundSummary::weatherIcon(round.weather->code), card));
        auto *texts = new QVBoxLayout;
        auto *title = boldLabel(RoundSummary::weatherTitle(*round.weather));
        title->setObjectName(QStringLiteral("weather-title"));
        texts->addWidget(title);
        auto *subtitle = makeMutedLabel(RoundSummary::weatherSubtitle(*round.weather));
        subtitle->setObjectName(QStringLiteral("weather-subtitle"));
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        // QFrame returns its layout as a plain QLayout, which has no addLayout. The cast relies on
        // makeResultsCard always installing a QVBoxLayout.
        static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
        _column->addWidget(card);
    }

    _column->addWidget(new SectionHeader(QStringLiteral("Results"), nullptr, _body));
    QFrame *results = makeResultsCard(_body);
    // The ranking is a separate list; the grid further down keeps the order of round.archers, so
    // the first column there need not be the winner.
    const QList<RoundArcher> ranked = rankedByTotal(round.archers);
    for (int i = 0; i < ranked.size(); ++i) {
        auto *row = new QHBoxLayout;
        // The place is the position in the ranked list, so archers with equal totals still get
        // consecutive numbers. Only the first row has the highlighted badge.
        row->addWidget(placeBadge(i + 1, i == 0));
        auto *texts = new QVBoxLayout;
        texts->addWidget(boldLabel(ranked[i].name));
        auto *line = makeMutedLabel(shape.threeD ? RoundSummary::line3d(ranked[i], round, system)
                                                 : RoundSummary::endsLine(ranked[i], round));
        line->setObjectName(QStringLiteral("archer-line"));
        texts->addWidget(line);
        row->addLayout(texts, 1);
        auto *total = boldLabel(QString::number(ranked[i].total()), 1.6);
        total->setForegroundRole(QPalette::Highlight);
        row->addWidget(total);
        static_cast<QVBoxLayout *>(results->layout())->addLayout(row);
    }
    _column->addWidget(results);

    _column->addWidget(new SectionHeader(QStringLiteral("Recap"), nullptr, _body));
    QFrame *recapCard = makeResultsCard(_body);
    // The text is written from this round and the full list of rounds, so the store's other rounds
    // are an input too.
    auto *recap = new QLabel(ShootRecap::write(round, _rounds.rounds()), recapCard);
    recap->setWordWrap(true);
    recap->setObjectName(QStringLiteral("recap"));
    recap->setTextInteractionFlags(Qt::TextSelectableByMouse);
    recapCard->layout()->addWidget(recap);
    _column->addWidget(recapCard);

    _column->addWidget(new SectionHeader(shape.threeD ? QStringLiteral("Target by target") : QStringLiteral("End by end"),
                                         nullptr, _body));
    QFrame *gridCard = makeResultsCard(_body);
    auto *gridScroll = new QScrollArea(gridCard);
    gridScroll->setFrameShape(QFrame::NoFrame);
    gridScroll->setWidgetResizable(true);
    // The grid scrolls sideways only, for rounds with many archers; its height is given by the
    // minimum set below, and up and down movement is left to the page.
    gridScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *gridHost = new QWidget;
    gridHost->setObjectName(QStringLiteral("grid"));
    auto *grid = new QGridLayout(gridHost);
    grid->setHorizontalSpacing(18);
    grid->addWidget(boldLabel(shape.threeD ? QStringLiteral("#") : QStringLiteral("End")), 0, 0);
    // Column 0 holds the row numbers and row 0 the headings, so archer c goes in column c + 1 and
    // end or target r in row r + 1.
    for (int c = 0; c < round.archers.size(); ++c)
        grid->addWidget(boldLabel(RoundSummary::columnHead(round.archers[c].name)), 0, c + 1);
    const int rows = shape.threeD ? round.targetCount : shape.ends;
    // The first value of the scoring system is taken as the top score, so the list must start with
    // its highest value.
    const int top = system.values().value(0);
    for (int r = 0; r < rows; ++r) {
        grid->addWidget(new QLabel(QString::number(r + 1)), r + 1, 0);
        for (int c = 0; c < round.archers.size(); ++c) {
            const RoundArcher &archer = round.archers[c];
            QLabel *cell = nullptr;
            if (shape.threeD) {
                // Scores are keyed by target index from 0, so the row labelled 1 reads key 0. A
                // target without an entry shows a dash, which keeps it apart from a scored 0. With
                // a top value of 12, a 12 is bold in the amber style, a 0 has the alert style, and
                // a 10 or a dash stays plain.
                const auto it = archer.scores.find(r);
                cell = new QLabel(it == archer.scores.end() ? QStringLiteral("\u2013") : QString::number(it->second));
                if (it != archer.scores.end() && it->second >= top) {
                    QFont f = cell->font();
                    f.setBold(true);
                    cell->setFont(f);
                    setStyleRole(cell, "amberText");
                } else if (it != archer.scores.end() && it->second == 0) {
                    setStyleRole(cell, "alertText");
                }
            } else {
                cell = new QLabel(RoundSummary::endCell(archer, r));
            }
            cell->setAlignment(Qt::AlignCenter);
            grid->addWidget(cell, r + 1, c + 1);
        }
    }
    gridScroll->setWidget(gridHost);
    // The size hint is read after all cells are in, so the area is tall enough for every row, plus
    // 4 px to spare.
    gridScroll->setMinimumHeight(gridHost->sizeHint().height() + 4);
    gridCard->layout()->addWidget(gridScroll);
    _column->addWidget(gridCard);

    if (round.finishedAt) {
        auto *finished = makeMutedLabel(QStringLiteral("Finished ") + formatDate(*round.finishedAt, DatePattern::hourMinute));
        finished->setObjectName(QStringLiteral("finished"));
        _column->addWidget(finished);
    }
    _column->addStretch(1);
}

void ShootRecapScreen::shareRecap()
{
    const auto round = _rounds.byId(_roundId);
    if (!round)
        return;
    const auto course = _courses.byId(round->courseId);
    try {
        // Only the clipboard case needs a message, since nothing else would show the user that the
        // text was copied. Other results of shareText pass silently.
        if (appShareSheet().shareText(this, RoundSummary::shareText(*round, course, _rounds.rounds()),
                                      RoundSummary::shareSubject(*round))
            == TextShared::toClipboard)
            showMessageBar(this, QStringLiteral("Copied the recap to the clipboard."));
    } catch (const std::exception &) {
        showMessageBar(this, QStringLiteral("Couldn't share the recap. Try again."));
    }
}

// Turns a menu value into an export. The two PDF choices differ only in the flag given to
// exportPdf. Of the rest, "csv" and "arrows" are matched by name and any other value gives the
// JSON file, so a new menu value needs its own branch here.
void ShootRecapScreen::exportAs(const QString &choice)
{
    const auto round = _rounds.byId(_roundId);
    if (!round)
        return;
    if (choice == QLatin1String("print") || choice == QLatin1String("share")) {
        exportPdf(*round, _courses.byId(round->courseId), choice == QLatin1String("share"));
        return;
    }
    const ResultsFile file = choice == QLatin1String("csv")      ? ResultsFile::summaryCsv
                             : choice == QLatin1String("arrows") ? ResultsFile::arrowsCsv
                                                                 : ResultsFile::json;
    shareResults(this, {*round}, file, RoundSummary::exportBaseName(round->name));
}

// Builds the PDF before any dialog opens, so a failure to build is reported at once and no dialog
// appears. The same failure message is handed to runSystemWork for the later step.
void ShootRecapScreen::exportPdf(const ShootRound &round, const std::optional<Course> &course, bool share)
{
    // The paper format is chosen from the system's region code and not from the round.
    const PageFormat page = scorecardPageFormat(systemRegionCode());
    showMessageBar(this, share ? QStringLiteral("Building your scorecard PDF\u2026")
                               : QStringLiteral("Preparing your scorecard to print\u2026"),
                   3000);
    const auto failed = [this] {
        showMessageBar(this,
                       QStringLiteral("Couldn't create the scorecard PDF. Try again, or use the share button to "
                                      "send the recap as text instead."),
                       4000);
    };
    QByteArray pdf;
    try {
        pdf = buildScorecardPdf(round, course, page);
    } catch (const std::exception &) {
        failed();
        return;
    }
    // The print or save dialog opens once this press is over, over the window: a store
    // change may rebuild this page while it is open.
    runSystemWork(
        this, this,
        [pdf, share, name = round.name](QWidget *window) {
            if (share)
                appPrintService().share(window, pdf, RoundSummary::pdfFileName(name));
            else
                appPrintService().print(window, pdf, name);
        },
        failed);
}
