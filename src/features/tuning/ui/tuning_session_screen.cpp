/*
 * Runs one guided tuning session as a page: a header, the steps one at a time, then a summary
 * where the session is finished or reopened. A draft of the session is the working state; a step
 * edit replaces it with a changed copy, saves it and rebuilds the whole body, while typed notes
 * are saved after a pause and without a rebuild. The step and summary builders read the workflow
 * unchecked, so they may run only after loading has found one. Finishing saves and closes the page
 * before it celebrates and offers the next stage, which opens a new session page.
 */
#include "features/tuning/ui/tuning_session_screen.h"

#include "celebration/celebration_service.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/catalog/catalog_store.h"
#include "data/profile_repository.h"
#include "data/tuning_repository.h"
#include "features/tuning/bow_step_advice.h"
#include "features/tuning/bow_tuning_notes.h"
#include "features/tuning/tuning_step_rules.h"
#include "features/tuning/ui/tuning_parts.h"
#include "features/tuning/ui/tuning_step_page.h"
#include "support/clock.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/brand_app_bar.h"
#include "widgets/form_actions.h"
#include "widgets/form_controls.h"
#include "widgets/frame_pacer.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/focus_keeper.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/keyboard/focus_memory.h"
#include "widgets/list_parts.h"
#include "widgets/multi_line_field.h"
#include "widgets/typed_input.h"

#include <QApplication>
#include <QScopeGuard>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace listparts;
using namespace tuningsteps;

namespace {

// The bar of one segment per step under the header.
class StepSegments : public QWidget
{
public:
    StepSegments(int count, int current) : _count(count), _current(current)
    {
        setObjectName(QStringLiteral("step-segments"));
        setFixedHeight(6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Without steps the width below would be divided by zero.
        if (_count <= 0)
            return;
        const ColorScheme &s = schemeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double gap = 4;
        // The gaps come off first and the rest is shared out. At 320 wide with 5 steps a segment
        // is (320 - 16) / 5 = 60.8, and the third starts at 2 * 64.8 = 129.6.
        const double w = (width() - gap * (_count - 1)) / _count;
        for (int i = 0; i < _count; ++i) {
            // Steps already passed and the current one share the primary colour, the current one
            // at 45 % opacity. On the summary the current index equals the count, so no segment
            // matches it and all are drawn as passed.
            QColor c = i < _current ? color(s.primary) : i == _current ? color(s.primary) : color(s.outlineVariant);
            if (i == _current)
                c.setAlphaF(0.45);
            p.setBrush(c);
            p.drawRoundedRect(QRectF(i * (w + gap), 0, w, height()), 3, 3);
        }
    }

private:
    int _count;
    int _current;
};

QPushButton *filledButton(const QString &text, const QString &icon = {})
{
    auto *button = new QPushButton(text);
    if (!icon.isEmpty())
        button->setIcon(stockIcon(icon, QPalette::ButtonText));
    return button;
}

// notDone leaves the switch for the return at the end, which also gives the function a value for a
// state outside the enum.
QString summaryIcon(SummaryState state)
{
    switch (state) {
    case SummaryState::dialedIn: return QStringLiteral("check");
    case SummaryState::leftOpen: return QStringLiteral("error_outline");
    case SummaryState::skipped: return QStringLiteral("close");
    case SummaryState::notDone: break;
    }
    return QStringLiteral("radio_button_unchecked");
}

} // namespace

TuningSessionScreen::TuningSessionScreen(ServiceRegistry &services, Opening opening, QWidget *parent)
    : QWidget(parent),
      _services(services),
      _repo(services.get<TuningRepository>()),
      _clock(services.find<Clock>() ? services.get<Clock>() : Clock::system()),
      _timers(services.find<TimerScheduler>()),
      _opening(std::move(opening)),
      _outer(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("TuningSessionScreen"));
    // Without a registered scheduler the page keeps one of its own. _timers is the pointer used
    // from here on, whichever of the two it points to.
    if (!_timers) {
        _ownTimers = std::make_unique<QtTimerScheduler>();
        _timers = _ownTimers.get();
    }
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
    // Until the session is found, a change in the repository is a new chance to load it.
    // Afterwards the draft is what counts, and the page's own saves must not set off a rebuild.
    connect(&_repo, &Repository::changed, this, [this] {
        if (!_loaded)
            rebuild();
    });
    // Bow, arrow and texts on the page come from the profiles, so a change rebuilds it. Queued, so
    // that the body is replaced after the change signal has returned and not in the middle of
    // whatever sent it.
    connect(&services.get<ProfileRepository>(), &Repository::changed, this, [this] {
        if (_loaded)
            QMetaObject::invokeMethod(this, &TuningSessionScreen::rebuild, Qt::QueuedConnection);
    });
    rebuild();
}

TuningSessionScreen::~TuningSessionScreen()
{
    // Disposal saves nothing of its own; notes typed a moment ago and still waiting
    // for the pause are written (the page went without Back: a section reset).
    writePendingNow();
}

// The index runs one past the steps: with 4 steps 0 to 3 are steps and 4 is the summary. Without a
// workflow this is false, so callers that need steps test the workflow too.
bool TuningSessionScreen::onSummary() const
{
    return _workflow && _index >= _workflow->steps.size();
}

// Fills the draft once. rebuild calls it each time, but after the first success it returns at
// once, so edits in the draft are not overwritten by the stored session.
void TuningSessionScreen::load()
{
    if (_loaded)
        return;
    // The page is opened either with a session, which may not be stored yet and then has no id, or
    // with the id of a stored one.
    std::optional<TuningSession> found;
    if (const auto *given = std::get_if<TuningSession>(&_opening))
        found = *given;
    else
        found = _repo.byId(std::get<qint64>(_opening));
    // _loaded stays false, so rebuild shows the bare bar and the next change in the repository
    // tries again.
    if (!found)
        return;
    _loaded = true;
    _draft = *found;
    _notes = _draft.notes;
    _workflow = TuningWorkflow::byId(_draft.workflow, tuningparts::kindOfBow(_services, _draft.bowId));
    // Places the page once, at the step firstOpenStep picks from the saved entries; after that the
    // index changes only through navigation.
    if (_workflow && !_positioned) {
        _positioned = true;
        _index = _workflow->firstOpenStep(_draft.steps);
    }
}

// Looks the bow up on each call, so an edited profile takes effect at the next rebuild.
// buildStepBar finds the step's entry by the adapted step's id, so adapting must leave the id as
// it is.
TuningStep TuningSessionScreen::adapted(const TuningStep &step) const
{
    const std::optional<BowProfile> bow = _services.get<ProfileRepository>().bowById(_draft.bowId);
    return adaptStepForBow(step, _draft.workflow, bow ? systemForBow(*bow) : std::nullopt);
}

// Prefers the active archer's chosen arrow. With no archer, no choice, or a choice that is no
// longer stored, the first stored arrow stands in; the result is empty when there are no arrows at
// all.
std::optional<ArrowProfile> TuningSessionScreen::arrow() const
{
    const auto &profiles = _services.get<ProfileRepository>();
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    if (archer)
        if (std::optional<ArrowProfile> chosen = profiles.arrowById(archer->activeArrowId))
            return chosen;
    const QList<ArrowProfile> arrows = profiles.arrows();
    return arrows.isEmpty() ? std::nullopt : std::optional<ArrowProfile>(arrows.first());
}

// Counts as right-handed while no archer is active.
bool TuningSessionScreen::rightHanded() const
{
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    return !archer || archer->rightHanded;
}

// Builds a whole new body from the draft and swaps it for the old one. It can be called from a
// click inside the old body, which is why that one is released with deleteLater and not deleted on
// the spot.
void TuningSessionScreen::rebuild()
{
    load();
    int scroll = 0;
    // Identifies the page shown by index and number of attempts, with -1 for the summary or no
    // workflow. An edit to step 2 during its first attempt keeps {2, 1} and so the scroll
    // position; when the count rises to 2, {2, 2} counts as a new page that starts at the top.
    const std::pair<int, int> shown{_index, _workflow && !onSummary()
                                                ? int(attemptsOf(entryOf(_draft.steps, _workflow->steps[_index].id)).size())
                                                : -1};
    if (_scroll && shown == _shownPage)
        scroll = _scroll->verticalScrollBar()->value();
    // The old body goes once the new one shows with the keys on their place in it, so
    // that they move there straight (a step's "Read again", "Skip this step" clicked),
    // not through whatever Qt would give them to as the old one hides.
    QWidget *const old = _body;
    const bool keysHere = old && isVisible() && FocusLanding::keysLostOrInside(old);
    // The control with the keys, known among its like (the option cards of a step)
    // by its place, for the same step built again.
    const FocusMemory keysOn = keysHere ? FocusMemory::take(old) : FocusMemory();
    const bool sameStep = shown == _shownPage;
    // These point into the old body. They are cleared here because the early return below does not
    // set them again, and the old body is about to go.
    _scroll = nullptr;
    _page = nullptr;
    _notesField = nullptr;
    // A guard, so the swap happens on the early return as well as at the end. By the time it runs
    // _body is the new body; old is null on the first build.
    const auto dropOld = qScopeGuard([this, old, keysHere, keysOn, sameStep] {
        // A child added to a visible parent starts out hidden, and handKeys needs controls that
        // can already take the keys.
        _body->show();
        if (keysHere)
            handKeys(keysOn, sameStep);
        if (old) {
            _outer->removeWidget(old);
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
    });
    _body = new QWidget(this);
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Takes the old body's place in the layout, where both stand until the guard removes the old
    // one. The first body goes to the end.
    _outer->insertWidget(old ? _outer->indexOf(old) : _outer->count(), _body);

    BrandAppBar::Options bar;
    bar.icon = QStringLiteral("tune");
    bar.showBackAtRoot = true;
    // With no session found, or a workflow id that is not known, the page is a title bar with a
    // way back; the code below may rely on both.
    if (!_loaded || !_workflow) {
        bar.title = QStringLiteral("Tuning");
        column->addWidget(new BrandAppBar(bar));
        column->addStretch(1);
        return;
    }
    bar.title = _workflow->title;
    // The icon tells whether there are notes. Typing does not rebuild the page, so it is brought
    // up to date when the notes sheet closes or at the next step edit.
    QToolButton *notes = iconButton(_notes.isEmpty() ? QStringLiteral("event_note") : QStringLiteral("description"),
                                    QStringLiteral("Session notes"));
    notes->setObjectName(QStringLiteral("notes-button"));
    connect(notes, &QToolButton::clicked, this, &TuningSessionScreen::openNotesSheet);
    QToolButton *remove = iconButton(QStringLiteral("delete"), QStringLiteral("Delete session"));
    remove->setObjectName(QStringLiteral("delete-button"));
    DestructiveControls::mark(remove);
    connect(remove, &QToolButton::clicked, this, &TuningSessionScreen::_cancel);
    bar.actions = {notes, remove};
    column->addWidget(new BrandAppBar(bar));
    column->addWidget(buildHeader());

    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("session-scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto *holder = new QWidget;
    auto *inner = new QVBoxLayout(holder);
    inner->setContentsMargins(16, 12, 16, 16);
    const bool summary = onSummary();
    _page = summary ? buildSummary() : buildStepPage(_workflow->steps[_index]);
    inner->addWidget(_page);
    inner->addStretch(1);
    area->setWidget(holder);
    // The stretch gives the scroll area all spare height, so header and button bar stay in view
    // while the step scrolls.
    column->addWidget(area, 1);
    _scroll = area;
    // Must come before _shownPage is updated. An edit within the same step and attempt swaps the
    // body without a fade, so picking an option does not make the page flicker.
    if (_shownPage.first >= 0 && shown != _shownPage)
        fadeIn(holder);
    _shownPage = shown;
    // The bar takes the adapted step, whereas buildStepPage takes the catalog's, adapts it itself
    // and keeps both in its model.
    column->addWidget(summary ? buildSummaryBar() : buildStepBar(adapted(_workflow->steps[_index])));
    if (scroll > 0)
        area->verticalScrollBar()->setValue(scroll);
}

void TuningSessionScreen::handKeys(const FocusMemory &keysOn, bool sameStep)
{
    // The control they were on when it is there again and can take them (the same
    // step's), else the first control of the step shown (the next step's). The same
    // step's control at work ("Read again" while it reads) gets them back once it works.
    QWidget *control = sameStep && !keysOn.isEmpty() ? keysOn.sameControl(_body) : nullptr;
    if (!control)
        control = FocusLanding::firstControl(_page ? _page : _body);
    // A step page may have nothing that takes the keys; then the whole body is searched, bars
    // included.
    if (!control)
        control = FocusLanding::firstControl(_body);
    if (control)
        FocusKeeper::handOn(control, sameStep ? keysOn : FocusMemory(), _body);
}

// The effect belongs to the page and the animation to the effect, so a page replaced halfway
// through takes both along. Once the fade ends the effect is removed, because a widget with a
// graphics effect is painted through an extra offscreen step.
void TuningSessionScreen::fadeIn(QWidget *page)
{
    auto *effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(0.0);
    page->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(fadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    _fade = fade;
    QPointer<QWidget> target(page);
    connect(fade, &QPropertyAnimation::finished, page, [target] {
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    fade->start();
}

bool TuningSessionScreen::fading() const
{
    return _fade && _fade->state() == QAbstractAnimation::Running;
}

// Needs a workflow. A bow that is no longer stored shows as "Bow". The index counts from 0, so
// index 2 of 7 reads "Step 3 of 7", while the segments get the index unchanged.
QWidget *TuningSessionScreen::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("progress-header"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 8, 16, 6);
    column->setSpacing(6);
    const std::optional<BowProfile> bow = _services.get<ProfileRepository>().bowById(_draft.bowId);
    QLabel *line = smallMuted((bow ? bow->displayName() : QStringLiteral("Bow")) + QStringLiteral(" · ")
                              + sessionDate(_draft.startedAt));
    line->setObjectName(QStringLiteral("header-line"));
    column->addWidget(line);
    const int count = int(_workflow->steps.size());
    column->addWidget(new StepSegments(count, _index));
    QLabel *where = smallMuted(onSummary() ? QStringLiteral("Summary")
                                           : QStringLiteral("Step %1 of %2").arg(_index + 1).arg(count));
    where->setObjectName(QStringLiteral("step-count"));
    column->addWidget(where);
    return header;
}

// Collects what the page shows into a model and what it can do into actions. The entry, the record
// and the reading mark are all looked up by the catalog step's id, the same key that _set and the
// photo reads write under.
QWidget *TuningSessionScreen::buildStepPage(const TuningStep &catalogStep)
{
    const auto &profiles = _services.get<ProfileRepository>();
    StepPageModel model;
    model.workflowId = _draft.workflow;
    model.catalogStep = catalogStep;
    model.step = adapted(catalogStep);
    model.entry = entryOf(_draft.steps, catalogStep.id);
    model.bow = profiles.bowById(_draft.bowId);
    model.rightHanded = rightHanded();
    model.arrow = arrow();
    model.fletching = Fletching::fromArrow(model.arrow);
    model.reading = _readingStep == catalogStep.id;
    if (_records.contains(catalogStep.id))
        model.record = _records.value(catalogStep.id);
    model.prior = _priorStepResult(_repo, model.bow ? model.bow->id : std::nullopt, _draft.workflow, catalogStep.id,
                                   _draft.id);
    model.database = _services.find<AppDatabase>();
    model.clock = &_clock;
    model.timers = FrameTime::of(_services).timers;
    // The notes need a known bow. Gear is added when an active archer with an id exists; otherwise
    // the notes are worked out with an empty gear list.
    if (model.bow) {
        const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
        const TuningNoteContext context{CatalogStore::instance().data(),
                                        archer && archer->id ? _services.get<ArcherRepository>().gearFor(*archer->id)
                                                             : QList<GearItem>{}};
        // The notes are extras: if one of them throws, the error is logged and the step is shown
        // with those worked out before it.
        try {
            if (model.entry && model.entry->contains(resultKey))
                model.bowTip = BowTuningNotes::_specific(context, model.bow, _draft.workflow, catalogStep,
                                                         model.entry->value(resultKey));
            if (catalogStep.id == QLatin1String("centershot"))
                model.centreShotNote = BowTuningNotes::_centerShot(context, model.bow);
            if (catalogStep.id == QLatin1String("hasYoke"))
                model.yokeNote = BowTuningNotes::_yokeInfo(context, model.bow);
            if (_draft.workflow == QLatin1String("stabilizers"))
                model.stabilizers = BowTuningNotes::_stabilizerSetup(context, *model.bow);
        } catch (const std::exception &error) {
            ErrorLog::record(QStringLiteral("Tuning notes"), error);
        }
    }
    StepPageActions actions;
    actions.holder = this;
    const QString stepId = catalogStep.id;
    // Queued, because _set rebuilds and takes away the very page whose control is still sending
    // its signal. With the screen as context the call is dropped if the screen is destroyed first.
    actions.set = [this, stepId](const StepEntry &patch) {
        QMetaObject::invokeMethod(this, [this, stepId, patch] { _set(stepId, patch); }, Qt::QueuedConnection);
    };
    actions.photoChanged = [this, catalogStep](const std::optional<QString> &photo) {
        QMetaObject::invokeMethod(
            this,
            [this, catalogStep, photo] {
                // Stored before the read starts, so the photo stays with the session even if the
                // read fails. A removed photo is stored as an empty text and starts no read.
                _set(catalogStep.id, {{QStringLiteral("photo"), photo.value_or(QString())}});
                if (!photo)
                    return;
                // A tear photo goes to the tear reader even when the step has a photo hint as
                // well; a step with neither just keeps the photo.
                if (catalogStep.tearPhoto)
                    _readTear(catalogStep.id, *photo);
                else if (catalogStep.photoHint)
                    _readStepPhoto(adapted(catalogStep), *photo);
            },
            Qt::QueuedConnection);
    };
    // Takes the photo from the draft at the moment of the click, so it is the one now stored. A
    // step without an entry or photo gives an empty text and nothing happens.
    actions.readAgain = [this, catalogStep] {
        const QString photo = entryOf(_draft.steps, catalogStep.id).value_or(StepEntry{}).value(QStringLiteral("photo"));
        if (photo.isEmpty())
            return;
        if (catalogStep.tearPhoto)
            _readTear(catalogStep.id, photo);
        else if (catalogStep.photoHint)
            _readStepPhoto(adapted(catalogStep), photo);
    };
    return new TuningStepPage(model, std::move(actions));
}

QWidget *TuningSessionScreen::buildStepBar(const TuningStep &step)
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("step-bar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 12);
    // The last argument marks the last step: with 5 steps it is true at index 4.
    const StepBarChoice choice =
        stepBar(step, entryOf(_draft.steps, step.id), _index == int(_workflow->steps.size()) - 1);
    if (_index > 0) {
        auto *back = new QPushButton(QStringLiteral("Back"));
        back->setObjectName(QStringLiteral("back"));
        setButtonVariant(back, "outlined");
        connect(back, &QPushButton::clicked, this, [this] { goTo(_index - 1); });
        row->addWidget(back);
    }
    if (!choice.sideLabel.isEmpty()) {
        QPushButton *side = textButton(choice.sideLabel);
        side->setObjectName(QStringLiteral("side"));
        // The status is captured by value, since choice is a local that is gone by the time of the
        // click.
        connect(side, &QPushButton::clicked, this, [this, status = choice.leaveStatus] { _leaveStep(status); });
        row->addWidget(side);
    }
    row->addStretch(1);
    QPushButton *main = filledButton(choice.mainLabel,
                                     choice.kind == StepBarKind::needsChange ? QStringLiteral("sync") : QString());
    main->setObjectName(QStringLiteral("main"));
    // Without a result the main button is disabled and the step can be left just by the side
    // button, if there is one, or by Back. A result that needs a change starts another attempt at
    // the same step; a good one marks it "ok" and moves on.
    switch (choice.kind) {
    case StepBarKind::noResult:
        main->setEnabled(false);
        break;
    case StepBarKind::needsChange:
        connect(main, &QPushButton::clicked, this, [this, id = step.id] { _newAttempt(id); });
        break;
    case StepBarKind::good:
        connect(main, &QPushButton::clicked, this, [this] { _leaveStep(QStringLiteral("ok")); });
        break;
    }
    row->addWidget(main);
    return bar;
}

QWidget *TuningSessionScreen::buildSummary()
{
    const ColorScheme &s = schemeOf(this);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("summary-page"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel *title = heading(_draft.finishedAt ? QStringLiteral("Session finished") : QStringLiteral("How it went"), 1.5);
    title->setObjectName(QStringLiteral("summary-heading"));
    column->addWidget(title);
    column->addWidget(smallMuted(QStringLiteral("Tap a step to go back to it.")));
    QFrame *list = card(nullptr, 4, 0);
    list->setObjectName(QStringLiteral("summary-card"));
    for (int i = 0; i < _workflow->steps.size(); ++i) {
        const TuningStep &step = _workflow->steps[i];
        const SummaryRow row = summaryRow(step, i, entryOf(_draft.steps, step.id));
        if (i > 0) {
            auto *divider = new QFrame;
            setStyleRole(divider, "divider");
            cardLayout(list)->addWidget(divider);
        }
        auto *tile = new tuningparts::TapCard([this, i] { goTo(i); });
        tile->setObjectName(QStringLiteral("summary-row-") + step.id);
        // An invalid QVariant removes the dynamic property, so style rules that look for a role
        // value do not match the tile inside the list card.
        tile->setProperty("role", QVariant());
        auto *line = new QHBoxLayout(tile);
        line->setContentsMargins(10, 8, 8, 8);
        // Skipped and not done share the muted colour, so the icon alone tells them apart.
        const QColor tint = row.state == SummaryState::dialedIn   ? color(s.primary)
                            : row.state == SummaryState::leftOpen ? QColor(tuningparts::amber)
                                                                  : color(s.onSurfaceVariant);
        line->addWidget(new StockIconBox(summaryIcon(row.state), 22, tint));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(bodyText(row.title));
        QLabel *subtitle = smallMuted(row.subtitle);
        subtitle->setObjectName(QStringLiteral("summary-subtitle"));
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        line->addWidget(new StockIconBox(QStringLiteral("chevron_right"), 20, &ColorScheme::onSurfaceVariant));
        cardLayout(list)->addWidget(tile);
    }
    column->addWidget(list);
    column->addWidget(new SectionHeader(QStringLiteral("Notes")));
    // Gets its text before textChanged is connected, so filling it does not count as an edit.
    _notesField = new MultiLineField(_notes);
    _notesField->setTabChangesFocus(true);
    _notesField->setObjectName(QStringLiteral("notes"));
    markInputKept(_notesField);
    _notesField->setPlaceholderText(QStringLiteral("what moved, by how much, what the group did…"));
    // Room for three lines plus 18 for the frame and margins: with a line spacing of 20 that is
    // 78.
    _notesField->setFixedHeight(_notesField->fontMetrics().lineSpacing() * 3 + 18);
    // The lambda keeps its own pointer to the field, because rebuild clears _notesField while the
    // old field still exists.
    connect(_notesField, &QPlainTextEdit::textChanged, this,
            [this, field = _notesField] { setNotes(field->toPlainText()); });
    column->addWidget(_notesField);
    return page;
}

// Offers Finish while the session is open and Reopen once it has a finishing time. Back leads to
// the last step, index 4 of 5 steps; without steps it would lead to the summary again, so it is
// left out.
QWidget *TuningSessionScreen::buildSummaryBar()
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("summary-bar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 12);
    if (!_workflow->steps.isEmpty()) {
        auto *back = new QPushButton(QStringLiteral("Back"));
        back->setObjectName(QStringLiteral("back"));
        setButtonVariant(back, "outlined");
        connect(back, &QPushButton::clicked, this, [this] { goTo(int(_workflow->steps.size()) - 1); });
        row->addWidget(back);
    }
    row->addStretch(1);
    if (!_draft.finishedAt) {
        QPushButton *finish = filledButton(QStringLiteral("Finish session"), QStringLiteral("flag"));
        finish->setObjectName(QStringLiteral("finish"));
        connect(finish, &QPushButton::clicked, this, &TuningSessionScreen::_finish);
        row->addWidget(finish);
    } else {
        auto *again = new QPushButton(stockIcon(QStringLiteral("sync")), QStringLiteral("Reopen session"));
        again->setObjectName(QStringLiteral("reopen"));
        setButtonVariant(again, "outlined");
        connect(again, &QPushButton::clicked, this, &TuningSessionScreen::reopen);
        row->addWidget(again);
    }
    return bar;
}

// Saves the draft and takes over the id and uuid it was stored under, so that later saves update
// that session and do not add another. An error is logged and not passed on; the edit stays in the
// draft and goes along with the next save.
void TuningSessionScreen::_persist()
{
    const bool first = !_draft.id.has_value();
    try {
        // The first save comes before the other unfinished sessions are dropped, so nothing is
        // dropped if it fails, and dropOtherOpen is given the session as stored.
        const TuningSession stored = _repo.save(_draft);
        if (first)
            _repo.dropOtherOpen(stored);
        _draft.id = stored.id;
        _draft.uuid = stored.uuid;
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Tuning session save"), error);
    }
}

// The way step edits reach the draft: merge the patch, save at once, rebuild. The draft already
// holds notes that are still waiting for their timer, so they are written here too. Does nothing
// before the session is loaded.
void TuningSessionScreen::_set(const QString &stepId, const StepEntry &patch)
{
    if (!_loaded)
        return;
    TuningSessionChanges changes;
    changes.steps = withPatch(_draft.steps, stepId, patch);
    _draft = _draft.copyWith(changes, _clock);
    _dirty = true;
    _persist();
    rebuild();
}

// Notes the step's id and raises the index before calling _set, so the one rebuild in there
// already shows the next page. From index 4 of 5 steps the index becomes 5, which is the summary.
void TuningSessionScreen::_leaveStep(const QString &status)
{
    if (!_workflow || onSummary())
        return;
    const QString stepId = _workflow->steps[_index].id;
    ++_index;
    _set(stepId, {{QStringLiteral("status"), status}});
}

// Replaces the step's whole entry instead of patching it, and stays on the same step. When
// newAttemptEntry has nothing to give, the draft is left alone and nothing is saved.
void TuningSessionScreen::_newAttempt(const QString &stepId)
{
    const std::optional<StepEntry> next = newAttemptEntry(entryOf(_draft.steps, stepId), _clock.now());
    if (!next)
        return;
    TuningSteps steps = _draft.steps;
    steps[stepId] = *next;
    TuningSessionChanges changes;
    changes.steps = steps;
    _draft = _draft.copyWith(changes, _clock);
    _dirty = true;
    _persist();
    rebuild();
}

void TuningSessionScreen::goTo(int index)
{
    if (!_workflow)
        return;
    // The upper end is the number of steps, not the last index, so that the summary can be
    // reached: with 5 steps, -1 becomes 0 and 9 becomes 5. Moving about saves nothing.
    _index = std::clamp(index, 0, int(_workflow->steps.size()));
    rebuild();
}

// Puts the text into the draft at once but delays the save, starting the wait again at each
// change, so a word typed without a pause is written once. It does not rebuild, which would
// replace the field being typed in.
void TuningSessionScreen::setNotes(const QString &notes)
{
    if (!_loaded || notes == _notes)
        return;
    _notes = notes;
    TuningSessionChanges changes;
    changes.notes = notes;
    _draft = _draft.copyWith(changes, _clock);
    _dirty = true;
    cancelNotesTimer();
    // The scheduler may be a shared one that outlives the page, so the callback checks that the
    // page still exists.
    QPointer<TuningSessionScreen> self(this);
    _notesTimer = _timers->schedule(notesDelayMs, [self] {
        if (!self)
            return;
        // A set timer means that notes are waiting to be written, so it is cleared once it has
        // fired.
        self->_notesTimer.reset();
        self->_persist();
    });
}

// Stops the delayed save without writing anything. The text is in the draft already, so a caller
// that wants it kept follows with _persist.
void TuningSessionScreen::cancelNotesTimer()
{
    if (_notesTimer)
        _timers->cancel(*_notesTimer);
    _notesTimer.reset();
}

void TuningSessionScreen::closeSaving()
{
    cancelNotesTimer();
    // A session that was opened and left untouched is not saved, so starting a workflow and going
    // straight back stores nothing.
    if (_dirty)
        _persist();
    closeCurrentPage(this);
}

void TuningSessionScreen::backRequested()
{
    closeSaving();
}

// A pending timer is the sign of unwritten notes; without one there is nothing to do. Cancelling
// it first keeps the same text from being saved a second time.
void TuningSessionScreen::writePendingNow()
{
    if (!_notesTimer)
        return;
    cancelNotesTimer();
    _persist();
}

void TuningSessionScreen::_finish()
{
    if (!_workflow)
        return;
    // Notes still waiting are part of the draft and go out with the save below.
    cancelNotesTimer();
    TuningSessionChanges changes;
    changes.finishedAt = _clock.now();
    _draft = _draft.copyWith(changes, _clock);
    _dirty = true;
    // Has to come before the next stage is worked out, because that reads the bow's sessions from
    // the repository and must find this one finished.
    _persist();
    const TuningWorkflow workflow = *_workflow;
    const qint64 bowId = _draft.bowId;
    const bool clean = workflow.isClean(_draft.steps);
    // The offer names a stage still to do for this bow, never one already done.
    const std::optional<TuningStage> next = TuningPath::stageToDoAfter(
        workflow.id, TuningPath::forBow(bowId, _repo.forBow(bowId), tuningparts::kindOfBow(_services, bowId)));
    // Looked up while the page is still in the stack. What is needed after closing is held in
    // locals, so nothing below touches the page, which may be gone by then.
    QPointer<NavigationStack> navigator = NavigationStack::of(this);
    ServiceRegistry &services = _services;
    closeCurrentPage(this);
    // A workflow off the path, or one whose steps are not all clean, ends here without a
    // celebration or an offer.
    if (!TuningPath::isOnPath(workflow.id) || !clean)
        return;
    if (auto *celebrations = services.find<CelebrationService>()) {
        Celebration celebration;
        celebration.title = workflow.title + QStringLiteral(" done");
        celebration.subtitle = next ? QStringLiteral("Next up: ") + next->title + QLatin1Char('.')
                                    : QStringLiteral("Every stage is done -- your bow is tuned.");
        celebration.heading = QStringLiteral("Stage complete");
        celebration.icon = tuningparts::celebrationIcon(workflow.id);
        celebrations->celebrate(celebration);
    }
    // The offer is a child of the navigator and deletes itself when it is done, so no pointer is
    // kept. It is made even when there is no celebration service.
    if (next && navigator)
        new NextStageOffer(navigator, services, bowId, *next);
}

void TuningSessionScreen::reopen()
{
    if (!_loaded || !_draft.finishedAt)
        return;
    TuningSessionChanges changes;
    changes.reopen = true;
    _draft = _draft.copyWith(changes, _clock);
    _dirty = true;
    // Only one unfinished session of a workflow is kept per bow: the one reopened here
    // stays, any newer unfinished one goes, as with starting over.
    try {
        // _persist drops other open sessions just on a first save, and this session already has an
        // id, so it is done here. It has its own try, so a failure does not keep the reopened
        // session from being saved.
        _repo.dropOtherOpen(_draft);
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Tuning session save"), error);
    }
    _persist();
    rebuild();
}

// Asks before deleting and returns the open dialog, or null when there was nothing stored to
// delete: a draft without an id is simply closed, along with notes still waiting to be saved.
QDialog *TuningSessionScreen::_cancel()
{
    // Stopped first, so that a delayed save cannot write the session again after it has been
    // deleted.
    cancelNotesTimer();
    if (!_draft.id) {
        closeCurrentPage(this);
        return nullptr;
    }
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("delete-session-dialog"));
    dialog->setWindowTitle(QStringLiteral("Delete this tuning session?"));
    dialog->setMinimumWidth(360);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(heading(QStringLiteral("Delete this tuning session?"), 1.2));
    column->addWidget(bodyText(QStringLiteral("It's already saved with your progress so far; this removes it from "
                                              "History instead of just closing the screen.")));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *keep = textButton(QStringLiteral("Keep it"));
    keep->setObjectName(QStringLiteral("keep"));
    auto *remove = new QPushButton(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("delete"));
    setButtonVariant(remove, "destructive");
    connect(keep, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(remove, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(keep);
    row->addWidget(remove);
    column->addLayout(row);
    whenDialogFinishes(dialog, this, [this](int outcome) {
        // Keeping the session, by the button or by dismissing the dialog, still leaves the page;
        // closeSaving writes the notes whose timer was stopped above.
        if (outcome != QDialog::Accepted) {
            closeSaving();
            return;
        }
        try {
            if (_draft.id)
                _repo.remove(*_draft.id);
        } catch (const std::exception &error) {
            ErrorLog::record(QStringLiteral("Tuning session delete"), error);
        }
        // Closes directly, not through closeSaving, which would save the draft just removed. If
        // the removal failed, the page closes all the same and the error is in the log.
        closeCurrentPage(this);
    });
    // Does not block, so the answer arrives in the callback above after this method has returned.
    dialog->open();
    return dialog;
}

// Edits the same notes as the field on the summary, through setNotes and its delayed save. Both
// callbacks hold the page by guarded pointer, since the sheet can still be open when the page
// goes.
QDialog *TuningSessionScreen::openNotesSheet()
{
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    QPointer<TuningSessionScreen> self(this);
    return openAdaptiveSheet(
        [self](AdaptiveSheet &) -> QWidget * {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("notes-sheet"));
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(20, 12, 20, 20);
            column->addWidget(heading(QStringLiteral("Session notes"), 1.3));
            auto *field = new MultiLineField(self ? self->_notes : QString());
            field->setTabChangesFocus(true);
            field->setObjectName(QStringLiteral("notes"));
            markInputKept(field);
            field->setPlaceholderText(QStringLiteral("what moved, by how much, what the group did…"));
            field->setFixedHeight(field->fontMetrics().lineSpacing() * 4 + 18);
            QObject::connect(field, &QPlainTextEdit::textChanged, content, [self, field] {
                if (self)
                    self->setNotes(field->toPlainText());
            });
            column->addWidget(field);
            // Queued, because the field is not yet part of a shown sheet while its content is
            // being built.
            QMetaObject::invokeMethod(field, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
            return content;
        },
        this,
        [self](const std::optional<QVariant> &) {
            // Brings the notes icon and the summary's field up to date, which setNotes leaves
            // alone while typing.
            if (self && self->_loaded)
                self->rebuild();
        },
        options);
}

// Holds the offer of the next stage back until the celebration is over. It first waits 300 ms,
// then either prompts at once or listens for the celebration to end. If that takes 4 seconds the
// prompt follows then; after another 30 seconds of waiting the offer is given up.
NextStageOffer::NextStageOffer(NavigationStack *navigator, ServiceRegistry &services, qint64 bowId, TuningStage stage)
    : QObject(navigator), _navigator(navigator), _services(services), _bowId(bowId), _stage(std::move(stage)),
      _timers(services.find<TimerScheduler>())
{
    if (!_timers) {
        _ownTimers = std::make_unique<QtTimerScheduler>();
        _timers = _ownTimers.get();
    }
    QPointer<NextStageOffer> self(this);
    _timer = _timers->schedule(300, [self] {
        if (!self)
            return;
        // This timer has fired, so its id is forgotten before a new one may take its place; settle
        // and the destructor cancel whatever is set.
        self->_timer.reset();
        auto *celebrations = self->_services.find<CelebrationService>();
        if (!celebrations || !celebrations->current()) {
            self->settle(true);
            return;
        }
        // The signal may come for other changes too, so it counts only when no celebration is
        // current any more.
        self->_listening = connect(celebrations, &CelebrationService::changed, self, [self, celebrations] {
            if (self && !celebrations->current())
                self->settle(true);
        });
        self->_timer = self->_timers->schedule(30000, [self] {
            if (self) {
                self->_timer.reset();
                self->settle(false);
            }
        });
    });
}

// The navigator can be destroyed while the offer still waits; the pending callback and the
// connection end with it.
NextStageOffer::~NextStageOffer()
{
    if (_timer)
        _timers->cancel(*_timer);
    disconnect(_listening);
}

// Ends the wait once and for all: the connection and the timer go first, so neither can bring a
// second prompt. A navigator that is gone or hidden gets none. It runs inside the offer's own
// callbacks, hence deleteLater.
void NextStageOffer::settle(bool done)
{
    disconnect(_listening);
    if (_timer)
        _timers->cancel(*_timer);
    _timer.reset();
    if (done && _navigator && _navigator->isVisible())
        promptNextTuningStage(_navigator, _services, _bowId, _stage);
    deleteLater();
}

// Shows the stage in a sheet and, if the archer starts it, opens a new session page for it. The
// sheet closes with true for Start and false for "Not now"; onClosed, if given, runs after either.
void promptNextTuningStage(QWidget *context, ServiceRegistry &services, qint64 bowId, const TuningStage &stage,
                           std::function<void()> onClosed)
{
    AdaptiveSheetOptions options;
    options.showDragHandle = true;
    QPointer<QWidget> navigatorOf = context;
    ServiceRegistry *registry = &services;
    // Captured by reference below. It names the registered or the system clock, not an object
    // local to this function, so the callback can use it after the function has returned.
    const Clock &clock = services.find<Clock>() ? services.get<Clock>() : Clock::system();
    const BowKind kind = tuningparts::kindOfBow(services, bowId);
    openAdaptiveSheet(
        [stage, kind](AdaptiveSheet &sheet) -> QWidget * {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("next-stage-sheet"));
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(24, 12, 24, 20);
            column->setSpacing(10);
            column->addWidget(new StockIconBox(tuningparts::celebrationIcon(stage.id), 36,
                                               &ColorScheme::primary),
                              0, Qt::AlignHCenter);
            QLabel *title = heading(QStringLiteral("Next up: ") + stage.title, 1.4);
            title->setAlignment(Qt::AlignHCenter);
            column->addWidget(title);
            QLabel *summary = bodyText(stage.summaryFor(kind));
            summary->setAlignment(Qt::AlignHCenter);
            column->addWidget(summary);
            if (stage.advanced) {
                QLabel *line = smallMuted(QStringLiteral(
                    "This one is a step up from the basics -- worth doing once paper tuning is clean."));
                line->setObjectName(QStringLiteral("advanced-line"));
                line->setAlignment(Qt::AlignHCenter);
                column->addWidget(line);
            }
            QPushButton *start = filledButton(QStringLiteral("Start ") + stage.title.toLower(), QStringLiteral("arrow_forward"));
            start->setObjectName(QStringLiteral("start"));
            QObject::connect(start, &QPushButton::clicked, &sheet, [&sheet] { sheet.closeWith(true); });
            column->addWidget(start);
            QPushButton *later = textButton(QStringLiteral("Not now"));
            later->setObjectName(QStringLiteral("not-now"));
            QObject::connect(later, &QPushButton::clicked, &sheet, [&sheet] { sheet.closeWith(false); });
            column->addWidget(later);
            return content;
        },
        context,
        [navigatorOf, registry, bowId, stage, &clock, onClosed](const std::optional<QVariant> &value) {
            // A sheet closed without a value counts as "Not now", and nothing is opened if the
            // context widget is gone by then.
            if (value && value->toBool() && navigatorOf) {
                // Has no id, so nothing is stored yet; the page saves it with the first edit.
                TuningSession session;
                session.bowId = bowId;
                session.workflow = stage.id;
                session.startedAt = clock.now();
                auto *page = new TuningSessionScreen(*registry, session);
                // The context may be the navigation stack itself, as when the offer passes its
                // navigator, or a widget inside one. With no stack to be found nobody would take
                // over the page, so it is deleted.
                if (auto *stack = qobject_cast<NavigationStack *>(navigatorOf.data()))
                    stack->push(page);
                else if (NavigationStack *nav = NavigationStack::of(navigatorOf))
                    nav->push(page);
                else
                    delete page;
            }
            if (onClosed)
                onClosed();
        },
        options);
}
