/*
 * Gathers one archer's arrow groups from scored rounds and stored photo groups, then shows them as
 * figures, a pooled face, a trend, sight advice and an expandable history. The setters only change
 * a filter and call rebuild(), and buildBody() derives everything else again from the
 * repositories. That pass leaves behind the gathered sessions, the shown window and the
 * suggestion, which the accessors and logMarkHere() read later. History tiles are added in
 * batches, the first by buildBody() and the rest as scrolling nears the end. New groups come back
 * from plotting pages through storeGroup().
 */
#include "features/tools/ui/groups/group_analysis_screen.h"

#include "data/analysis/photo_group_repository.h"
#include "data/archer_repository.h"
#include "data/course_repository.h"
#include "data/profile_repository.h"
#include "data/shoot_repository.h"
#include "data/sight_mark_repository.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/scoring/scoring_system.h"
#include "features/scoring/ui/group_photo/group_photo_capture_screen.h"
#include "features/scoring/ui/photo_plot/photo_plot_screen.h"
#include "features/scoring/ui/tap_plot/tap_plot_screen.h"
#include "features/scoring/ui/zone_target.h"
#include "features/tools/common/tool_formats.h"
#include "features/tools/ui/groups/group_charts.h"
#include "features/tools/ui/sight_marks/log_sight_mark_sheet.h"
#include "help/ui/controls/help_controls.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/expand_tile.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/list_parts.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"
#include "widgets/option_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace groups;
using namespace listparts;

namespace {

// History tiles built at a time: a screenful and more.
constexpr int historyBatch = 8;

QPushButton *outlined(const QString &text, const QString &icon)
{
    auto *button = new QPushButton(text);
    setButtonVariant(button, "outlined");
    if (!icon.isEmpty())
        button->setIcon(stockIcon(icon));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The checked state is set from the page's own fields at build time. A click flips the button by
// itself, and the rebuild that follows creates chips that match the stored choice again.
QPushButton *chip(const QString &text, bool selected)
{
    auto *button = new QPushButton(text);
    setButtonVariant(button, "chip");
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// One big figure: label, value in the primary colour, caption.
QWidget *bigFigure(const QString &label, const QString &value, const QString &caption, const QColor &primary)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("big-") + label);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(bodyText(label));
    auto *figure = heading(value, 1.9);
    figure->setObjectName(QStringLiteral("value"));
    QPalette palette = figure->palette();
    palette.setColor(QPalette::WindowText, primary);
    figure->setPalette(palette);
    column->addWidget(figure);
    column->addWidget(smallMuted(caption));
    return box;
}

// A history tile: the date and label over the size and centre; opened, the group on
// the face it was shot at, the trend note, the full date and a delete for photo groups.
class HistoryTile : public QFrame
{
public:
    // Only the header is made here, so a long history stays cheap to list. An empty onDelete is
    // allowed and leaves the tile without a delete button.
    HistoryTile(const GroupSession &session, std::function<void()> onDelete, QWidget *parent = nullptr)
        : QFrame(parent), _session(session), _onDelete(std::move(onDelete))
    {
        setStyleRole(this, "card");
        setObjectName(QStringLiteral("history-tile"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        const GroupStats &s = session.stats;
        _tile = new ExpandTile(toolfmt::monthDay(session.date) + QStringLiteral(" · ") + session.label,
                               QStringLiteral("%1 arrows · group %2% · ").arg(s.count).arg(percentText(s.rmsRadius))
                                   + s.centreWords());
        _tile->setCheckable(true);
        column->addWidget(_tile);
        connect(_tile, &ExpandTile::toggled, this, [this](bool open) { showBody(open); });
    }

    ExpandTile *tile() const { return _tile; }

private:
    void showBody(bool open)
    {
        // The body is built on the first opening and kept, so later toggles only change its
        // visibility. Closing a tile that was never opened builds nothing.
        if (!_body && open)
            buildBody();
        if (_body)
            _body->setVisible(open);
    }

    void buildBody()
    {
        _body = new QWidget(this);
        auto *column = new QVBoxLayout(_body);
        column->setContentsMargins(12, 0, 12, 12);
        // The body uses the native points, in the scale of the face that was shot, not the
        // standard points used by the pooled face. A 3D group without a scoring system id is drawn
        // with the "asa" zones.
        if (_session.isThreeD()) {
            const ScoringSystem &system = ScoringSystem::byId(_session.systemId.value_or(QStringLiteral("asa")));
            column->addWidget(new ZoneTarget(system, std::nullopt, _session.nativePoints, {}, true, 190));
        } else {
            // The view treats its last group as the latest one, so this single group is drawn with
            // the bold dots and its own centre and size circle.
            column->addWidget(new StandardFaceView({_session.nativePoints}, _session.nativeStats,
                                                   _session.nativeStats.rmsRadius, 200));
        }
        column->addWidget(smallMuted(_session.trendNote()));
        auto *row = new QHBoxLayout;
        QString when = toolfmt::dateTime(_session.date);
        if (_session.score)
            when += QStringLiteral(" · score ") + *_session.score;
        row->addWidget(smallMuted(when), 1);
        // Needs both: the photo id marks a group that is stored on its own and can be removed, and
        // the callback does the removing. Groups that come from scored rounds have no photo id
        // here.
        if (_session.photoId && _onDelete) {
            auto *remove = textButton(QStringLiteral("Delete"), true);
            remove->setObjectName(QStringLiteral("delete-group"));
            DestructiveControls::mark(remove);
            remove->setIcon(stockIcon(QStringLiteral("delete"), &ColorScheme::error));
            connect(remove, &QPushButton::clicked, this, [this] { _onDelete(); });
            row->addWidget(remove);
        }
        column->addLayout(row);
        // The constructor installed a QVBoxLayout on this tile, which is why the cast of layout()
        // can be used without a check.
        qobject_cast<QVBoxLayout *>(layout())->addWidget(_body);
    }

    GroupSession _session;
    std::function<void()> _onDelete;
    ExpandTile *_tile;
    // Null until the tile is first opened; showBody() uses this to tell whether the body still has
    // to be built.
    QWidget *_body = nullptr;
};

} // namespace

// A page opened for a round starts limited to that round, while one opened without a round starts
// on everything. The round id itself is not changed afterwards, so the filter can be switched off
// and on again.
GroupAnalysisScreen::GroupAnalysisScreen(ServiceRegistry &services, std::optional<qint64> profileId,
                                         std::optional<qint64> roundId, QWidget *parent)
    : ToolPage(barOptions(QStringLiteral("Group analysis"), QStringLiteral("scatter_plot"), BarHelp::none), parent), _services(services), _profileId(profileId), _roundId(roundId),
      _thisRoundOnly(roundId.has_value())
{
    setObjectName(QStringLiteral("GroupAnalysisScreen"));
    watch(services.get<ShootRepository>());
    watch(services.get<ArcherRepository>());
    watch(services.get<PhotoGroupRepository>());
    watch(services.get<CourseRepository>());
    // The first build has to start from this constructor body: during the base constructor a
    // virtual call would not reach this class's buildBody(), and the members it reads would not be
    // set yet.
    rebuild();
}

void GroupAnalysisScreen::setProfileId(qint64 id)
{
    _profileId = id;
    rebuild();
}

void GroupAnalysisScreen::setThisRoundOnly(bool on)
{
    _thisRoundOnly = on;
    rebuild();
}

void GroupAnalysisScreen::setWindow(Window window)
{
    _window = window;
    rebuild();
}

// Runs in a fixed order: settle the archer, gather the sessions, add the pickers and buttons, then
// the results. The pickers come before the empty check so that another archer can be chosen, or a
// first group added, when there is nothing to show.
void GroupAnalysisScreen::buildBody(QVBoxLayout *column)
{
    auto &archers = _services.get<ArcherRepository>();
    // With no archer given, the active one is adopted and kept in _profileId. Later rebuilds
    // therefore stay on that archer even if the active archer changes. With no active archer
    // either, the id stays empty and no photo groups are loaded.
    if (!_profileId)
        if (const std::optional<ArcherProfile> active = archers.active())
            _profileId = active->id;
    const ColorScheme &scheme = schemeOf(this);

    const CourseRepository &courses = _services.get<CourseRepository>();
    const QList<PhotoGroupSession> photos =
        _profileId ? _services.get<PhotoGroupRepository>().forArcher(*_profileId) : QList<PhotoGroupSession>{};
    // Finds the distance set on a course for one target, with the target used as a zero-based
    // index: on a course of 20 targets, 0 to 19 can give a distance and 20 gives none. No course
    // id, an unknown course or an index out of range also gives none.
    const YardsLookup yards = [&courses](std::optional<qint64> courseId, int target) -> std::optional<double> {
        if (!courseId)
            return std::nullopt;
        const std::optional<Course> course = courses.byId(courseId);
        if (!course || target < 0 || target >= course->targets.size())
            return std::nullopt;
        return course->targets[target].yards;
    };
    _sessions = gatherSessions(
        GatherInput{_services.get<ShootRepository>().rounds(), yards, _profileId, _thisRoundOnly, _roundId, photos});

    column->addWidget(new TutorialCard(QStringLiteral("Group analysis")));

    auto *pickRow = new QHBoxLayout;
    std::vector<qint64> ids;
    // The picker's values are ids, so an archer without one cannot be offered.
    for (const ArcherProfile &archer : archers.archers())
        if (archer.id)
            ids.push_back(*archer.id);
    OptionPickerFieldBase::Options pickerOptions;
    pickerOptions.label = QStringLiteral("Archer");
    pickerOptions.placeholder = QStringLiteral("Select archer");
    OptionPickerField<qint64>::Items items;
    items.options = ids;
    items.labelOf = [&archers](const qint64 &id) {
        for (const ArcherProfile &a : archers.archers())
            if (a.id == id)
                return a.name;
        return QString();
    };
    items.value = _profileId;
    // A cleared selection is ignored and the current archer stays. A real choice waits for the
    // next turn of the event loop, so the page is not rebuilt while the picker is still inside its
    // own callback. Using the page as the timer's context drops the call if the page is gone by
    // then.
    items.onChanged = [this](const std::optional<qint64> &id) {
        if (id)
            QTimer::singleShot(0, this, [this, chosen = *id] { setProfileId(chosen); });
    };
    auto *picker = new OptionPickerField<qint64>(pickerOptions, std::move(items));
    picker->setObjectName(QStringLiteral("archer-picker"));
    pickRow->addWidget(picker, 1);
    // Shown whenever the page was opened for a round, even with the filter off, as it is the way
    // back to that round.
    if (_roundId) {
        auto *thisRound = chip(QStringLiteral("This round"), _thisRoundOnly);
        thisRound->setObjectName(QStringLiteral("this-round"));
        // Deferred for the same reason as the archer choice. The flag is negated when the timer
        // fires, not when the click comes, so two quick clicks switch it twice and end where they
        // began.
        connect(thisRound, &QPushButton::clicked, this,
                [this] { QTimer::singleShot(0, this, [this] { setThisRoundOnly(!_thisRoundOnly); }); });
        pickRow->addWidget(thisRound, 0, Qt::AlignBottom);
    }
    column->addLayout(pickRow);

    auto *addRow = new QHBoxLayout;
    auto *photo = outlined(QStringLiteral("Add photo"), QStringLiteral("camera_alt"));
    photo->setObjectName(QStringLiteral("add-photo"));
    connect(photo, &QPushButton::clicked, this, &GroupAnalysisScreen::addPhoto);
    auto *tap = outlined(QStringLiteral("Tap arrow locations"), QStringLiteral("touch_app"));
    tap->setObjectName(QStringLiteral("tap-arrows"));
    connect(tap, &QPushButton::clicked, this, &GroupAnalysisScreen::tapArrowLocations);
    addRow->addWidget(photo, 1);
    addRow->addWidget(tap, 1);
    column->addLayout(addRow);

    // Clears what the previous build left before the early return below. Otherwise an archer
    // without groups would keep the old suggestion for logMarkHere(), and addHistoryTiles() would
    // count on from the old number of tiles.
    _suggestion.reset();
    _history = nullptr;
    _historyShown = 0;
    if (_sessions.isEmpty()) {
        _shown = {};
        EmptyStateOptions empty;
        empty.icon = stockIcon(QStringLiteral("scatter_plot"));
        empty.title = QStringLiteral("No marked arrows yet");
        empty.message = QStringLiteral(
            "Tap where each arrow landed on the scorecard, add a photo of a target you shot, or tap the arrow locations "
            "onto a drawn target above. Every group you mark is placed on one standard target face, so your groups can "
            "be compared and trended over time.");
        column->addWidget(new EmptyState(empty));
        return;
    }

    // From here on there is at least one session, which is what lets the latest group be
    // dereferenced without a check. The reference w points into the member, so _shown must not be
    // reassigned further down.
    _shown = windowOf(_sessions, _window);
    const GroupWindow &w = _shown;
    const GroupSession &latest = *w.latest();

    auto *chips = new QHBoxLayout;
    const std::pair<Window, QString> windows[] = {{Window::last5, QStringLiteral("Last 5 groups")},
                                                  {Window::last10, QStringLiteral("Last 10 groups")},
                                                  {Window::all, QStringLiteral("All groups")}};
    for (const auto &[value, label] : windows) {
        auto *button = chip(label, _window == value);
        button->setObjectName(QStringLiteral("window-") + label);
        connect(button, &QPushButton::clicked, this,
                [this, value] { QTimer::singleShot(0, this, [this, value] { setWindow(value); }); });
        chips->addWidget(button);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    // The text counts the groups really in the window, not the number in the chip's name: "Last 5
    // groups" with three groups in it reads "3 most recent groups".
    const qsizetype n = w.groups.size();
    const QString count = _window == Window::all ? QStringLiteral("All %1 groups").arg(n)
                                                 : QStringLiteral("%1 most recent groups").arg(n);
    auto *summary = smallMuted(count + QStringLiteral(" · %1 arrows · every arrow is placed on one standard face (40 cm "
                                                      "at 20 yd), allowing for the size of what you shot at and how far "
                                                      "away it was")
                                           .arg(w.pooled.count));
    summary->setObjectName(QStringLiteral("window-summary"));
    column->addWidget(summary);

    column->addWidget(new SectionHeader(QStringLiteral("Your grouping")));
    QFrame *grouping = card();
    auto *figures = new QHBoxLayout;
    const QColor primary = color(scheme.primary);
    figures->addWidget(bigFigure(QStringLiteral("Typical group size"), percentText(w.typical) + QLatin1Char('%'),
                                 QStringLiteral("smaller is tighter"), primary));
    // The latest group gets its own figure only from four arrows up; with fewer, only the typical
    // size is shown.
    if (latest.stats.count >= 4)
        figures->addWidget(bigFigure(QStringLiteral("Latest group"), percentText(latest.stats.rmsRadius) + QLatin1Char('%'),
                                     toolfmt::monthDay(latest.date), primary));
    figures->addStretch(1);
    cardLayout(grouping)->addLayout(figures);
    auto *reading = bodyText(readingText(w));
    reading->setObjectName(QStringLiteral("reading"));
    cardLayout(grouping)->addWidget(reading);
    column->addWidget(grouping);

    // The window runs newest first, but StandardFaceView expects the latest group last, so the
    // list is turned round. With three groups the order becomes index 2, index 1, latest; with one
    // group the loop adds nothing and only the latest remains.
    QList<QList<QPointF>> faceGroups;
    for (qsizetype i = n - 1; i >= 1; --i)
        faceGroups.append(w.groups[i].standardPoints);
    faceGroups.append(latest.standardPoints);
    QFrame *faceCard = card();
    cardLayout(faceCard)->addWidget(new StandardFaceView(faceGroups, w.pooled, w.typical, 260));
    cardLayout(faceCard)->addWidget(smallMuted(QStringLiteral(
        "Faint dots are earlier groups, bold dots are your latest. The + is where all of them centre; the dashed circle "
        "is your typical group size around it. Every arrow is shown where it would have landed on a 40 cm target 20 "
        "yards away, so groups shot at different targets and distances can be compared fairly. For 3D, how far away it "
        "was comes from the distance you entered or the yardage set on your course for that target. If there is "
        "neither, 20 yards is assumed.")));
    column->addWidget(faceCard);

    // Two qualifying groups are enough for the chart to appear, while its dashed direction line
    // needs three points, so the chart can show without that line.
    if (w.qualifying >= 2) {
        column->addWidget(new SectionHeader(QStringLiteral("Is it getting tighter?")));
        QFrame *trendCard = card();
        cardLayout(trendCard)->addWidget(new TrendChartView(w.trendPoints()));
        column->addWidget(trendCard);
    }

    // Advice is given only when the latest group has at least six arrows. It rests on that group
    // alone and on its native stats, since a sight change applies to the face and distance really
    // shot, not to the standard face.
    if (latest.nativeStats.count >= 6) {
        std::optional<ArcherProfile> archer;
        for (const ArcherProfile &a : archers.archers())
            if (a.id && a.id == _profileId)
                archer = a;
        // If the chosen profile is not in the list, the active archer's bow is used instead.
        // Without any archer the bow stays empty, and sightMove() is then called with no bow and
        // no marks.
        if (!archer)
            archer = archers.active();
        const std::optional<BowProfile> bow =
            archer ? _services.get<ProfileRepository>().bowById(archer->activeBowId) : std::nullopt;
        const QList<SightMarkEntry> marks =
            bow && bow->id ? _services.get<SightMarkRepository>().forBow(*bow->id) : QList<SightMarkEntry>{};
        _suggestion = sightMove(latest.nativeStats, latest.format, latest.nativeStats.count, bow, marks);
        auto *advice = new QFrame;
        advice->setObjectName(QStringLiteral("sight-suggestion"));
        advice->setAutoFillBackground(true);
        QPalette palette = advice->palette();
        palette.setColor(QPalette::Window, color(scheme.secondaryContainer));
        palette.setColor(QPalette::WindowText, color(scheme.onSecondaryContainer));
        advice->setPalette(palette);
        auto *adviceColumn = new QVBoxLayout(advice);
        adviceColumn->setContentsMargins(14, 12, 14, 8);
        auto *text = bodyText(_suggestion->advice);
        text->setObjectName(QStringLiteral("advice"));
        adviceColumn->addWidget(text);
        // A sight mark belongs to a bow, so the button is offered only when the suggestion carries
        // one.
        if (_suggestion->bow) {
            auto *log = textButton(QStringLiteral("+  Log a mark here"));
            log->setObjectName(QStringLiteral("log-mark-here"));
            connect(log, &QPushButton::clicked, this, &GroupAnalysisScreen::logMarkHere);
            adviceColumn->addWidget(log, 0, Qt::AlignLeft);
        }
        column->addWidget(advice);
    }

    column->addWidget(new SectionHeader(QStringLiteral("History")));
    auto *history = new QWidget;
    history->setObjectName(QStringLiteral("history"));
    _history = new QVBoxLayout(history);
    _history->setContentsMargins(0, 0, 0, 0);
    _history->setSpacing(8);
    column->addWidget(history);
    // History covers every gathered session, not just the chosen window, and starts with one
    // batch. _history must point at the new layout before this call, or no tiles are added.
    addHistoryTiles(historyBatch);
}

void GroupAnalysisScreen::bodyShown(QScrollArea *area)
{
    // The history grows as the page scrolls near its end, and while the page ends in view.
    QScrollBar *bar = area->verticalScrollBar();
    // Near the end means within 400 pixels of it: with a maximum of 2000, growth starts at 1600. A
    // page too short to scroll has value and maximum 0, so it counts as near the end too.
    const auto growNearEnd = [this, bar] {
        if (bar->value() >= bar->maximum() - 400)
            addHistoryTiles(historyBatch);
    };
    connect(bar, &QScrollBar::valueChanged, this, growNearEnd);
    // New tiles lengthen the page and so change the range, which runs the check again. This goes
    // on until more than 400 pixels lie below the view or the tiles run out, and it fills a tall
    // window without any scrolling.
    connect(bar, &QScrollBar::rangeChanged, this, growNearEnd);
}

// Adds the next batch below the tiles already there. With 20 sessions and batches of 8 the shown
// count goes 8, 16, 20; a further call has an empty range and adds nothing, so it may be called
// freely.
void GroupAnalysisScreen::addHistoryTiles(int count)
{
    // Null when the page shows its empty state, and also once the old layout has been destroyed,
    // since the QPointer clears itself.
    if (!_history)
        return;
    const int end = std::min(int(_sessions.size()), _historyShown + count);
    for (int i = _historyShown; i < end; ++i) {
        // Taken as a copy because the delete callback keeps it, and a rebuild replaces _sessions.
        // A reference into the list could dangle by the time the button is pressed.
        const GroupSession session = _sessions[i];
        std::function<void()> onDelete;
        if (session.photoId)
            onDelete = [this, session] { deleteGroup(session); };
        _history->addWidget(new HistoryTile(session, std::move(onDelete)));
    }
    _historyShown = end;
}

// Uses the navigation stack around this page when there is one, and otherwise opens the plotter as
// a detail page.
void GroupAnalysisScreen::openPlotter(QWidget *page)
{
    if (NavigationStack *stack = NavigationStack::of(this))
        stack->push(page);
    else
        openDetail(this, page);
}

void GroupAnalysisScreen::addPhoto()
{
    // The plotter can hand over its result after this page has been destroyed. The guarded pointer
    // turns null in that case and the result is dropped, where a plain this would dangle.
    QPointer<GroupAnalysisScreen> self(this);
    openPlotter(new GroupPhotoCaptureScreen(std::nullopt, std::nullopt, ArrowFinders::fromRegistry(_services),
                                            [self](const PhotoGroupResult &result) {
                                                if (self)
                                                    self->storeGroup(result);
                                            }));
}

void GroupAnalysisScreen::tapArrowLocations()
{
    QPointer<GroupAnalysisScreen> self(this);
    openPlotter(new TapPlotScreen(std::nullopt, std::nullopt, [self](const PhotoGroupResult &result) {
        if (self)
            self->storeGroup(result);
    }));
}

// Turns a plotting result into a photo group for the current archer, dated now. A result without
// hits, or a page without an archer, stores nothing. No rebuild is called here: the page watches
// the repository it writes to.
void GroupAnalysisScreen::storeGroup(const PhotoGroupResult &result)
{
    if (result.hits.isEmpty() || !_profileId)
        return;
    PhotoGroupSession group;
    group.archerId = *_profileId;
    group.formatId = result.formatId;
    group.hits = result.hits;
    group.recordedAt = QDateTime::currentDateTime();
    group.notes = QString();
    // The distance is kept only for formats that are not shot in ends; for the others the field is
    // left as it was constructed.
    if (!RoundFormat::byId(result.formatId).isEnds())
        group.distanceYd = result.distanceYd;
    try {
        _services.get<PhotoGroupRepository>().add(group);
    } catch (const std::exception &) {
        // The list shows what the store holds.
    }
}

// Returns the confirmation dialog, or null for a group that has no photo id. Nothing is removed
// until the dialog is answered with yes.
QDialog *GroupAnalysisScreen::deleteGroup(const GroupSession &session)
{
    if (!session.photoId)
        return nullptr;
    // The id is copied out because the answer comes later, when the session passed by reference
    // may no longer exist.
    const qint64 id = *session.photoId;
    return confirmDelete(this, QStringLiteral("Delete this group?"),
                         QStringLiteral("The %1 arrows from %2 will be removed from your grouping.")
                             .arg(session.nativePoints.size())
                             .arg(toolfmt::date(session.date)),
                         [this, id](bool yes) {
                             if (!yes)
                                 return;
                             try {
                                 _services.get<PhotoGroupRepository>().remove(id);
                             } catch (const std::exception &) {
                             }
                         });
}

// Can be called without the button, so it checks again for a suggestion and a bow. The bow must
// also have an id, and the suggestion's distance is passed on to the sheet.
void GroupAnalysisScreen::logMarkHere()
{
    if (!_suggestion || !_suggestion->bow || !_suggestion->bow->id)
        return;
    showLogSightMarkSheet(this, _services, *_suggestion->bow, _suggestion->distanceYd);
}
