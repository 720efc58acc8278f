/*
 * Runs the Score section: the list of rounds and courses, the default detail page, and the screen
 * that joins the two. A change in a repository or in the selection leads to ScoreList::rebuild,
 * which lets items() put the views together in screen order, hands them to the body and then
 * sweeps the kept parts. Views are kept under a key text and can outlive the build that made them,
 * so their handlers hold ids or copies and look up the current data when used. Deleting asks first
 * and then goes through the round repository, with an undo message; starting a round stores it,
 * opens its scorecard and asks for the weather.
 */
#include "features/scoring/ui/round_list/score_screen.h"

#include "data/course_repository.h"
#include "data/shoot_repository.h"
#include "features/scoring/rounds/round_rules.h"
#include "features/scoring/rounds/round_weather.h"
#include "features/scoring/scoring_system.h"
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/cards/scorecard_screen.h"
#include "features/scoring/ui/round_list/new_round_sheet.h"
#include "features/scoring/ui/round_list/round_rows.h"
#include "features/scoring/ui/score_dialogs.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "theme/ui/theme_follower.h"
#include "widgets/brand_app_bar.h"
#include "widgets/adaptive_sections.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"
#include "widgets/message_bar.h"
#include "widgets/page_builders.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace RoundRules;

// The screen receives the round's id, not the round itself. It is returned without a parent:
// ScoreInitial::rebuild sets one, and the other callers here hand the widget to openDetail.
QWidget *makeScorecard(ServiceRegistry &registry, const ShootRound &round)
{
    if (isEndsRound(round))
        return new EndScorecardScreen(registry, round.id);
    return new ScorecardScreen(registry, round.id);
}

namespace {

QString plural(int n)
{
    return counted(n, QStringLiteral("round"));
}

// The text doubles as the object name, so rewording a button also changes the name it can be found
// by.
QPushButton *textButton(const QString &text, QWidget *parent, bool error = false)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setObjectName(text);
    if (error)
        followSchemeColor(button, QPalette::ButtonText, &ColorScheme::error);
    return button;
}

} // namespace

ScoreList::ScoreList(ServiceRegistry &registry, QWidget *parent)
    : QWidget(parent),
      _registry(registry),
      _rounds(registry.get<ShootRepository>()),
      _courses(registry.get<CourseRepository>())
{
    setObjectName(QStringLiteral("ScoreList"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Score");
    bar.icon = QStringLiteral("center_focus_strong");
    auto *appBar = new BrandAppBar(bar, this);
    appBar->setObjectName(QStringLiteral("scoreTitle"));
    _column->addWidget(appBar);
    // The button is a child of the list but not part of its layout; resizeEvent places it. The
    // bottom margin set below leaves room for it with 16 pixels above and beneath: a size hint 48
    // high reserves 48 + 2 * 16 = 80.
    _newRound = new QPushButton(QStringLiteral("+ New round"), this);
    _newRound->setObjectName(QStringLiteral("newRound"));
    _newRound->setMinimumHeight(48);
    // The list stops above the floating button's strip, so that the button covers no
    // row or control wherever the list is scrolled, at any window size.
    _column->setContentsMargins(0, 0, 0, _newRound->sizeHint().height() + 2 * 16);
    connect(_newRound, &QPushButton::clicked, this, [this] { newRound(); });
    connect(&_rounds, &ShootRepository::changed, this, &ScoreList::rebuild);
    connect(&_courses, &CourseRepository::changed, this, &ScoreList::rebuild);
    // Comes last, because rebuild adds the body to _column and raises _newRound, so both must
    // exist by then.
    rebuild();
}

// Keeps the floating button 16 pixels from the right and bottom edges. In a list 400 wide, a
// button 120 wide lands at x = 400 - 120 - 16 = 264.
void ScoreList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _newRound->adjustSize();
    _newRound->move(width() - _newRound->width() - 16, height() - _newRound->height() - 16);
    _newRound->raise();
}

void ScoreList::toggle(qint64 roundId)
{
    // removeOne tells whether the id was there, so one call both tests and removes it. An id is
    // added just when it was missing, which keeps the selection free of duplicates.
    if (!_selected.removeOne(roundId))
        _selected << roundId;
    rebuild();
}

// Leaving the mode drops the selection, so the next one starts empty. Entering it leaves _selected
// as it is.
void ScoreList::setSelecting(bool on)
{
    _selecting = on;
    if (!on)
        _selected.clear();
    rebuild();
}

// The history buttons call this when clicked, not when built: their parts may be kept while rounds
// come and go, and a stored list would go stale.
QList<ShootRound> ScoreList::finishedRounds() const
{
    QList<ShootRound> finished;
    for (const ShootRound &round : _rounds.rounds())
        if (round.finishedAt)
            finished << round;
    return finished;
}

// A course's card: made once for the course and brought up to date in place, so that
// it keeps the keys across a change; what a click does is read when it comes.
QWidget *ScoreList::courseCard(const Course &course)
{
    // Empty fields are left out together with their separator: a course with no club, a location
    // "Hill" and 24 targets gives "Hill · 24 targets · " and the scoring system's name.
    QStringList parts;
    if (!course.club.isEmpty())
        parts << course.club;
    if (!course.location.isEmpty())
        parts << course.location;
    parts << QStringLiteral("%1 targets · %2")
                 .arg(course.targets.size())
                 .arg(ScoringSystem::byId(course.scoringSystem).name());
    const QString subtitle = parts.join(QStringLiteral(" · "));
    // A course with id 7 gets the key "course\n7", which holds neither name nor subtitle, so an
    // edit finds the same card again and the second function below updates its texts. Without an
    // id the name has to serve as the key.
    const std::optional<qint64> id = course.id;
    const QString key = id ? QStringLiteral("course\n") + QString::number(*id) : QStringLiteral("course\nnew\n") + course.name;
    return _parts.take(
        key,
        [&] {
            auto *shoot = new QPushButton(QStringLiteral("Shoot"));
            shoot->setObjectName(QStringLiteral("shoot"));
            auto *card = new ListCard(course.name, subtitle, QString(), shoot);
            card->setObjectName(QStringLiteral("course"));
            // The handlers outlive the course reference, so they need a copy for a course without
            // an id. With an id they ask the repository at the click; if the course is gone by
            // then, nothing happens.
            const Course made = course;
            const auto current = [this, id, made] { return id ? _courses.byId(id) : std::optional(made); };
            connect(shoot, &QPushButton::clicked, this, [this, current] {
                if (const std::optional<Course> now = current())
                    newRound(*now);
            });
            connect(card, &ListCard::tapped, this, [this, current] {
                if (const std::optional<Course> now = current())
                    openDetail(this, PageBuilders::of(_registry).makeCourseEditor(*now));
            });
            return card;
        },
        [&](QWidget *kept) { static_cast<ListCard *>(kept)->setTexts(course.name, subtitle); });
}

// Returns the views in screen order: rounds in progress, match play, courses, history. Every view
// goes through _parts, so what a part shows must be in its key, or a kept part would go on showing
// old content.
QList<QWidget *> ScoreList::items()
{
    QList<QWidget *> views;
    // A part under a text that names everything it shows and does: made anew when that
    // changes, else the last build's part as it is.
    const auto part = [this, &views](const QString &shows, const std::function<QWidget *()> &make) {
        views << _parts.take(shows, make);
    };
    const auto note = [&part](const QString &text) {
        part(QStringLiteral("note\n") + text, [text] { return new SectionNote(text); });
    };
    // One pass splits the rounds by whether they have a finish time; both lists keep the
    // repository's order.
    const QList<ShootRound> &rounds = _rounds.rounds();
    QList<ShootRound> running, finished;
    for (const ShootRound &round : rounds)
        (round.finishedAt ? finished : running) << round;

    part(QStringLiteral("header\nIn progress"), [] { return new SectionHeader(QStringLiteral("In progress")); });
    for (const ShootRound &round : std::as_const(running)) {
        const std::optional<Course> course = _courses.byId(round.courseId);
        QStringList names;
        for (const RoundArcher &archer : round.archers)
            names << archer.name;
        // Holds all the texts RoundCard shows, so scoring that alters the done line leads to a new
        // card. Fields are split by line feeds and archers by tabs, which keeps the name list
        // apart from the fields around it.
        const QString shows = QStringList{QStringLiteral("running"), QString::number(round.id), round.name,
                                          RoundRules::kindName(round), course ? course->name : QString(),
                                          names.join(QLatin1Char('\t')), RoundRules::doneLine(round)}
                                  .join(QLatin1Char('\n'));
        // The maker borrows the loop's variables by reference and is good for this pass alone. The
        // handlers inside it live as long as the card, so they copy the id and fetch the round
        // anew; a round deleted meanwhile is skipped.
        part(shows, [&] {
            const qint64 id = round.id;
            auto *card = new RoundCard(round, course, [this, id] {
                if (const std::optional<ShootRound> now = _rounds.byId(id))
                    deleteRound(*now);
            });
            connect(card, &RoundCard::opened, this, [this, id] {
                if (const std::optional<ShootRound> now = _rounds.byId(id))
                    openDetail(this, makeScorecard(_registry, *now));
            });
            return card;
        });
    }
    if (running.isEmpty())
        note(QStringLiteral("No round in progress -- start one, add everyone in your group, and "
                            "score each target as you walk the course."));
    // The key is constant because nothing on this card depends on data, so later builds can reuse
    // it as it is.
    part(QStringLiteral("matchPlay"), [this] {
        auto *match = new ListCard(QStringLiteral("Match play"),
                                   QStringLiteral("Head to head: sets for recurve, a running total for compound, with a "
                                                  "shoot-off"),
                                   QStringLiteral("›"));
        match->setObjectName(QStringLiteral("matchPlay"));
        connect(match, &ListCard::tapped, this, [this] { openDetail(this, PageBuilders::of(_registry).makeMatchPlay()); });
        return match;
    });

    part(QStringLiteral("header\nCourses"), [this] {
        auto *courseTools = new QWidget;
        auto *courseRow = new QHBoxLayout(courseTools);
        courseRow->setContentsMargins(0, 0, 0, 0);
        auto *directory = new QToolButton(courseTools);
        directory->setIcon(stockIcon(QStringLiteral("storefront")));
        directory->setIconSize(QSize(22, 22));
        directory->setToolTip(QStringLiteral("Club directory"));
        directory->setAccessibleName(QStringLiteral("Club directory"));
        directory->setAutoRaise(true);
        connect(directory, &QToolButton::clicked, this,
                [this] { openDetail(this, PageBuilders::of(_registry).makeClubDirectory()); });
        courseRow->addWidget(directory);
        QPushButton *newCourse = textButton(QStringLiteral("New course"), courseTools);
        newCourse->setIcon(stockIcon(QStringLiteral("add")));
        connect(newCourse, &QPushButton::clicked, this,
                [this] { openDetail(this, PageBuilders::of(_registry).makeCourseEditor(std::nullopt)); });
        courseRow->addWidget(newCourse);
        return new SectionHeader(QStringLiteral("Courses"), courseTools);
    });
    for (const Course &course : _courses.courses())
        views << courseCard(course);
    if (_courses.courses().isEmpty())
        note(QStringLiteral("Save the courses you shoot regularly -- each station with its target "
                            "-- and start a round on one in a tap."));

    // True also for an empty list, but tools then stays empty and the value is not used.
    const bool all = std::all_of(finished.begin(), finished.end(),
                                 [this](const ShootRound &r) { return _selected.contains(r.id); });
    // Names the buttons the history header needs and goes into its key, so the header is remade
    // when they change. With three finished rounds and two of them selected it is "all"; selecting
    // the third turns it into "none".
    const QString tools = finished.isEmpty() ? QString()
                          : _selecting       ? (all ? QStringLiteral("none") : QStringLiteral("all"))
                                             : QStringLiteral("select");
    part(QStringLiteral("header\nHistory\n") + tools, [this, tools] {
        QWidget *historyTools = nullptr;
        if (!tools.isEmpty()) {
            historyTools = new QWidget;
            auto *row = new QHBoxLayout(historyTools);
            row->setContentsMargins(0, 0, 0, 0);
            if (_selecting) {
                const bool none = tools == QLatin1String("none");
                QPushButton *pick = textButton(none ? QStringLiteral("None") : QStringLiteral("Select all"), historyTools);
                connect(pick, &QPushButton::clicked, this, [this, none] {
                    if (none) {
                        _selected.clear();
                    } else {
                        // Adds just the missing ids: with 3 selected and 3, 5 and 8 finished, the
                        // selection becomes 3, 5, 8. A second 3 would spoil the count and survive
                        // one toggle.
                        for (const ShootRound &r : finishedRounds())
                            if (!_selected.contains(r.id))
                                _selected << r.id;
                    }
                    rebuild();
                });
                row->addWidget(pick);
            } else {
                QPushButton *select = textButton(QStringLiteral("Select"), historyTools);
                connect(select, &QPushButton::clicked, this, [this] { setSelecting(true); });
                row->addWidget(select);
                QPushButton *clear = textButton(QStringLiteral("Clear all"), historyTools, true);
                // The header's key does not hold the number of rounds, so the count for the
                // question is taken at the click.
                connect(clear, &QPushButton::clicked, this, [this] { confirmDeleteAll(int(finishedRounds().size())); });
                row->addWidget(clear);
            }
        }
        return new SectionHeader(QStringLiteral("History"), historyTools);
    });
    if (!_selecting && !finished.isEmpty()) {
        // Built once under a fixed key. Export therefore collects the finished rounds when a menu
        // entry is chosen.
        part(QStringLiteral("historyActions"), [this] {
            auto *actions = new QWidget;
            auto *row = new QHBoxLayout(actions);
            row->setContentsMargins(0, 0, 0, 0);
            auto *standings =
                new QPushButton(stockIcon(QStringLiteral("leaderboard")), QStringLiteral("Standings"), actions);
            standings->setObjectName(QStringLiteral("standings"));
            setButtonVariant(standings, "outlined");
            connect(standings, &QPushButton::clicked, this,
                    [this] { openDetail(this, PageBuilders::of(_registry).makeStandings()); });
            row->addWidget(standings);
            auto *exportButton = new QPushButton(stockIcon(QStringLiteral("share")), QStringLiteral("Export"), actions);
            exportButton->setObjectName(QStringLiteral("export"));
            exportButton->setToolTip(QStringLiteral("Export results"));
            setButtonVariant(exportButton, "outlined");
            auto *menu = new QMenu(exportButton);
            const std::pair<const char *, ResultsFile> files[] = {
                {"Totals (spreadsheet, CSV)", ResultsFile::summaryCsv},
                {"Every arrow (spreadsheet, CSV)", ResultsFile::arrowsCsv},
                {"Everything (JSON backup)", ResultsFile::json}};
            // The loop variable is copied into the handler under its own name, since the handler
            // runs long after the loop and its array are gone.
            for (const auto &[text, file] : files)
                menu->addAction(QString::fromUtf8(text), this, [this, file = file] {
                    PageBuilders::of(_registry).runShareResults(this, finishedRounds(), file);
                });
            exportButton->setMenu(menu);
            row->addWidget(exportButton);
            row->addStretch();
            return actions;
        });
    }
    if (_selecting) {
        // The label and the state of Delete depend on the number selected alone, so the count is
        // enough for a key. Which rounds are meant is read from _selected when Delete is clicked.
        part(QStringLiteral("selectionBar\n") + QString::number(_selected.size()), [this] {
            auto *bar = new QWidget;
            bar->setObjectName(QStringLiteral("selectionBar"));
            auto *row = new QHBoxLayout(bar);
            row->setContentsMargins(0, 0, 0, 0);
            auto *text = new QLabel(_selected.isEmpty() ? QStringLiteral("Tap the rounds you want to delete")
                                                        : QStringLiteral("%1 selected").arg(_selected.size()),
                                    bar);
            text->setObjectName(QStringLiteral("selectionText"));
            row->addWidget(text, 1);
            QPushButton *cancel = textButton(QStringLiteral("Cancel"), bar);
            connect(cancel, &QPushButton::clicked, this, [this] { setSelecting(false); });
            row->addWidget(cancel);
            auto *remove = new QPushButton(QStringLiteral("Delete"), bar);
            remove->setObjectName(QStringLiteral("Delete"));
            DestructiveControls::mark(remove);
            remove->setEnabled(!_selected.isEmpty());
            useErrorContainer(remove);
            connect(remove, &QPushButton::clicked, this, [this] { batchDeleteRounds(); });
            row->addWidget(remove);
            return bar;
        });
    }
    for (const ShootRound &round : std::as_const(finished)) {
        const bool selected = _selected.contains(round.id);
        // The last field is "selected", "selecting" or empty, as HistoryRow fixes its mode and
        // tick when made. Ticking one round changes the key of that row and leaves the other rows'
        // keys alone; entering the mode changes them all.
        const QString shows = QStringList{QStringLiteral("finished"), QString::number(round.id), round.name,
                                          RoundRules::historyLine(round),
                                          _selecting ? (selected ? QStringLiteral("selected") : QStringLiteral("selecting"))
                                                     : QString()}
                                  .join(QLatin1Char('\n'));
        part(shows, [&] {
            auto *row = new HistoryRow(round, _selecting, selected);
            const qint64 id = round.id;
            connect(row, &HistoryRow::tapped, this, [this, id] {
                if (_selecting)
                    toggle(id);
                else
                    openDetail(this, PageBuilders::of(_registry).makeShootRecap(id));
            });
            // Sets the flag directly, because toggle rebuilds anyway; setSelecting would add a
            // second rebuild. A long press while already selecting acts as a plain toggle.
            connect(row, &HistoryRow::longPressed, this, [this, id] {
                _selecting = true;
                toggle(id);
            });
            connect(row, &HistoryRow::deleteAsked, this, [this, id] {
                if (const std::optional<ShootRound> now = _rounds.byId(id))
                    deleteRound(*now);
            });
            connect(row, &HistoryRow::swiped, this, [this, id] { swipeDelete(id); });
            return row;
        });
    }
    if (finished.isEmpty())
        note(QStringLiteral("Finished rounds land here. Swipe one left, or use its trash icon, to "
                            "delete it (you can undo for a few seconds)."));
    return views;
}

void ScoreList::rebuild()
{
    // The parts that show what they showed stay where they are, with the keys when
    // they hold them; the parts made anew replace those of the last build.
    const QList<QWidget *> views = items();
    std::vector<QWidget *> children(views.begin(), views.end());
    // The body is made on the first build and afterwards just given new children. _body is a
    // QPointer, so it reads null if the widget is ever destroyed, and a new one is made.
    if (_body) {
        _body->setChildren(std::move(children));
    } else {
        AdaptiveSectionsOptions options;
        options.breakpoint = 900;
        auto *sections = new AdaptiveSections(std::move(children), options, this);
        sections->setObjectName(QStringLiteral("scoreSections"));
        _body = sections;
        _column->addWidget(sections, 1);
        // Qt leaves a child hidden when it is added to a parent already on screen, so it is shown
        // explicitly.
        sections->show();
    }
    // Has to follow items(), which takes the parts this build uses, and the handover of those
    // views to the body.
    _parts.sweep();
    // A body made after the button would lie on top of it, as later siblings are stacked higher.
    _newRound->raise();
}

// The answer comes through a callback, when the round reference may no longer be valid, so the id
// and the quoted name are copied beforehand. onRefused may be empty and is checked before the
// call.
void ScoreList::deleteRound(const ShootRound &round, std::function<void()> onRefused)
{
    confirmDeleteRound(this, round, [this, id = round.id, label = quotedName(round),
                                     onRefused = std::move(onRefused)](bool confirmed) {
        if (confirmed)
            deleteRoundsWithUndo(this, _rounds, {id}, label);
        else if (onRefused)
            onRefused();
    });
}

void ScoreList::swipeDelete(qint64 roundId)
{
    // Does nothing if the round is already gone or if selecting began in the meantime.
    const auto round = _rounds.byId(roundId);
    if (!round || _selecting)
        return;
    // A refused swipe puts the row back: made anew, where the swipe had moved it.
    deleteRound(*round, [this] {
        // The refused row still has the same key, so a plain rebuild would reuse it in its swiped
        // position. Forgetting the parts makes rebuild create new ones, for the whole list.
        _parts.forget();
        rebuild();
    });
}

// Count and ids are copied when the question is asked, so a yes deletes exactly the rounds it
// named, even if the selection changes while it is open.
void ScoreList::batchDeleteRounds()
{
    const int n = int(_selected.size());
    confirmDelete(this, QStringLiteral("Delete %1?").arg(plural(n)),
                  QStringLiteral("They are removed from your history. You can undo it right after."),
                  [this, n, ids = _selected](bool confirmed) {
                      if (!confirmed)
                          return;
                      // Selecting ends before the deletion, so a rebuild set off by the repository
                      // already finds the normal mode and no ids of deleted rounds.
                      _selected.clear();
                      _selecting = false;
                      rebuild();
                      deleteRoundsWithUndo(this, _rounds, ids, plural(n));
                  });
}

// The number passed in is for the question alone. The deletion takes the rounds finished at the
// time of the yes, and the message counts the ids that were really deleted.
void ScoreList::confirmDeleteAll(int finished)
{
    confirmDelete(this, QStringLiteral("Clear score history?"),
                  QStringLiteral("All %1 finished rounds will be deleted. Rounds in progress are kept.").arg(finished),
                  [this](bool confirmed) {
                      if (!confirmed)
                          return;
                      // The message area is looked up before the deletion, whose change signal can
                      // rebuild widgets. The QPointer turns null if the area is destroyed on the
                      // way, and the message is then dropped, as it is when no token comes back.
                      const QPointer<QWidget> area(messageArea(this));
                      const std::optional<DeletedRounds> token = _rounds.deleteAllFinished();
                      if (token && area)
                          showDeletedMessage(area, _rounds, *token,
                                             QStringLiteral("Deleted ") + plural(int(token->roundIds.size())));
                  },
                  QStringLiteral("Delete all"));
}

void ScoreList::newRound(const std::optional<Course> &course)
{
    openNewRoundSheet(this, _registry, course, [this](const NewRoundResult &result) { startRound(result); });
}

// Turns the sheet's answers into a stored round, then opens its scorecard. The place comes from
// the chosen course and stays empty if the repository does not know the id.
void ScoreList::startRound(const NewRoundResult &result)
{
    const RoundFormat &format = RoundFormat::byId(result.formatId);
    QString place;
    if (const auto chosen = _courses.byId(result.courseId))
        place = chosen->location;
    NewRound round;
    round.shooters = result.archers;
    round.courseId = result.courseId;
    round.format = result.formatId;
    round.location = place;
    round.name = result.name;
    round.options = QJsonObject{{QStringLiteral("bonus"), result.bonus}};
    round.scoringSystem = result.systemId;
    // A format shot in ends sets the count itself: one with 12 ends gives 12, whatever target
    // count the sheet returned.
    round.targetCount = format.isEnds() ? format.ends() : result.targetCount;
    // Creating the round can notify listeners, and one of them might destroy this list. The
    // QPointer shows that, and the method returns before it touches a member again.
    const QPointer<ScoreList> self(this);
    const ShootRound created = _rounds.createRound(round);
    if (!self)
        return;
    openDetail(this, makeScorecard(_registry, created));
    captureWeather(created.id, place);
}

// The weather service is optional: if find yields nothing, the round simply goes without it.
void ScoreList::captureWeather(qint64 roundId, const QString &place)
{
    if (_registry.find<RoundWeatherCapture>())
        _registry.get<RoundWeatherCapture>().capture(this, roundId, place);
}

ScoreInitial::ScoreInitial(ServiceRegistry &registry, QWidget *parent) : QWidget(parent), _registry(registry)
{
    setObjectName(QStringLiteral("ScoreInitial"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    connect(&registry.get<ShootRepository>(), &ShootRepository::changed, this, &ScoreInitial::rebuild);
    rebuild();
}

// Takes the first unfinished and the first finished round in the repository's order, so the page
// shows the latest one as long as newer rounds come first there. A round in progress wins over any
// finished one.
void ScoreInitial::rebuild()
{
    const QList<ShootRound> &rounds = _registry.get<ShootRepository>().rounds();
    const ShootRound *running = nullptr;
    const ShootRound *finished = nullptr;
    for (const ShootRound &round : rounds) {
        if (!round.finishedAt && !running)
            running = &round;
        if (round.finishedAt && !finished)
            finished = &round;
    }
    const qint64 id = running ? running->id : finished ? finished->id : 0;
    const int kind = running ? 0 : finished ? 1 : 2;
    // The id alone is not enough: when round 7 is finished, the pair goes from (7, 0) to (7, 1)
    // and the scorecard must give way to the recap. While it matches, the page stays, with
    // whatever the user is doing in it.
    if (_page && id == _shownId && kind == _shownKind)
        return; // the same page keyed by the same round stays
    if (_page) {
        _page->hide();
        _column->removeWidget(_page);
        // The change may have been set off from inside this very page, so it is deleted later,
        // from the event loop, and until then hidden and out of the layout.
        _page->deleteLater();
    }
    _shownId = id;
    _shownKind = kind;
    // The three branches match the kinds 0, 1 and 2 above, so a new sort of page needs its own
    // number there as well.
    QWidget *page = running    ? makeScorecard(_registry, *running)
                    : finished ? PageBuilders::of(_registry).makeShootRecap(finished->id)
                               : new PaneHint(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                              QStringLiteral("Start a round to score it here"));
    page->setParent(this);
    _page = page;
    _column->addWidget(page);
    // Setting a parent leaves a widget hidden, so the new page has to be shown by hand.
    page->show();
}

ScoreScreen::ScoreScreen(ServiceRegistry &registry, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScoreScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _list = new ScoreList(registry);
    // The default page is built on request by this function, which holds the registry by
    // reference; the registry must therefore outlive the screen.
    _md = new MasterDetail(_list, [&registry] { return new ScoreInitial(registry); }, this, 1000, 400);
    column->addWidget(_md);
}
