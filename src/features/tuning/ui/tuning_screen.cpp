/*
 * Builds the tuning page of one bow: pickers for bow and arrow, a guide card, the stage path,
 * unfinished sessions, workflows to start, maintenance reminders and the history of finished
 * sessions. buildBody lays these out from the repositories at the time of the call, so the widgets
 * hold no state worth keeping. What has to outlast a rebuild lives in the screen itself: the bow
 * id, the history selection and the switch for advanced workflows. Taps either open another page
 * through push or change a repository or that state, and the page is then drawn anew. Sessions are
 * addressed by id, and a new one is handed to its screen without an id.
 */
#include "features/tuning/ui/tuning_screen.h"

#include "cloud/sync_service.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "data/tuning_repository.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/tuning/bow_tuning_systems.h"
#include "features/tuning/tear_reader.h"
#include "features/tuning/tuning_path.h"
#include "features/tuning/ui/bow_tuning_guide_screen.h"
#include "features/tuning/ui/tuning_parts.h"
#include "features/tuning/ui/tuning_path_card.h"
#include "features/tuning/ui/tuning_session_screen.h"
#include "help/ui/controls/help_controls.h"
#include "support/clock.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/list_parts.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"
#include "widgets/option_picker.h"
#include "widgets/page_builders.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace listparts;
using tuningparts::TapCard;

namespace {

// The texts on this page are fixed English, so dates are formatted in US English too, whatever the
// system locale is. The static is built on the first call and shared by both date helpers.
const QLocale &usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Leaves out the year, for dates close to today such as the start of an open session or the next
// reminder: 5 March 2024 gives "Mar 5".
QString monthDay(const QDateTime &time)
{
    return usEnglish().toString(time.date(), QStringLiteral("MMM d"));
}

// Keeps the year, since finished sessions can lie far back: 5 March 2024 gives "Mar 5, 2024".
QString monthDayYear(const QDateTime &time)
{
    return usEnglish().toString(time.date(), QStringLiteral("MMM d, yyyy"));
}

// "at step 2 of 5" / "ready to finish"; the card line starts with a capital.
QString progressText(const TuningWorkflow &workflow, const TuningSession &session, bool capital)
{
    // firstOpenStep gives a zero-based index, and a value at or past the step count means no step
    // is open. With five steps, index 1 reads "Step 2 of 5", and index 5 reads "Ready to finish"
    // instead of a "Step 6 of 5".
    const int first = workflow.firstOpenStep(session.steps);
    if (first >= workflow.steps.size())
        return capital ? QStringLiteral("Ready to finish") : QStringLiteral("ready to finish");
    return (capital ? QStringLiteral("Step ") : QStringLiteral("at step ")) + QString::number(first + 1)
           + QStringLiteral(" of ") + QString::number(workflow.steps.size());
}

// The continue question: 0 dismissed, 1 start over, 2 continue.
QDialog *askContinue(QWidget *context, const TuningWorkflow &workflow, const TuningSession &open,
                     std::function<void(int)> answer)
{
    // Parented to the window and not to the page, so the page being replaced does not take the
    // dialog down with it. The context widget is still handed to whenDialogFinishes along with the
    // answer callback.
    auto *dialog = new QDialog(context->window());
    dialog->setObjectName(QStringLiteral("continue-dialog"));
    const QString title = QStringLiteral("Continue your ") + workflow.title.toLower() + QLatin1Char('?');
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(380);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(heading(title, 1.2));
    // The progress text is used in its lower-case form because it continues a sentence here. The
    // warning matters because nothing is removed when "Start over" is pressed; the loss comes with
    // the first answered step.
    column->addWidget(bodyText(QStringLiteral("You have an unfinished one on this bow, ")
                               + progressText(workflow, open, false)
                               + QStringLiteral(". Starting over replaces it -- the old one is thrown away as soon as "
                                                "you answer the first step of the new one, since only one unfinished "
                                                "session is kept per tool.")));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *over = textButton(QStringLiteral("Start over"));
    over->setObjectName(QStringLiteral("start-over"));
    auto *resume = new QPushButton(QStringLiteral("Continue"));
    resume->setObjectName(QStringLiteral("continue"));
    // The number given to done() becomes the dialog's result code. Closing the dialog or pressing
    // Escape rejects it with 0, which is why the two real choices start at 1.
    QObject::connect(over, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
    QObject::connect(resume, &QPushButton::clicked, dialog, [dialog] { dialog->done(2); });
    row->addWidget(over);
    row->addWidget(resume);
    column->addLayout(row);
    // The handler is attached before the dialog opens, so no result can be missed. open() returns
    // at once, so the caller gets the dialog while the question is still unanswered and must act
    // in the callback.
    whenDialogFinishes(dialog, context, std::move(answer));
    dialog->open();
    return dialog;
}

} // namespace

// The bow id may be empty, and buildBody then shows the empty state. ReminderRepository is
// optional, so it is looked up with find and watched if registered, while the other three are
// fetched with get as required services. rebuild() comes last because it needs the members and the
// watches in place.
TuningScreen::TuningScreen(ServiceRegistry &services, std::optional<qint64> bowId, QWidget *parent)
    : ToolPage(barOptions(QStringLiteral("Tuning"), QStringLiteral("tune"), BarHelp::none), parent), _services(services), _bowId(bowId)
{
    setObjectName(QStringLiteral("TuningScreen"));
    watch(services.get<ProfileRepository>());
    watch(services.get<ArcherRepository>());
    watch(services.get<TuningRepository>());
    if (auto *reminders = services.find<ReminderRepository>())
        watch(*reminders);
    rebuild();
}

// Takes over the page. The navigation stack around this screen comes first, then the detail pane;
// if neither accepts the page it is deleted here, so callers must not use the pointer after this
// call.
void TuningScreen::push(QWidget *page)
{
    if (NavigationStack *stack = NavigationStack::of(this))
        stack->push(page);
    else if (!openDetail(this, page))
        delete page;
}

void TuningScreen::openSession(qint64 sessionId)
{
    push(new TuningSessionScreen(_services, sessionId));
}

// Nothing is stored here: the session goes to its screen with no id, just the bow, the workflow
// and a start time. The time comes from the registered Clock if there is one, so that it follows
// the same clock as the reminders below.
void TuningScreen::openNewSession(qint64 bowId, const QString &workflowId)
{
    TuningSession session;
    session.bowId = bowId;
    session.workflow = workflowId;
    session.startedAt = (_services.find<Clock>() ? _services.get<Clock>() : Clock::system()).now();
    push(new TuningSessionScreen(_services, session));
}

// Starts at once when there is no unfinished session and returns nullptr; otherwise returns the
// open question, and the choice is carried out later. Callers therefore can't take nullptr for a
// failure.
QDialog *TuningScreen::_startWorkflow(const BowProfile &bow, const TuningWorkflow &workflow,
                                      const std::optional<TuningSession> &open)
{
    const qint64 bowId = bow.id.value_or(0);
    if (!open) {
        openNewSession(bowId, workflow.id);
        return nullptr;
    }
    // The answer can arrive after this screen is gone, for example once pickBow has replaced it,
    // so the callback checks a QPointer first. The ids are copied into it because the references
    // passed in may not live that long.
    QPointer<TuningScreen> self(this);
    return askContinue(this, workflow, *open, [self, bowId, id = workflow.id, openId = open->id](int answer) {
        if (!self)
            return;
        // Continue needs a stored id, start over does not. Answer 0 matches neither branch and
        // leaves the old session as it was.
        if (answer == 2 && openId)
            self->openSession(*openId);
        else if (answer == 1)
            self->openNewSession(bowId, id);
    });
}

// Another bow gets a fresh screen instead of a changed _bowId, so the selection and the advanced
// switch of the old bow do not carry over.
void TuningScreen::pickBow(qint64 bowId)
{
    auto *page = new TuningScreen(_services, bowId);
    // Replaces this screen if it is on top of its stack, so that going back does not step through
    // every bow picked before. The new page is pushed first and this one removed after, so the
    // stack does not fall back to the page below in between. removeWidget does not delete, and
    // deleteLater waits until the running handler has returned.
    if (NavigationStack *stack = NavigationStack::of(this); stack && stack->top() == this) {
        stack->push(page);
        // In place of this one.
        stack->removeWidget(this);
        deleteLater();
        return;
    }
    push(page);
}

// The choice is stored in the active archer's profile, not in this screen, which is why it applies
// to the other tools too. With no active archer there is nowhere to store it and the call does
// nothing.
void TuningScreen::pickArrow(qint64 arrowId)
{
    auto &archers = _services.get<ArcherRepository>();
    std::optional<ArcherProfile> archer = archers.active();
    if (!archer)
        return;
    archer->activeArrowId = arrowId;
    // A failed save is logged and ends the method, so a sync is requested just for a change that
    // was stored. The sync service is optional.
    try {
        archers.save(*archer);
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Tuning arrow"), error);
        return;
    }
    if (auto *sync = _services.find<SyncService>())
        sync->sync();
}

// Errors are logged and not passed on, so the loop in deleteSelected goes on with the next id when
// one removal fails. No rebuild is queued here, as the constructor watches the tuning repository.
void TuningScreen::removeSession(qint64 sessionId)
{
    try {
        _services.get<TuningRepository>().remove(sessionId);
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Tuning delete"), error);
    }
}

// A non-empty _selected is what puts the history into selection mode; there is no separate flag.
// Adding the first id turns the mode on, and taking out the last one turns it off at the next
// rebuild.
void TuningScreen::toggle(qint64 sessionId)
{
    if (_selected.contains(sessionId))
        _selected.remove(sessionId);
    else
        _selected.insert(sessionId);
    queueRebuild();
}

// Entering selection mode needs at least one selected row, so the first finished session is picked
// to start with. It is the newest as long as forBow lists the newest first, since finished() keeps
// that order. Any earlier selection is replaced.
void TuningScreen::selectNewest()
{
    const QList<TuningSession> done = finished();
    if (!done.isEmpty() && done.first().id)
        _selected = {*done.first().id};
    queueRebuild();
}

void TuningScreen::setShowAdvanced(bool on)
{
    _showAdvanced = on;
    queueRebuild();
}

// Keeps sessions with a finish time, in the order forBow gives them, so callers may read
// finishedAt without a check. With no bow the list is empty.
QList<TuningSession> TuningScreen::finished() const
{
    QList<TuningSession> list;
    if (!_bowId)
        return list;
    for (const TuningSession &session : _services.get<TuningRepository>().forBow(*_bowId))
        if (session.finishedAt)
            list.append(session);
    return list;
}

// Decides which workflows the bow's page offers. Plain ones are in for everyone; an advanced one
// needs an advanced archer, the switch on this page, being the current stage of the path, or an
// earlier session on this bow. Workflows are returned in the form for this kind of bow, so their
// step counts can differ from those in all().
QList<TuningWorkflow> TuningScreen::visibleWorkflows() const
{
    QList<TuningWorkflow> list;
    if (!_bowId)
        return list;
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    // No active archer and an empty experience both count as beginner, so a new user starts with
    // the short list.
    const QString experience = archer && !archer->experience.isEmpty() ? archer->experience : QStringLiteral("beginner");
    const bool everything = experience == QLatin1String("advanced") || _showAdvanced;
    const auto &tuning = _services.get<TuningRepository>();
    const BowKind kind = tuningparts::kindOfBow(_services, _bowId);
    const std::optional<TuningPathStep> current =
        TuningPath::currentStep(TuningPath::forBow(*_bowId, tuning.sessions(), kind));
    const QList<TuningSession> sessions = tuning.forBow(*_bowId);
    for (const TuningWorkflow &workflow : TuningWorkflow::all()) {
        // Unfinished sessions count as well, so an advanced workflow that was begun stays in the
        // list after the switch is turned off again.
        const bool used = std::any_of(sessions.cbegin(), sessions.cend(),
                                      [&](const TuningSession &s) { return s.workflow == workflow.id; });
        if (everything || !workflow.advanced || (current && current->stage.id == workflow.id) || used)
            list.append(workflow.forBow(kind));
    }
    return list;
}

// Adds the sections from top to bottom. The section methods called after the empty-state return
// dereference bow.id without a check, so they must stay below that return.
void TuningScreen::buildBody(QVBoxLayout *column)
{
    column->addWidget(new TutorialCard(QStringLiteral("Tuning")));
    const auto &profiles = _services.get<ProfileRepository>();
    const std::optional<BowProfile> bow = profiles.bowById(_bowId);
    // Covers no chosen bow, an id that no longer matches a saved bow, and a bow without an id. The
    // text then depends on whether there are other bows to choose from or none at all.
    if (!bow || !bow->id) {
        const bool hasBows = !profiles.bows().isEmpty();
        auto *open = new QPushButton(QStringLiteral("Open Gear"));
        open->setObjectName(QStringLiteral("open-gear"));
        connect(open, &QPushButton::clicked, this, [this] { openGear(this); });
        EmptyStateOptions empty;
        empty.icon = stockIcon(QStringLiteral("build"));
        empty.title = hasBows ? QStringLiteral("Choose your bow to start tuning")
                              : QStringLiteral("Add your bow to start tuning");
        empty.message = hasBows ? QStringLiteral("Tuning follows your own bow, step by step. Pick which bow you are "
                                                 "shooting under Profile > Gear and it will be here ready to tune.")
                                : QStringLiteral("Tuning follows your own bow, step by step. Add it under Profile > Gear "
                                                 "(the catalog fills the numbers in for you) and it will be here ready "
                                                 "to tune.");
        empty.action = open;
        auto *state = new EmptyState(empty);
        state->setObjectName(QStringLiteral("empty-state"));
        column->addWidget(state);
        return;
    }

    // The picker works on ids, so bows without one are left out. Names are looked up when the
    // picker asks for them, and an id that has vanished meanwhile gets an empty label.
    QList<qint64> bowIds;
    for (const BowProfile &b : profiles.bows())
        if (b.id)
            bowIds << *b.id;
    column->addWidget(idPicker(
        QStringLiteral("Bow"), QStringLiteral("bow-picker"), bowIds,
        [&profiles](qint64 id) {
            const std::optional<BowProfile> found = profiles.bowById(id);
            return found ? found->displayName() : QString();
        },
        *bow->id, QStringLiteral("Add a new bow..."), [this](std::function<void(qint64)> added) { addBowFromPicker(this, _services, std::move(added)); },
        [this](qint64 id) { pickBow(id); }));

    addArrowBlock(column);
    addGuideCard(column, *bow);
    // The path card needs the database for its dismissed setting and takes it by reference, so
    // without a registered database the card is left out and the rest of the page still works.
    AppDatabase *db = _services.find<AppDatabase>();
    if (db) {
        QPointer<TuningScreen> self(this);
        const BowProfile shown = *bow;
        auto *pathCard = new DismissibleTuningPathCard(
            _services.get<TuningRepository>(), *db, shown,
            [self, shown](const QString &workflowId, const std::optional<TuningSession> &open) {
                if (!self)
                    return;
                // A stored session is opened directly. Otherwise the stage is started with
                // nullopt, which makes _startWorkflow skip the continue question, as the card has
                // already said that there is nothing to continue. A workflow id that byId does not
                // know is ignored.
                if (open && open->id) {
                    self->openSession(*open->id);
                } else if (const std::optional<TuningWorkflow> workflow = TuningWorkflow::byId(workflowId)) {
                    self->_startWorkflow(shown, *workflow, std::nullopt);
                }
            });
        // The card assumes a compound until told otherwise, so the real kind must be set for the
        // stages to be counted by the right steps.
        pathCard->setBowKind(tuningparts::kindOfBow(_services, bow->id));
        column->addWidget(pathCard);
    }
    addOpenSessions(column, *bow);
    addWorkflows(column, *bow);
    addReminders(column, *bow);
    addHistory(column, *bow);
}

// Shared by the bow and arrow pickers. onChosen runs for a real change: an empty choice or the id
// already shown does nothing, so picking the current bow again does not replace the page.
QWidget *TuningScreen::idPicker(const QString &label, const QString &name, const QList<qint64> &ids,
                                std::function<QString(qint64)> labelOf, qint64 current, const QString &addLabel,
                                std::function<void(std::function<void(qint64)>)> onAdd,
                                std::function<void(qint64)> onChosen)
{
    OptionPickerField<qint64>::Items items;
    items.options = std::vector<qint64>(ids.cbegin(), ids.cend());
    items.labelOf = [labelOf](const qint64 &id) { return labelOf(id); };
    items.value = current;
    items.addLabel = addLabel;
    items.onAdd = [onAdd = std::move(onAdd)](std::function<void(const qint64 &)> added) { onAdd(std::move(added)); };
    items.onChanged = [this, current, onChosen](const std::optional<qint64> &id) {
        // Runs onChosen from the event loop, after the picker has finished its own handler,
        // because the choice can rebuild or replace the page that holds the picker. With this
        // screen as context the call is dropped if the screen is destroyed first.
        if (id && *id != current)
            QTimer::singleShot(0, this, [onChosen, chosen = *id] { onChosen(chosen); });
    };
    // A bow or arrow added while the page rebuilt its pickers is still chosen here.
    items.owner = this;
    auto *picker = new OptionPickerField<qint64>(profiles::pickerOptions(label), std::move(items));
    picker->setObjectName(name);
    return picker;
}

void TuningScreen::addArrowBlock(QVBoxLayout *column)
{
    const auto &profiles = _services.get<ProfileRepository>();
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    const QList<ArrowProfile> arrows = profiles.arrows();
    // Shows the active archer's arrow. If there is no archer, or its arrow can't be found, the
    // first saved arrow stands in; the note below appears when there are no arrows at all.
    std::optional<ArrowProfile> arrow = archer ? profiles.arrowById(archer->activeArrowId) : std::nullopt;
    if (!arrow && !arrows.isEmpty())
        arrow = arrows.first();
    if (!arrow) {
        QLabel *note = smallMuted(
            QStringLiteral("Add an arrow under Profile > Gear so paper-tear reads can allow for its fletching."));
        note->setObjectName(QStringLiteral("arrow-note"));
        column->addWidget(note);
        return;
    }
    QList<qint64> arrowIds;
    for (const ArrowProfile &a : arrows)
        if (a.id)
            arrowIds << *a.id;
    column->addWidget(idPicker(
        QStringLiteral("Arrow"), QStringLiteral("arrow-picker"), arrowIds,
        [&profiles](qint64 id) {
            const std::optional<ArrowProfile> found = profiles.arrowById(id);
            return found ? found->displayName() : QString();
        },
        arrow->id.value_or(0), QStringLiteral("Add a new arrow..."),
        [this](std::function<void(qint64)> added) { addArrowFromPicker(this, _services, std::move(added)); },
        [this](qint64 id) { pickArrow(id); }));
    column->addWidget(smallMuted(QStringLiteral(
        "Picking an arrow here makes it your active arrow everywhere -- Home and the other tools too.")));

    const Fletching fletching = Fletching::fromArrow(arrow);
    // A count below 2 is treated like a missing one. With 1 vane the line says "vane count
    // unknown"; with 3 vanes but no style it shows the fletching summary in the brackets; with
    // both set it says that tears are read allowing for it.
    const bool countUnknown = !fletching.vaneCount || *fletching.vaneCount < 2;
    const QString line =
        countUnknown || !fletching.vaneStyle
            ? QStringLiteral("Fletching not fully set (")
                  + (countUnknown ? QStringLiteral("vane count unknown") : fletching.summary())
                  + QStringLiteral(") -- add vane count and style so paper tears are read correctly.")
            : QStringLiteral("Fletching: ") + fletching.summary() + QStringLiteral(". Paper tears are read allowing for it.");
    auto *row = new QHBoxLayout;
    QLabel *text = bodyText(line);
    text->setObjectName(QStringLiteral("fletching-line"));
    row->addWidget(text, 1);
    QPushButton *edit = textButton(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("edit-arrow"));
    // The arrow is copied into the handler, since the local optional is gone by the time the
    // button is clicked.
    connect(edit, &QPushButton::clicked, this, [this, chosen = *arrow] { showArrowForm(this, _services, chosen); });
    row->addWidget(edit);
    column->addLayout(row);
}

void TuningScreen::addGuideCard(QVBoxLayout *column, const BowProfile &bow)
{
    // An empty result means that the library has no system for this bow. The card then names the
    // bow itself and promises general advice, and the guide screen opens either way.
    const std::optional<BowTuningSystem> system = BowTuningGuideScreen::systemFor(bow);
    auto *guide = new TapCard([this, bow] { push(new BowTuningGuideScreen(_services, bow, TearDir::nockLeft)); });
    guide->setObjectName(QStringLiteral("guide-card"));
    auto *row = new QHBoxLayout(guide);
    row->setContentsMargins(14, 12, 10, 12);
    row->addWidget(new StockIconBox(QStringLiteral("menu_book"), 24, &ColorScheme::primary));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = heading(system ? system->brand + QLatin1Char(' ') + system->name
                                   : QStringLiteral("Tuning guide for ") + bow.displayName(),
                            1.05);
    title->setObjectName(QStringLiteral("guide-title"));
    texts->addWidget(title);
    texts->addWidget(smallMuted(system ? QStringLiteral("How your bow is tuned: diagrams, steps, limits and sources")
                                       : QStringLiteral("General advice -- this maker isn't in the library yet")));
    row->addLayout(texts, 1);
    row->addWidget(new StockIconBox(QStringLiteral("chevron_right"), 20, &ColorScheme::onSurfaceVariant));
    column->addWidget(guide);
}

// One tile per unfinished session of this bow; the section with its header is left out when there
// are none.
void TuningScreen::addOpenSessions(QVBoxLayout *column, const BowProfile &bow)
{
    auto &tuning = _services.get<TuningRepository>();
    const QList<TuningSession> open = tuning.openSessions(*bow.id);
    if (open.isEmpty())
        return;
    const ColorScheme &s = schemeOf(this);
    column->addWidget(new SectionHeader(QStringLiteral("Continue where you left off")));
    for (const TuningSession &session : open) {
        const std::optional<TuningWorkflow> workflow =
            TuningWorkflow::byId(session.workflow, tuningparts::kindOfBow(_services, bow.id));
        // A session can name a workflow that byId does not know. The tile then shows the raw id as
        // its title, with no progress text and an empty bar, and it can still be opened or
        // discarded.
        const QString title = workflow ? workflow->title : session.workflow;
        const qint64 id = session.id.value_or(0);
        auto *tile = new TapCard([this, id] { openSession(id); });
        tile->setObjectName(QStringLiteral("open-") + session.workflow);
        auto *inner = new QVBoxLayout(tile);
        inner->setContentsMargins(14, 10, 8, 12);
        auto *top = new QHBoxLayout;
        top->addWidget(new StockIconBox(tuningparts::workflowIcon(session.workflow), 22, &ColorScheme::primary));
        top->addWidget(heading(title, 1.05), 1);
        QToolButton *discard = iconButton(QStringLiteral("close"), QStringLiteral("Discard this unfinished session"));
        discard->setObjectName(QStringLiteral("discard"));
        DestructiveControls::mark(discard);
        connect(discard, &QToolButton::clicked, this, [this, id, title] {
            // Discarding deletes the stored session, so it waits for a confirmed answer. The title
            // and id are copied into the handler because the loop variables do not outlive this
            // method.
            confirmDelete(this, QStringLiteral("Discard this ") + title.toLower() + QStringLiteral(" session?"),
                          QStringLiteral("Your progress so far will be lost."),
                          [this, id](bool confirmed) {
                              if (!confirmed)
                                  return;
                              removeSession(id);
                          },
                          QStringLiteral("Discard"));
        });
        top->addWidget(discard);
        inner->addLayout(top);
        const QString progress = workflow ? progressText(*workflow, session, true) : QString();
        QString stepTitle;
        if (workflow) {
            const int first = workflow->firstOpenStep(session.steps);
            // When every step is answered the index equals the step count, so reading the title
            // without this check would run past the list. The line then reads "Ready to finish"
            // without a step name.
            if (first < workflow->steps.size())
                stepTitle = QStringLiteral(": ") + workflow->steps[first].title;
        }
        QLabel *line = smallMuted(progress + stepTitle + QStringLiteral(" · started ") + monthDay(session.startedAt));
        line->setObjectName(QStringLiteral("open-line"));
        inner->addWidget(line);
        // The share of the steps before the first open one: index 2 of 5 steps gives 0.4. The cast
        // keeps the division from being done in whole numbers, and a workflow without steps gives
        // 0 instead of dividing by zero.
        const double share = workflow && !workflow->steps.isEmpty()
                                 ? double(workflow->firstOpenStep(session.steps)) / workflow->steps.size()
                                 : 0.0;
        inner->addWidget(new tuningparts::ProgressLine(share, color(s.surfaceContainerHighest), color(s.primary)));
        auto *resume = new QPushButton(stockIcon(QStringLiteral("arrow_forward"), QPalette::ButtonText),
                                       QStringLiteral("Continue"));
        resume->setObjectName(QStringLiteral("continue"));
        connect(resume, &QPushButton::clicked, this, [this, id] { openSession(id); });
        inner->addWidget(resume);
        column->addWidget(tile);
    }
}

void TuningScreen::addWorkflows(QVBoxLayout *column, const BowProfile &bow)
{
    column->addWidget(new SectionHeader(QStringLiteral("Start a tune")));
    auto &tuning = _services.get<TuningRepository>();
    const QList<TuningSession> sessions = tuning.forBow(*bow.id);
    const QList<TuningWorkflow> visible = visibleWorkflows();
    for (const TuningWorkflow &workflow : visible) {
        // Finds the latest finish time by comparing all of them, so it does not depend on the
        // order of the sessions. Unfinished ones are skipped, and with none finished the tile says
        // that it is not done yet.
        std::optional<QDateTime> last;
        for (const TuningSession &session : sessions)
            if (session.workflow == workflow.id && session.finishedAt && (!last || *session.finishedAt > *last))
                last = session.finishedAt;
        auto *tile = new TapCard([this, bow, workflow] {
            // The unfinished session is looked up at the moment of the tap and not when the tile
            // is built, so the continue question reflects what is stored by then.
            _startWorkflow(bow, workflow, _services.get<TuningRepository>().openFor(*bow.id, workflow.id));
        });
        tile->setObjectName(QStringLiteral("workflow-") + workflow.id);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(14, 10, 10, 10);
        row->addWidget(new StockIconBox(tuningparts::workflowIcon(workflow.id), 22, &ColorScheme::primary), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(heading(workflow.title, 1.05));
        QLabel *subtitle = smallMuted(workflow.summary + QLatin1Char('\n') + QString::number(workflow.steps.size())
                                      + QStringLiteral(" steps · ")
                                      + (last ? QStringLiteral("last finished ") + monthDayYear(*last)
                                              : QStringLiteral("not done on this bow yet")));
        subtitle->setObjectName(QStringLiteral("workflow-subtitle"));
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        row->addWidget(new StockIconBox(QStringLiteral("chevron_right"), 20, &ColorScheme::onSurfaceVariant));
        column->addWidget(tile);
    }
    // Plain workflows are in the visible list for everyone, so the difference consists of advanced
    // ones. With 8 in all and 6 visible the button says "Show 2 advanced workflows too", and with
    // 7 visible it uses the singular.
    const qsizetype hidden = TuningWorkflow::all().size() - visible.size();
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    const bool advanced = archer && archer->experience == QLatin1String("advanced");
    if (hidden > 0) {
        QPushButton *more = textButton(QStringLiteral("Show ") + QString::number(hidden) + QStringLiteral(" advanced workflow")
                                       + (hidden == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" too"));
        more->setObjectName(QStringLiteral("show-advanced"));
        more->setIcon(stockIcon(QStringLiteral("expand_more")));
        connect(more, &QPushButton::clicked, this, [this] { setShowAdvanced(true); });
        column->addWidget(more, 0, Qt::AlignLeft);
    } else if (_showAdvanced && !advanced) {
        QPushButton *less = textButton(QStringLiteral("Hide the advanced workflows"));
        less->setObjectName(QStringLiteral("hide-advanced"));
        less->setIcon(stockIcon(QStringLiteral("expand_less")));
        connect(less, &QPushButton::clicked, this, [this] { setShowAdvanced(false); });
        column->addWidget(less, 0, Qt::AlignLeft);
    }
}

void TuningScreen::addReminders(QVBoxLayout *column, const BowProfile &bow)
{
    QPushButton *add = textButton(QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("add-reminder"));
    add->setIcon(stockIcon(QStringLiteral("event_note")));
    connect(add, &QPushButton::clicked, this, [this, id = bow.id] {
        ReminderFormOptions options;
        options.bowId = id;
        PageBuilders::of(_services).runShowReminderForm(this, options);
    });
    column->addWidget(new SectionHeader(QStringLiteral("Maintenance reminders"), add));
    QList<MaintenanceReminder> shown;
    // Without a reminder repository the list stays empty and the note is shown. A reminder that
    // has no bow applies to all of them and appears on each bow's page; one tied to another bow is
    // skipped.
    if (const auto *reminders = _services.find<ReminderRepository>()) {
        for (const MaintenanceReminder &r : reminders->reminders())
            if (r.category == QLatin1String("maintenance") && (!r.bowId || r.bowId == bow.id))
                shown.append(r);
    }
    if (shown.isEmpty()) {
        QLabel *note = smallMuted(QStringLiteral("Recurring jobs -- wax the string, check timing, tighten screws -- show "
                                                 "on the Home calendar and notify when due."));
        note->setObjectName(QStringLiteral("reminders-note"));
        column->addWidget(note);
        return;
    }
    const Clock &clock = _services.find<Clock>() ? _services.get<Clock>() : Clock::system();
    // Midnight at the start of today, so a reminder due at any time today is not yet overdue. One
    // dated yesterday compares as earlier and is marked.
    const QDateTime today(clock.now().date(), QTime(0, 0));
    QFrame *list = card(nullptr, 6, 2);
    list->setObjectName(QStringLiteral("reminders"));
    for (const MaintenanceReminder &reminder : shown) {
        const bool overdue = reminder.nextDate < today;
        auto *tile = new TapCard([this, reminder] {
            ReminderFormOptions options;
            options.existing = reminder;
            options.bowId = reminder.bowId;
            PageBuilders::of(_services).runShowReminderForm(this, options);
        });
        tile->setObjectName(QStringLiteral("reminder"));
        // An invalid QVariant clears the property, so that the row does not carry a role of its
        // own inside the shared card.
        tile->setProperty("role", QVariant());
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(8, 6, 6, 6);
        row->addWidget(new StockIconBox(QStringLiteral("build"), 20, overdue ? &ColorScheme::error : &ColorScheme::onSurfaceVariant));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(bodyText(reminder.title));
        QString line = (overdue ? QStringLiteral("Overdue · ") : QString()) + QStringLiteral("next ")
                       + monthDay(reminder.nextDate) + QStringLiteral(" · ") + reminder.intervalText();
        if (reminder.lastDone)
            line += QStringLiteral(" · last ") + monthDay(*reminder.lastDone);
        QLabel *detail = smallMuted(line);
        detail->setObjectName(QStringLiteral("reminder-line"));
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        QPushButton *done = textButton(QStringLiteral("Done"));
        done->setObjectName(QStringLiteral("done"));
        connect(done, &QPushButton::clicked, this, [this, reminder] {
            // A failure is logged and the reminder stays as it was. On success the row is not
            // touched here, since the constructor watches the reminder repository.
            try {
                _services.get<ReminderRepository>().markDone(reminder);
            } catch (const std::exception &error) {
                ErrorLog::record(QStringLiteral("Tuning reminder"), error);
            }
        });
        row->addWidget(done);
        cardLayout(list)->addWidget(tile);
    }
    column->addWidget(list);
}

// Draws the finished sessions in one of two modes: with nothing selected a tap opens the session
// and each row has a delete button, while with a selection a tap toggles the row and a checkbox
// takes the button's place.
void TuningScreen::addHistory(QVBoxLayout *column, const BowProfile &)
{
    const QList<TuningSession> done = finished();
    if (done.isEmpty())
        return;
    // Ids of sessions deleted meanwhile leave the selection.
    QSet<qint64> live;
    for (const TuningSession &session : done)
        if (session.id)
            live.insert(*session.id);
    // Must happen before the mode and the counts are worked out. If the last selected session was
    // deleted elsewhere, the set becomes empty here and the page leaves selection mode by itself.
    _selected.intersect(live);
    const bool selecting = !_selected.isEmpty();
    QPushButton *select = textButton(!selecting                       ? QStringLiteral("Select")
                                     : _selected.size() == done.size() ? QStringLiteral("None")
                                                                       : QStringLiteral("Select all"));
    select->setObjectName(QStringLiteral("select"));
    // The button steps through the states: "Select" picks the newest row, "Select all" takes the
    // whole list and "None" clears it. With 3 sessions that is 1 selected, then 3, then 0. The
    // handler holds the mode and ids of this build, and each change queues a rebuild that makes a
    // new button.
    connect(select, &QPushButton::clicked, this, [this, selecting, live] {
        if (!selecting)
            selectNewest();
        else if (_selected.size() == live.size())
            _selected.clear(), queueRebuild();
        else
            _selected = live, queueRebuild();
    });
    column->addWidget(new SectionHeader(QStringLiteral("History"), select));
    if (selecting) {
        auto *bar = new QHBoxLayout;
        QLabel *count = bodyText(QString::number(_selected.size()) + QStringLiteral(" selected"));
        count->setObjectName(QStringLiteral("selected-count"));
        bar->addWidget(count, 1);
        QPushButton *cancel = textButton(QStringLiteral("Cancel"), true);
        cancel->setObjectName(QStringLiteral("cancel-selection"));
        connect(cancel, &QPushButton::clicked, this, [this] {
            _selected.clear();
            queueRebuild();
        });
        bar->addWidget(cancel);
        auto *remove = new QPushButton(QStringLiteral("Delete"));
        remove->setObjectName(QStringLiteral("delete-selected"));
        setButtonVariant(remove, "destructive");
        connect(remove, &QPushButton::clicked, this, &TuningScreen::deleteSelected);
        bar->addWidget(remove);
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("selection-bar"));
        holder->setLayout(bar);
        column->addWidget(holder);
    }
    for (const TuningSession &session : done) {
        const qint64 id = session.id.value_or(0);
        const std::optional<TuningWorkflow> workflow = TuningWorkflow::byId(session.workflow);
        // The mode is fixed into the handler when the row is built, so a change of mode takes
        // effect through the rebuild that toggle queues. The second callback toggles in both
        // modes, which gives another way into selection mode, starting at this row.
        auto *tile = new TapCard(
            [this, id, selecting] {
                if (selecting)
                    toggle(id);
                else
                    openSession(id);
            },
            [this, id] { toggle(id); });
        tile->setObjectName(QStringLiteral("history-row"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(14, 8, 8, 8);
        row->addWidget(new StockIconBox(QStringLiteral("check"), 20, &ColorScheme::primary));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(bodyText(workflow ? workflow->title : session.workflow));
        QStringList parts{monthDayYear(*session.finishedAt), QStringLiteral("Finished")};
        if (!session.notes.isEmpty())
            parts << session.notes;
        QLabel *line = smallMuted(parts.join(QStringLiteral(" · ")));
        line->setObjectName(QStringLiteral("history-line"));
        texts->addWidget(line);
        row->addLayout(texts, 1);
        if (selecting) {
            auto *check = new QCheckBox;
            check->setObjectName(QStringLiteral("history-check"));
            check->setChecked(_selected.contains(id));
            // Connected to clicked and not to toggled, so a state set by code, as in the
            // setChecked call above, does not change the selection.
            connect(check, &QCheckBox::clicked, this, [this, id] { toggle(id); });
            row->addWidget(check);
        } else {
            QToolButton *remove = iconButton(QStringLiteral("delete"), QStringLiteral("Delete"));
            remove->setObjectName(QStringLiteral("delete-session"));
            DestructiveControls::mark(remove);
            connect(remove, &QToolButton::clicked, this, [this, id] {
                confirmDelete(this, QStringLiteral("Delete this session?"), QStringLiteral("Its step notes will be lost."),
                              [this, id](bool confirmed) {
                                  if (!confirmed)
                                      return;
                                  removeSession(id);
                              });
            });
            row->addWidget(remove);
        }
        column->addWidget(tile);
    }
}

// Returns nullptr without asking when nothing is selected, otherwise the confirmation dialog. The
// sessions are removed in its callback, after this method has returned.
QDialog *TuningScreen::deleteSelected()
{
    const qsizetype count = _selected.size();
    if (count == 0)
        return nullptr;
    return confirmDelete(this,
                         QStringLiteral("Delete ") + QString::number(count) + QStringLiteral(" session")
                             + (count == 1 ? QString() : QStringLiteral("s")) + QLatin1Char('?'),
                         QStringLiteral("Their step notes will be lost."), [this](bool confirmed) {
                             if (!confirmed)
                                 return;
                             // The ids are copied out before the set is cleared, and the loop runs
                             // on the copy because a rebuild prunes _selected in addHistory. A
                             // QSet has no fixed order, so sorting makes the removals run from the
                             // lowest id up.
                             QList<qint64> ids = _selected.values();
                             std::sort(ids.begin(), ids.end());
                             _selected.clear();
                             for (const qint64 id : ids)
                                 removeSession(id);
                             // Clearing the selection is no repository change, so the rebuild is
                             // queued by hand; this way the selection bar goes away even if every
                             // removal failed.
                             queueRebuild();
                         });
}
