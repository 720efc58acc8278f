/*
 * Builds the coaching hub: a scrolling list of cards for the active archer, paired with a coach
 * chat as the other pane. Changes in the stores reach the list as signals: archer, reminder and
 * program changes run a full rebuild, while session and photo changes redo the history rows alone.
 * A rebuild lists its children in display order and takes them from a cache under a text that
 * names what they show, so an unchanged card stays the same widget. The AI card stands outside
 * that cache: it is built once, before the first rebuild, and refreshAiCard then draws it from the
 * shared note, error and busy state. Coach replies arrive later, and a request counter decides
 * whether a note still counts.
 */
#include "features/coaching/ui/coaching_screen.h"

#include "data/analysis/photo_group_repository.h"
#include "data/archer_repository.h"
#include "data/coaching_log_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/practice/program_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"
#include "features/coaching/coach_requests.h"
#include "features/coaching/coach_summary.h"
#include "features/coaching/coaching_dates.h"
#include "features/coaching/hub_rules.h"
#include "features/coaching/ui/coach_chat_screen.h"
#include "features/coaching/ui/coach_link_screen.h"
#include "features/coaching/ui/coaching_parts.h"
#include "features/coaching/ui/common_faults_screen.h"
#include "features/coaching/ui/practice_programs_screen.h"
#include "help/guides.h"
#include "help/help_hints.h"
#include "help/ui/screens/glossary_screen.h"
#include "help/ui/screens/guide_screens.h"
#include "support/future_then.h"
#include "support/service_registry.h"
#include "widgets/adaptive_sections.h"
#include "widgets/expandable_section.h"
#include "widgets/form_controls.h"
#include "widgets/frame_pacer.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/kit/analysis_progress.h"
#include "widgets/list_parts.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"
#include "widgets/run_state.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace coaching_parts;

namespace {

// Returned without a parent, so the caller has to put it into a widget that will own it.
QPushButton *filledButton(const QString &label)
{
    auto *button = new QPushButton(label);
    button->setProperty("variant", QStringLiteral("filled"));
    return button;
}

// Calls `then` once `future` ends, whatever happens to the page meanwhile, while
// `owner` lives: a service of the registry `then` uses, so that with the program's
// services gone (the program closing) nothing is called.
template<class T, class Then>
void whenDone(QFuture<T> future, QObject *owner, Then then)
{
    // As a child of `owner` the watcher dies with it, and its connection too, which is what keeps
    // `then` from running after the services are gone.
    auto *watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, then] {
        // Deferred because this runs inside the watcher's own signal; the watcher is still there
        // for the next line.
        watcher->deleteLater();
        // `then` gets the future rather than its value: a failed one throws when `then` asks for
        // the result, so `then` has to do that inside a try.
        then(watcher->future());
    });
    // Set after the connection is made, so that a future that has already ended still reaches the
    // handler.
    watcher->setFuture(future);
}

// Two buttons of equal width side by side while both fit on the line, else one above
// the other: a narrow list column keeps its width instead of scrolling sideways.
class ButtonPair : public QWidget
{
public:
    // Becomes the parent, and so the owner, of both buttons. There is no inner layout: resizeEvent
    // places them, and the size hints below must agree with what it does.
    ButtonPair(QPushButton *first, QPushButton *second) : _first(first), _second(second)
    {
        first->setParent(this);
        second->setParent(this);
        // Fixed in height, so that spare room in the card's column does not stretch the buttons
        // beyond the height worked out for the width.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Makes the surrounding layout ask for a height per width, as the stacked form needs more
    // height than the single line.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // With button heights of 40 and 36 the single line needs 40 and the stack 40 + 8 + 36 =
        // 84.
        const int first = _first->sizeHint().height();
        const int second = _second->sizeHint().height();
        return fits(width) ? std::max(first, second) : first + spacing + second;
    }
    // The narrowest form is one button wide. That width does not pass fits, so the height that
    // goes with it is that of the stack.
    QSize minimumSizeHint() const override { return {widest(), heightForWidth(widest())}; }
    QSize sizeHint() const override
    {
        // Exactly the smallest width that passes fits, so a pair given its preferred size stands
        // side by side.
        const int width = 2 * widest() + spacing;
        return {width, heightForWidth(width)};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int width = event->size().width();
        if (fits(width)) {
            // Integer division: a width of 301 gives two halves of 146. The second starts at 301 -
            // 146 = 155, so the odd pixel widens the gap to 9 and both buttons stay equal.
            const int half = (width - spacing) / 2;
            const int height = event->size().height();
            _first->setGeometry(0, 0, half, height);
            _second->setGeometry(width - half, 0, half, height);
        } else {
            // The stack uses the hint heights, the same numbers heightForWidth added up, so it
            // fills the height the layout granted for this width.
            const int first = _first->sizeHint().height();
            _first->setGeometry(0, 0, width, first);
            _second->setGeometry(0, first + spacing, width, _second->sizeHint().height());
        }
    }

private:
    static constexpr int spacing = 8;

    // The wider need of the two, since both get the same width. With minimums of 120 and 150 the
    // pair goes side by side from 2 * 150 + 8 = 308 on, and stacks at 307.
    int widest() const { return std::max(_first->minimumSizeHint().width(), _second->minimumSizeHint().width()); }
    // Equal widths: the line holds both when it holds twice the wider one.
    bool fits(int width) const { return width >= 2 * widest() + spacing; }

    QPushButton *_first;
    QPushButton *_second;
};

} // namespace

// The order counts: buildAiCard must run before rebuild, because rebuild puts the card into the
// list and calls refreshAiCard, which writes to the labels, the button and the run state made
// there.
CoachingList::CoachingList(ServiceRegistry &registry, QWidget *parent) : QWidget(parent), _registry(registry)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Coaching");
    bar.icon = QStringLiteral("self_improvement");
    outer->addWidget(new BrandAppBar(bar, this));
    _column = new QVBoxLayout;
    _column->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(_column, 1);

    _aiCard = listparts::card(this, 14, 8);
    _aiCard->setObjectName(QStringLiteral("aiCoachCard"));
    // Hidden while it is a child of the list that no layout places yet; rebuild shows it once the
    // sections hold it.
    _aiCard->hide();
    _aiBody = listparts::cardLayout(static_cast<QFrame *>(_aiCard));
    buildAiCard();

    // Takes a store of differing types and finds the `changed` signal through the pointer's own
    // type. A null store is passed over, so the list then simply does not follow it.
    const auto watch = [this](auto *store) {
        if (store)
            connect(store, &std::remove_pointer_t<decltype(store)>::changed, this, &CoachingList::rebuild);
    };
    watch(registry.find<ArcherRepository>());
    watch(registry.find<ReminderRepository>());
    watch(registry.find<ProgramRepository>());
    // Sessions and their photos show only in the practice history.
    if (auto *practice = registry.find<PracticeSessionRepository>())
        connect(practice, &PracticeSessionRepository::changed, this, &CoachingList::refreshHistory);
    if (auto *photos = registry.find<PhotoGroupRepository>())
        connect(photos, &PhotoGroupRepository::changed, this, &CoachingList::refreshHistory);
    rebuild();
}

// Needs the registry but no list, so a chat page can keep a lambda around it, get a summary of the
// stores as they are when it asks, and not depend on this list being alive.
QString CoachingList::buildSummary(const ServiceRegistry &registry)
{
    return buildCoachSummary(CoachSummaryStores::of(registry), clockOf(registry));
}

// Empty without an active archer and also for an archer that has no id, so callers handle the two
// cases alike.
std::optional<qint64> CoachingList::archerId() const
{
    const std::optional<ArcherProfile> archer = _registry.get<ArcherRepository>().active();
    return archer ? archer->id : std::nullopt;
}

void CoachingList::open(QWidget *page)
{
    openDetail(this, page);
}

// The archer is looked up at the press, not when the reminder's row was made, as rows can outlive
// a change of archer.
void CoachingList::startPractice(const QString &title)
{
    PageBuilders::of(_registry).runStartPracticeRoutine(this, title, archerId());
}

// Collects the children from top to bottom, hands them to the sections and ends with the sweep of
// the card cache. A card taken from the cache is not filled again, so whatever its content depends
// on has to be in its key, or it needs a refresh through keptCard.
void CoachingList::rebuild()
{
    const std::optional<ArcherProfile> archer = _registry.get<ArcherRepository>().active();
    const std::optional<qint64> id = archerId();
    // Empty without an archer. As a part of a key it ties a card to one archer: after a switch the
    // key differs and a new card is made.
    const QString archerKey = id ? QString::number(*id) : QString();
    std::vector<QWidget *> children;
    // A card under a text naming everything it shows and does: one that shows the same
    // is taken over as it is.
    const auto card = [this, &children](const QString &shows, const std::function<QWidget *()> &make) {
        children.push_back(_cards.take(shows, make));
    };
    const auto header = [&card](const QString &title) {
        // The "header" prefix keeps a heading apart from a card whose key is the same word.
        card(QStringLiteral("header\n") + title, [title] { return new SectionHeader(title); });
    };
    if (archer && archer->experience == QLatin1String("youth"))
        card(QStringLiteral("youth"), [this] { return youthCard(); });
    header(QStringLiteral("Coaching"));
    // The AI card is redrawn only when what it says changed: it may hold the keys.
    const bool tip = _registry.get<ShootRepository>().historyFor(id).empty();
    // _aiTip is empty before the first build and so differs from both true and false, which makes
    // the first refresh certain.
    if (_aiTip != tip)
        refreshAiCard();
    // Added directly and not through the cache: it is the same widget in each build, so its note,
    // progress and keyboard focus carry over.
    children.push_back(_aiCard);
    card(QStringLiteral("links"), [this] { return linksCard(); });
    header(QStringLiteral("Practice"));
    {
        const ProgramRepository &programs = _registry.get<ProgramRepository>();
        const std::optional<ProgramEnrollment> active = id ? programs.activeFor(*id) : std::nullopt;
        const std::optional<PracticeProgram> program = active ? active->program() : std::nullopt;
        QString shows = QStringLiteral("program\n") + archerKey;
        // For archer 7 with 3 of 20 days done the key is "program", 7, the title, 3 and 20, one
        // per line. Finishing a day turns the 3 into a 4, and a new card with a longer bar
        // replaces the old one. Without a program the key ends after the archer.
        if (program)
            shows += QStringLiteral("\n%1\n%2\n%3")
                         .arg(program->title)
                         .arg(programs.completedDaysFor(*active->id).size())
                         .arg(program->allDays().size());
        card(shows, [this] { return programCard(); });
    }
    card(QStringLiteral("routines\n") + archerKey, [this] { return routinesCard(); });
    // A card kept from the last build brings its rows up to date in place.
    const auto keptCard = [&card](const QString &shows, const std::function<QWidget *()> &make,
                                  const std::function<void()> &refresh) {
        // Becomes true when the cache had no such card and called make. A new reminders or history
        // card has already filled itself at the end of its make method, so the refresh is left for
        // a card that was kept.
        bool made = false;
        card(shows, [&made, &make] {
            made = true;
            return make();
        });
        if (!made)
            refresh();
    };
    // These two keys name no archer: the card itself stays through a switch, and its refresh
    // replaces the rows inside.
    keptCard(QStringLiteral("reminders"), [this] { return remindersCard(); }, [this] { refreshReminders(); });
    keptCard(QStringLiteral("history"), [this] { return historyCard(); }, [this] { refreshHistory(); });
    header(QStringLiteral("Form & analysis"));
    const bool hints = showHints(archer);
    for (QWidget *entry : analysisEntries(hints, id))
        children.push_back(entry);
    header(QStringLiteral("Archery terms & concepts"));
    for (QWidget *entry : termEntries())
        children.push_back(entry);
    // The first build creates the sections widget; later builds give the same widget a new list of
    // children, so it keeps its place in the column.
    if (_sections) {
        _sections->setChildren(std::move(children));
    } else {
        AdaptiveSectionsOptions options;
        options.breakpoint = 900;
        _sections = new AdaptiveSections(std::move(children), options);
        _sections->setObjectName(QStringLiteral("coachingSections"));
        _column->addWidget(_sections);
    }
    _aiCard->show();
    // Comes last, when the takes of this build are over and the sections already have their new
    // children.
    _cards.sweep();
}

// The guide is looked up at the tap. With no guide of that title, or with the list outside a
// navigation stack, the tap does nothing.
QWidget *CoachingList::youthCard()
{
    auto *card = new TapCard([this] {
        if (const Guide *guide = guideTitled(QStringLiteral("Youth archery")))
            if (NavigationStack *stack = NavigationStack::of(this))
                stack->push(new GuideDetailScreen(*guide));
    });
    card->setObjectName(QStringLiteral("youthCard"));
    card->setAccessibleName(QStringLiteral("Youth archery guide"));
    const ColorScheme &scheme = listparts::schemeOf(this);
    // The first rule matches by object name, so the background colours the card itself and not the
    // frames inside it; the second gives the labels the text colour that goes with that
    // background.
    card->setStyleSheet(QStringLiteral("QFrame#youthCard { background: %1; } QLabel { color: %2; }")
                            .arg(listparts::color(scheme.tertiaryContainer).name(),
                                 listparts::color(scheme.onTertiaryContainer).name()));
    card->column()->addWidget(titleRow(QStringLiteral("Youth archery guide"), {}, true, QStringLiteral("child_care")));
    card->column()->addWidget(text(QStringLiteral("Readiness, a first bow, safety, what to teach first, drills, and "
                                                  "finding a program -- start here."),
                                   false, true));
    return card;
}

// Runs once, from the constructor. What can change later is kept in members, so that refreshAiCard
// alters these widgets instead of building the card again.
void CoachingList::buildAiCard()
{
    _aiBody->addWidget(titleRow(QStringLiteral("Ask your coach"), {tutorialButton(QStringLiteral("Ask your coach"))},
                                false, QStringLiteral("forum")));
    _aiBody->addWidget(text(QStringLiteral("A short coaching note from your own scores, active bow, and most recent "
                                           "tuning session -- or open a chat to ask anything."),
                            true, true));
    _aiTipText = text(QStringLiteral("Tip: until you have scored a round or finished a tuning session, the note "
                                     "stays general. The more you log, the more it can say about you."),
                      true, true);
    _aiBody->addWidget(_aiTipText);
    // A layout of its own for the note and its error, so that it can be emptied without touching
    // the texts above it or the buttons below.
    _noteArea = new QVBoxLayout;
    _noteArea->setContentsMargins(0, 0, 0, 0);
    _aiBody->addLayout(_noteArea);
    // The button stays the same control while the note is written: it keeps the keys.
    _getNote = filledButton(QStringLiteral("Get a coaching note"));
    _getNote->setObjectName(QStringLiteral("getNote"));
    _getNote->setIcon(stockIcon(QStringLiteral("rate_review"), &ColorScheme::onPrimary));
    _getNote->setIconSize(QSize(18, 18));
    _getNote->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // getCoachNote hangs on the run signal of this object rather than on the button's clicked;
    // refreshAiCard tells the same object whether a request is under way.
    _getNoteRun = new RunState(_getNote, FrameTime::of(_registry).timers, RunState::Ring::onPrimary);
    connect(_getNoteRun, &RunState::run, this, &CoachingList::getCoachNote);
    auto *ask = new QPushButton(stockIcon(QStringLiteral("forum"), QPalette::Highlight), QStringLiteral("Ask a question"));
    ask->setObjectName(QStringLiteral("askQuestion"));
    ask->setProperty("variant", QStringLiteral("outlined"));
    ask->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ServiceRegistry *registry = &_registry;
    connect(ask, &QPushButton::clicked, this, [this, registry] {
        open(new CoachChatScreen(*registry, [registry] { return buildSummary(*registry); }));
    });
    auto *buttons = new ButtonPair(_getNote, ask);
    buttons->setObjectName(QStringLiteral("noteButtons"));
    _aiBody->addWidget(buttons);
}

// Brings the card in line with _note, _error, _busy and the number of rounds. Callers change that
// state first and then call this; with the state unchanged no widget is made anew.
void CoachingList::refreshAiCard()
{
    const int rounds = int(_registry.get<ShootRepository>().historyFor(archerId()).size());
    // Remembered for rebuild, which compares it with the present state to see whether the card
    // needs another refresh.
    _aiTip = rounds == 0;
    _aiTipText->setVisible(*_aiTip);
    // The note and its error are made again only when they changed; the button below
    // them and its keys stay.
    if (_noteShown != _note || _errorShown != _error) {
        _noteShown = _note;
        _errorShown = _error;
        // The old widgets are deleted later, not here: when the note is cleared, this runs inside
        // the click of a button that sits in the row being removed.
        clear(_noteArea);
        if (_note) {
            auto *row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            // The note is written like a chat reply: its emphasis shows as the chat shows it.
            QLabel *note = text(QString());
            note->setTextFormat(Qt::RichText);
            note->setText(coachReplySpan(*_note));
            note->setObjectName(QStringLiteral("coachNote"));
            note->setTextInteractionFlags(Qt::TextSelectableByMouse);
            line->addWidget(note, 1);
            // From here to the end of the block this name hides the clear() helper, which has done
            // its work above.
            QToolButton *clear = listparts::iconButton(QStringLiteral("close"), QStringLiteral("Clear"));
            clear->setObjectName(QStringLiteral("clearNote"));
            clear->setIconSize(QSize(18, 18));
            connect(clear, &QToolButton::clicked, this, &CoachingList::clearNote);
            line->addWidget(clear, 0, Qt::AlignTop);
            _noteArea->addWidget(row);
        }
        // Not an else: a new request drops the old error but keeps the old note, so when it fails
        // the earlier note stays and the error appears below it.
        if (_error) {
            QLabel *error = errorText(*_error, false);
            error->setObjectName(QStringLiteral("noteError"));
            _noteArea->addWidget(error);
        }
    }
    _getNote->setText(_note ? QStringLiteral("Get another note") : QStringLiteral("Get a coaching note"));
    _getNoteRun->setRunning(_busy);
    // Made when waiting begins and left alone by further refreshes during the wait, for example
    // one caused by a rebuild, so the progress display does not start over.
    if (_busy && !_noteProgress) {
        AnalysisProgress::Options options;
        options.message = QStringLiteral("Writing your coaching note\u2026");
        options.compact = true;
        options.onStop = [this] { stopWaiting(); };
        _noteProgress = new AnalysisProgress(options);
        _noteProgress->setObjectName(QStringLiteral("noteProgress"));
        _aiBody->addWidget(_noteProgress);
    } else if (!_busy && _noteProgress) {
        // Its Stop may be what was pressed: it goes once the press is over, and the keys
        // it held go to the button that asks again.
        if (_noteProgress->isAncestorOf(QApplication::focusWidget()))
            _getNote->setFocus(Qt::OtherFocusReason);
        // Taken out of the card at once so that the space closes, while the object itself lasts
        // until the event loop deletes it.
        _aiBody->removeWidget(_noteProgress);
        _noteProgress->hide();
        _noteProgress->setParent(nullptr);
        _noteProgress->deleteLater();
        // Back to null, so that the next request makes a new progress display and a second refresh
        // does not remove this one again.
        _noteProgress = nullptr;
    }
}

// Shows the busy state first, then builds the summary and sends the request. The answer ends in
// noteArrived or noteFailed, unless the counter has moved on by then.
void CoachingList::getCoachNote()
{
    // The number ties the answer to this press. If it is 5 and the user presses Stop, _request
    // becomes 6; when answer 5 comes in, 5 != 6 and it is dropped.
    const int request = ++_request;
    _busy = true;
    // The last failure goes as soon as a new try starts; the last note stays to be read until
    // another one replaces it.
    _error.reset();
    refreshAiCard();
    const QString summary = buildSummary(_registry);
    whenFinished(this, CoachRequests::of(_registry).note(summary), [this, request](QFuture<QString> done) {
        if (request != _request)
            return; // stopped or overtaken: dropped
        // result() throws again what made the request fail. An exception that noteArrived lets out
        // lands in the same catch.
        try {
            const QString note = done.result();
            noteArrived(request, note);
        } catch (...) {
            noteFailed(request, std::current_exception());
        }
    });
}

void CoachingList::noteArrived(int request, const QString &note)
{
    // The note is stored and shown before the log is written, so trouble with the log cannot hold
    // it back or leave the card busy.
    _note = note;
    _busy = false;
    refreshAiCard();
    CoachingLogEntry entry;
    entry.archerId = archerId();
    entry.kind = QStringLiteral("note");
    entry.response = note;
    entry.createdAt = clockOf(_registry).now();
    try {
        _registry.get<CoachingLogRepository>().add(entry);
    } catch (const std::exception &e) {
        // The note arrived; a log that could not take it is reported, not shown.
        reportCoachFailure(_registry, QStringLiteral("Coaching note"), QString::fromUtf8(e.what()));
    }
    // The caller has already matched the number against _request, so nothing here depends on it.
    Q_UNUSED(request);
}

// The error's own text goes to the report, while the card shows the message picked for that sort
// of failure. A note already on the card is left there.
void CoachingList::noteFailed(int request, std::exception_ptr error)
{
    reportCoachFailure(_registry, QStringLiteral("Coaching note"), errorTextOf(error));
    _error = failureMessage(CoachAsk::note, failureOf(error));
    // The busy state belongs to the latest request, so an older one may not end it.
    if (request == _request)
        _busy = false;
    refreshAiCard();
}

// The request itself is not cancelled: raising the counter makes its answer stale, and the card is
// free for a new try at once. No error shows, because getCoachNote cleared it at the start.
void CoachingList::stopWaiting()
{
    ++_request;
    _busy = false;
    refreshAiCard();
}

// Leaves _error alone, so a failure message shown below the note stays.
void CoachingList::clearNote()
{
    _note.reset();
    refreshAiCard();
}

// Asks through the chat call with no earlier messages and passes the outcome to `done`. An empty
// value stands for no suggestion, be it after a failure or because the list has gone.
void CoachingList::suggestPractice(ReminderFormOptions::SuggestionDone done)
{
    const QString summary = buildSummary(_registry);
    const QString question = suggestionQuestion();
    // The reply is tied to the log store and not to this list, so the list may be deleted before
    // it comes; the pointer then reads null.
    QPointer<CoachingList> self(this);
    ServiceRegistry *registry = &_registry;
    // Read now, so that the log entry names the archer who was active when the question was asked,
    // even after a switch.
    const std::optional<qint64> archer = archerId();
    // The log store is the owner because the handler writes to it: should it be destroyed first,
    // the handler goes with it.
    whenDone(CoachRequests::of(_registry).chat({}, question, summary), &_registry.get<CoachingLogRepository>(),
             [self, registry, archer, question, done](QFuture<QString> finished) {
                 try {
                     const QString reply = finished.result();
                     // With the list gone the reply is neither logged nor used, but `done` still
                     // hears that there is nothing to wait for.
                     if (!self)
                         return done(std::nullopt);
                     const PracticeSuggestion pick = chooseSuggestion(reply);
                     CoachingLogEntry entry;
                     entry.archerId = archer;
                     entry.kind = QStringLiteral("chat");
                     entry.promptSummary = question;
                     entry.response = reply;
                     entry.createdAt = clockOf(*registry).now();
                     // Written before `done` gets the suggestion. If the log throws, the catch
                     // below takes over: the failure is reported and `done` gets an empty value.
                     registry->get<CoachingLogRepository>().add(entry);
                     done(ReminderSuggestion{pick.days, pick.reasoning, pick.title});
                 } catch (...) {
                     const std::exception_ptr error = std::current_exception();
                     reportCoachFailure(*registry, QStringLiteral("Practice suggestion"), errorTextOf(error));
                     // The report above goes out either way; the message bar needs a living list
                     // to show on.
                     if (self)
                         showMessageBar(self, failureMessage(CoachAsk::suggestion, failureOf(error)), 4000);
                     done(std::nullopt);
                 }
             });
}

// Changes the number of rows and the button's label, so the history card is refreshed and no
// rebuild is needed.
void CoachingList::setShowAll(bool showAll)
{
    _showAll = showAll;
    refreshHistory();
}

QWidget *CoachingList::linksCard()
{
    ServiceRegistry *registry = &_registry;
    TapCard *card = entryCard(QStringLiteral("Coach links"),
                              QStringLiteral("Invite a coach to see your recent scores and draw-cycle history, or add "
                                             "an athlete you coach"),
                              [this, registry] { open(new CoachLinkScreen(*registry)); },
                              {tutorialButton(QStringLiteral("Coach links"))});
    card->setObjectName(QStringLiteral("coachLinksCard"));
    return card;
}

// What this card reads must also be in the key that rebuild puts together for it. A value shown
// here but absent there would stay as it was until something else in the key changed.
QWidget *CoachingList::programCard()
{
    ServiceRegistry *registry = &_registry;
    auto *card = new TapCard([this, registry] { open(new PracticeProgramsScreen(*registry)); });
    card->setObjectName(QStringLiteral("programCard"));
    card->setAccessibleName(QStringLiteral("Practice program"));
    card->column()->addWidget(titleRow(QStringLiteral("Practice program"),
                                       {tutorialButton(QStringLiteral("Practice program"))}, true,
                                       QStringLiteral("checklist")));
    const ProgramRepository &programs = _registry.get<ProgramRepository>();
    const std::optional<qint64> id = archerId();
    const std::optional<ProgramEnrollment> active = id ? programs.activeFor(*id) : std::nullopt;
    const std::optional<PracticeProgram> program = active ? active->program() : std::nullopt;
    // Reached with no archer, with no active enrollment, or when the enrollment yields no program.
    if (!program) {
        QLabel *pick = text(QStringLiteral("A structured, multi-week plan through blank bale, distance progression, form "
                                           "check and group analysis -- pick one to start."),
                            true, true);
        pick->setObjectName(QStringLiteral("programPick"));
        card->column()->addWidget(pick);
        return card;
    }
    const qsizetype done = programs.completedDaysFor(*active->id).size();
    const qsizetype total = program->allDays().size();
    card->column()->addWidget(boldText(program->title));
    // A program without days has a total of 0, which the bar shows as empty.
    card->column()->addWidget(doneBar(done, total));
    QLabel *line = text(hub::programDoneLine(done, total), true, true);
    line->setObjectName(QStringLiteral("programDone"));
    card->column()->addWidget(line);
    return card;
}

QWidget *CoachingList::routinesCard()
{
    ServiceRegistry *registry = &_registry;
    // Fixed when the card is made. That holds because the card's key contains the archer, so
    // another archer gets another card.
    const std::optional<qint64> id = archerId();
    auto *card = new TapCard([this, registry, id] { open(PageBuilders::of(*registry).makePracticeRoutines(id)); });
    card->setObjectName(QStringLiteral("routinesCard"));
    card->setAccessibleName(QStringLiteral("Practice routines"));
    card->column()->addWidget(titleRow(QStringLiteral("Practice routines"),
                                       {tutorialButton(QStringLiteral("Practice routines"))}, true,
                                       QStringLiteral("timer")));
    card->column()->addWidget(text(QStringLiteral("Shot clock, blank bale, distance progression, form check, group "
                                                  "analysis, or mental game -- jump straight into one."),
                                   true, true));
    return card;
}

// _reminders and _remindersEmpty have to be set before the refresh at the end, which gives up
// without the first and places the rows by the second.
QWidget *CoachingList::remindersCard()
{
    _reminders = listparts::card(nullptr, 14, 6);
    _reminders->setObjectName(QStringLiteral("remindersCard"));
    QVBoxLayout *column = listparts::cardLayout(_reminders);
    QPushButton *add = textButton(QStringLiteral("Add"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("addReminder"));
    connect(add, &QPushButton::clicked, this, [this] {
        ReminderFormOptions options;
        options.category = QStringLiteral("practice");
        // The form may ask for a suggestion after this list has been deleted. It then gets an
        // empty answer at once instead of waiting for one that cannot come.
        QPointer<CoachingList> self(this);
        options.onSuggest = [self](ReminderFormOptions::SuggestionDone done) {
            if (self)
                self->suggestPractice(std::move(done));
            else
                done(std::nullopt);
        };
        PageBuilders::of(_registry).runShowReminderForm(this, options);
    });
    column->addWidget(titleRow(QStringLiteral("Practice reminders"), {add}, false, QStringLiteral("timer")));
    _remindersEmpty = text(QStringLiteral("Recurring practice prompts -- blank bale, distance progression, a "
                                          "form-check video -- show here and notify when due."),
                           true, true);
    column->addWidget(_remindersEmpty);
    refreshReminders();
    return _reminders;
}

// Runs at the end of remindersCard and again for each rebuild that keeps the card. Rows are reused
// by reminder, so a changed title or due date updates a row in place.
void CoachingList::refreshReminders()
{
    if (!_reminders)
        return;
    ReminderRepository *store = &_registry.get<ReminderRepository>();
    const QList<MaintenanceReminder> items = store->practiceItems();
    // Read once, so that the due marks and the subtitles of the rows are measured against the same
    // moment.
    const QDateTime now = clockOf(_registry).now();
    // A reminder's row stays as long as the reminder does: its texts follow the
    // reminder, and its buttons act on the reminder as stored when pressed.
    QList<QWidget *> rows;
    rows.reserve(items.size());
    for (const MaintenanceReminder &reminder : items) {
        const bool due = hub::reminderDue(reminder, now);
        RowOptions row;
        row.icon = QStringLiteral("timer_outlined");
        row.iconColor = due ? &ColorScheme::error : &ColorScheme::primary;
        row.title = reminder.title;
        row.subtitle = hub::reminderSubtitle(reminder, now);
        // Holds a copy of the reminder as it is now. A kept row gets this new tap through
        // updateDenseRow, so the form opens with the values of the last refresh.
        row.onTap = [this, reminder] {
            ReminderFormOptions options;
            options.category = QStringLiteral("practice");
            options.existing = reminder;
            PageBuilders::of(_registry).runShowReminderForm(this, options);
        };
        const std::optional<qint64> id = reminder.id;
        // Reminder 12 has the key "12". One without an id goes by its title behind "new" and a
        // line break, which cannot clash with a number.
        const QString key = id ? QString::number(*id) : QStringLiteral("new\n") + reminder.title;
        QWidget *view = _reminderRows.take(
            key,
            [&] {
                QToolButton *start = listparts::iconButton(QStringLiteral("play_arrow"), QStringLiteral("Start now"));
                start->setObjectName(QStringLiteral("startReminder"));
                QToolButton *doneButton = listparts::iconButton(QStringLiteral("check"), QStringLiteral("Done"));
                doneButton->setObjectName(QStringLiteral("reminderDone"));
                // A copy, because `reminder` refers into a list that is gone by the time a button
                // is pressed.
                const MaintenanceReminder made = reminder;
                // With an id the reminder is read from the store at the press, so an edit made
                // since then counts; if it has been deleted the result is empty and the press does
                // nothing. Without an id the copy has to serve.
                const auto current = [store, id, made] { return id ? store->reminderById(*id) : std::optional(made); };
                connect(start, &QToolButton::clicked, this, [this, current] {
                    if (const std::optional<MaintenanceReminder> now = current())
                        startPractice(now->title);
                });
                connect(doneButton, &QToolButton::clicked, this, [store, current] {
                    if (const std::optional<MaintenanceReminder> now = current())
                        store->markDone(*now);
                });
                // Set just for a new row. A kept one holds on to the buttons it was made with,
                // which is why they look the reminder up instead of remembering its values.
                row.trailing = {start, doneButton};
                return denseRow(row);
            },
            [&row](QWidget *kept) { updateDenseRow(kept, row); });
        // Set on new and kept rows alike, as a reminder can fall due while its row stays.
        view->setProperty("due", due);
        rows.append(view);
    }
    _reminderRows.sweep();
    _remindersEmpty->setVisible(items.isEmpty());
    QVBoxLayout *column = listparts::cardLayout(_reminders);
    // The empty text stays in the layout even while hidden and marks the spot: the rows follow
    // directly below it, in the order of the store's list.
    placeInOrder(column, column->indexOf(_remindersEmpty) + 1, rows);
}

// The count and the toggle must exist before refreshHistory runs. The rows go in between the two,
// so the toggle stays at the foot of the card.
QWidget *CoachingList::historyCard()
{
    _history = listparts::card(nullptr, 14, 4);
    _history->setObjectName(QStringLiteral("historyCard"));
    QVBoxLayout *column = listparts::cardLayout(_history);
    column->addWidget(boldText(QStringLiteral("Practice history")));
    _historyCount = text(QString(), true, true);
    _historyCount->setObjectName(QStringLiteral("practiceCount"));
    column->addWidget(_historyCount);
    _historyToggle = textButton(QString());
    _historyToggle->setObjectName(QStringLiteral("showAllSessions"));
    connect(_historyToggle, &QPushButton::clicked, this, [this] { setShowAll(!_showAll); });
    column->addWidget(_historyToggle, 0, Qt::AlignLeft);
    refreshHistory();
    return _history;
}

void CoachingList::refreshHistory()
{
    // The session and photo signals are connected before the first build makes this card, so it
    // may not be there yet.
    if (!_history)
        return;
    const std::optional<qint64> id = archerId();
    PracticeSessionRepository &practice = _registry.get<PracticeSessionRepository>();
    // Without an archer the list is empty: no rows appear and the toggle is hidden.
    const QList<PracticeSessionEntry> sessions = id ? practice.forArcher(*id) : QList<PracticeSessionEntry>();
    _historyCount->setText(hub::recentPracticeLine(sessions, clockOf(_registry).now()));
    const PhotoGroupRepository &photos = _registry.get<PhotoGroupRepository>();
    // If hub::shownSessions were 5, 12 sessions would give 5 rows and a toggle reading "Show all
    // 12", and 12 rows after a press. With 3 sessions there are 3 rows and no toggle.
    const qsizetype shown = _showAll ? sessions.size() : std::min<qsizetype>(hub::shownSessions, sessions.size());
    // Rows that show what they showed stay where the layout has them, so that only
    // the rows that changed are laid out anew.
    QList<QWidget *> rows;
    rows.reserve(shown);
    for (qsizetype i = 0; i < shown; ++i) {
        const PracticeSessionEntry &session = sessions[i];
        const QString title = hub::sessionTitle(session);
        const QString subtitle = dateAndTime(session.startedAt);
        // A session without an id cannot be looked up among the photos and counts as having none.
        const bool photo = session.id && !photos.forPracticeSession(*session.id).isEmpty();
        // The key holds all that the row shows, so a photo added later gives a new key and a new
        // row with the camera icon. The four texts go in with a single arg call, so a title
        // containing something like "%3" is not filled in a second time.
        const QString shows = QStringLiteral("%1\n%2\n%3\n%4")
                                  .arg(session.id ? QString::number(*session.id) : QString(), title, subtitle,
                                       photo ? QStringLiteral("photo") : QString());
        rows.append(_sessionRows.take(shows, [&] { return sessionRow(session.id, title, subtitle, photo); }));
    }
    _sessionRows.sweep();
    QVBoxLayout *column = listparts::cardLayout(_history);
    // Placed right below the count in the order of `sessions`, which also puts right a kept row
    // whose position has changed.
    placeInOrder(column, column->indexOf(_historyCount) + 1, rows);
    _historyToggle->setText(_showAll ? QStringLiteral("Show fewer")
                                     : QStringLiteral("Show all ") + QString::number(sessions.size()));
    // Goes by the number of sessions and not by _showAll, so the button remains while the full
    // list is open and can fold it again.
    _historyToggle->setVisible(sessions.size() > hub::shownSessions);
}

// A session row has no update in place, unlike a reminder's: a change in what it shows gives it
// another key, and it is made anew here.
QWidget *CoachingList::sessionRow(std::optional<qint64> sessionId, const QString &title, const QString &subtitle,
                                  bool photo)
{
    RowOptions row;
    row.title = title;
    row.subtitle = subtitle;
    if (photo) {
        auto *camera = new StockIconBox(QStringLiteral("camera_alt"), 18, &ColorScheme::primary);
        camera->setObjectName(QStringLiteral("groupPhoto"));
        camera->setToolTip(QStringLiteral("A group photo was logged with it"));
        row.trailing.append(camera);
    }
    QToolButton *remove =
        listparts::iconButton(QStringLiteral("delete_outlined"), QStringLiteral("Delete"), &ColorScheme::error);
    remove->setObjectName(QStringLiteral("deleteSession"));
    DestructiveControls::mark(remove);
    connect(remove, &QToolButton::clicked, this, [this, sessionId] {
        // Without an id there is nothing in the store to delete, so the press does not even ask.
        if (!sessionId)
            return;
        PracticeSessionRepository *store = &_registry.get<PracticeSessionRepository>();
        const qint64 target = *sessionId;
        // The answer may come after this row has been replaced, so the handler holds the store and
        // the id and nothing of the row. It does not take the row away either; that is left to
        // refreshHistory, which follows the store's changed signal.
        confirmDelete(this, QStringLiteral("Delete this practice session?"), QStringLiteral("This can't be undone."),
                      [store, target](bool confirmed) {
                          if (confirmed)
                              store->remove(target);
                      });
    });
    row.trailing.append(remove);
    QWidget *view = denseRow(row);
    view->setObjectName(QStringLiteral("sessionRow"));
    return view;
}

// With hints the order is form, group, and then a "More analysis" section that holds the
// draw-cycle card; without them the draw-cycle card stands between the other two.
std::vector<QWidget *> CoachingList::analysisEntries(bool hints, std::optional<qint64> archer)
{
    ServiceRegistry *registry = &_registry;
    const QString archerKey = archer ? QString::number(*archer) : QString();
    QWidget *form = _cards.take(QStringLiteral("form"), [this, registry] {
        return entryCard(QStringLiteral("Form check"), QStringLiteral("Photo at full draw, scored against textbook form"),
                         [this, registry] { open(PageBuilders::of(*registry).makeFormAnalysis()); });
    });
    // The archer is in the key because the page is opened for that archer; the form and draw-cycle
    // pages take none, so their keys are fixed.
    QWidget *group = _cards.take(QStringLiteral("group\n") + archerKey, [this, registry, archer] {
        return entryCard(QStringLiteral("Group analysis"), QStringLiteral("Where your marked arrows land, and what it says"),
                         [this, registry, archer] { open(PageBuilders::of(*registry).makeGroupAnalysisForArcher(archer)); });
    });
    // Serves both layouts. The wording depends on `hints`, and since the two uses have different
    // keys, "draw" and "more analysis", a card with one wording is not taken for the other.
    const auto drawCard = [this, registry, hints] {
        return entryCard(QStringLiteral("Draw-cycle analysis"),
                         hints ? QStringLiteral("Film your draw and see which part of it needs work")
                               : QStringLiteral("Video, split into phases -- where in the draw form breaks down"),
                         [this, registry] { open(PageBuilders::of(*registry).makeDrawCycle()); });
    };
    if (!hints)
        return {form, _cards.take(QStringLiteral("draw"), drawCard), group};
    QWidget *more = _cards.take(QStringLiteral("more analysis"), [drawCard] {
        auto *section = new MoreSection(QStringLiteral("More analysis"),
                                        QStringLiteral("Video and motion-sensor checks, for when your basic form is settled"),
                                        {drawCard()});
        section->setObjectName(QStringLiteral("moreAnalysis"));
        return section;
    });
    return {form, group, more};
}

// Texts and targets here depend neither on the archer nor on the stores, so fixed keys are enough
// and the cards can stay the same from build to build.
std::vector<QWidget *> CoachingList::termEntries()
{
    ServiceRegistry *registry = &_registry;
    return {_cards.take(QStringLiteral("terms"),
                        [this] {
                            return entryCard(QStringLiteral("Terms A-Z, guides and diagrams"),
                                             QStringLiteral("The same glossary used throughout the app -- timing, "
                                                            "centre shot, cam lean and everything else these tools ask for."),
                                             [this] { open(new GlossaryScreen(1)); });
                        }),
            _cards.take(QStringLiteral("sequence"),
                        [this, registry] {
                            return entryCard(QStringLiteral("Shot sequence"),
                                             QStringLiteral("The shot step by step, from stance to follow-through"),
                                             [this, registry] { open(PageBuilders::of(*registry).makeShotSequence()); });
                        }),
            _cards.take(QStringLiteral("faults"), [this] {
                return entryCard(QStringLiteral("Common faults"),
                                 QStringLiteral("The usual faults, and how to tell which one is yours"),
                                 [this] { open(new CommonFaultsScreen); });
            })};
}

// ---- CoachingScreen

CoachingScreen::CoachingScreen(ServiceRegistry &registry, QWidget *parent)
    : MasterDetail(new CoachingList(registry),
                   [registry = &registry] {
                       // Captures the registry and nothing of the screen. A call makes a new chat
                       // page, which gets the same summary source as the page behind "Ask a
                       // question".
                       return new CoachChatScreen(*registry, [registry] { return CoachingList::buildSummary(*registry); });
                   },
                   parent, 1000, 400)
{
    // The cast holds because the master pane is the CoachingList handed to the base class above.
    _list = static_cast<CoachingList *>(master());
}
