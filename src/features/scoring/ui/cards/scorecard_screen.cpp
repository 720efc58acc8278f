/*
 * Scores a round target by target: each archer gets one score per target, either from a value chip
 * or from a tap on the drawn target. build lays out the page for _currentTarget and adds what the
 * course knows about that station; archerRow makes the controls, whose presses pass through tap or
 * directly to record and on to the repository. The CardFrame hooks look for targets still to
 * score, so moving on can skip ones already done. The menu actions each read the round afresh, ask
 * in a dialog where needed and write back only the fields they change.
 */
#include "features/scoring/ui/cards/scorecard_screen.h"

#include "data/catalog/catalog_data.h"
#include "data/course_repository.h"
#include "data/shoot_repository.h"
#include "features/scoring/rounds/round_rules.h"
#include "features/scoring/scoring_system.h"
#include "features/scoring/ui/cards/card_parts.h"
#include "features/scoring/ui/score_dialogs.h"
#include "features/scoring/ui/zone_target.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/catalog_photo.h"
#include "widgets/form_controls.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace RoundRules;

namespace {

// The station's photo, large, without blocking; it deletes itself once closed.
void showPhoto(QWidget *context, const QString &path)
{
    // The window is the parent, not the card, so a rebuild of the page underneath doesn't take the
    // open photo away.
    auto *dialog = new QDialog(context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Station photo"));
    auto *column = new QVBoxLayout(dialog);
    auto *picture = new QLabel(dialog);
    // Fits the photo into 80% of the window without distorting it: in a window of 1000 by 800 the
    // box is 800 by 640, and a photo of 1600 by 1200 is shown at 800 by 600. A smaller photo is
    // enlarged to the box in the same way.
    picture->setPixmap(QPixmap(path).scaled(context->window()->size() * 0.8, Qt::KeepAspectRatio,
                                            Qt::SmoothTransformation));
    column->addWidget(picture);
    dialog->open();
}

} // namespace

// The header shows texts and a photo from the course, so a change in the course repository
// rebuilds the card as well. The connection ends by itself when the screen is destroyed.
ScorecardScreen::ScorecardScreen(ServiceRegistry &registry, qint64 roundId, QWidget *parent)
    : CardFrame(registry, roundId, advanceMs, parent), _courses(registry.get<CourseRepository>())
{
    setObjectName(QStringLiteral("ScorecardScreen"));
    connect(&_courses, &CourseRepository::changed, this, &ScorecardScreen::rebuild);
    rebuild();
}

// When no open target is left the index doesn't change, but the page is still rebuilt.
void ScorecardScreen::stepForward()
{
    // On to the next target still to score, past those scored before; it stays at the
    // last one to score.
    if (const auto current = round())
        if (const std::optional<int> next = nextOpenTarget(*current, _currentTarget))
            _currentTarget = *next;
    rebuild();
}

// Asks whether a score exists, not how high it is: a stored 0 counts as scored.
bool ScorecardScreen::archerOpen(const ShootRound &, const RoundArcher &archer) const
{
    return archer.scores.count(_currentTarget) == 0;
}

// Uses the same search as stepForward, so the card never announces a step that stepForward then
// wouldn't take.
bool ScorecardScreen::hasStepAfter(const ShootRound &round) const
{
    return nextOpenTarget(round, _currentTarget).has_value();
}

// Takes a 0-based index without checking it; build clamps it before use.
void ScorecardScreen::showTarget(int target)
{
    _currentTarget = target;
    rebuild();
}

// Makes a chip work as a switch. With 10 stored, a press on 10 clears the score and a press on 8
// replaces it. If the 10 came from a mark on the target, a press on 10 doesn't clear but records a
// plain 10 without a point.
void ScorecardScreen::tap(qint64 archerId, int value)
{
    const auto current = round();
    const RoundArcher *archer = current ? current->archerById(archerId) : nullptr;
    if (!archer || current->finishedAt)
        return;
    const auto score = archer->scores.find(_currentTarget);
    if (score != archer->scores.end() && score->second == value && !archer->hits.count(_currentTarget)) {
        _rounds.clearScore(archerId, _currentTarget);
        return;
    }
    record(archerId, value, std::nullopt);
}

// Stores the score for the shown target, replacing an earlier one if there is any. It doesn't
// check for a finished round itself: tap does so before calling, and archerRow gives the target no
// handler once the round is finished.
void ScorecardScreen::record(qint64 archerId, int value, std::optional<QPointF> hit)
{
    const int target = _currentTarget;
    const qint64 id = roundId();
    // The screen may be gone once the entry is stored, so it is tested before syncing, with the id
    // read in advance.
    const QPointer<ScorecardScreen> self(this);
    storeEntry([&] { _rounds.setScore(archerId, target, value, hit); });
    if (self)
        syncWhenShared(id);
}

void ScorecardScreen::build(const ShootRound &round, ScoreBarActions *bar, QMenu *menu, QVBoxLayout *body)
{
    // Only the first build chooses where to start; later ones keep the target the user is on.
    if (!_startChosen) {
        _currentTarget = startTarget(round);
        _startChosen = true;
    }
    // The target count can shrink between two builds, so the index is brought back into range
    // before anything is looked up with it.
    _currentTarget = clampIndex(_currentTarget, round.targetCount);
    const bool finished = round.finishedAt.has_value();
    const ScoringSystem &system = ScoringSystem::byId(round.scoringSystem);

    bar->addAction(QStringLiteral("Σ"), QStringLiteral("Totals"), [this] { showTotals(); });
    addLiveButton(bar, round);
    menu->addAction(QStringLiteral("Rename round"), this, [this] { rename(); });
    // The count can be changed by hand only for a round without a course.
    if (!round.courseId)
        menu->addAction(QStringLiteral("Change target count"), this, [this] { askTargetCount(); });
    // Only scoring systems that name a bonus get this entry. The tick shows the present state, and
    // choosing the entry turns it round.
    if (system.bonusLabel())
        menu->addAction((bonusOn(round) ? QStringLiteral("✓ ") : QString()) + *system.bonusLabel(), this,
                        [this] { switchBonus(); });
    if (!finished) {
        menu->addAction(QStringLiteral("End round"), this, [this] { endRound(); });
    } else {
        // The stack takes over the recap page when it is pushed; without a stack the page has no
        // owner and is deleted here.
        menu->addAction(QStringLiteral("Recap"), this, [this] {
            QWidget *recap = PageBuilders::of(_registry).makeShootRecap(roundId());
            if (NavigationStack *stack = NavigationStack::of(this))
                stack->push(recap);
            else
                delete recap;
        });
        menu->addAction(QStringLiteral("Reopen for edits"), this, [this] { askReopen(); });
    }
    menu->addAction(QStringLiteral("Delete round"), this, [this] { askDelete(QStringLiteral("scores")); });

    QWidget *page = body->parentWidget();
    if (QWidget *notice = PageBuilders::of(_registry).makeSharedSyncNotice(round))
        body->addWidget(notice);

    // Stays empty when the round has no course, the course can't be found, or its list is shorter
    // than the round: with 18 stations, index 18 of a 20-target round has none. The card then
    // works with the plain header.
    std::optional<CourseTarget> station;
    if (const auto course = _courses.byId(round.courseId))
        if (_currentTarget < course->targets.size())
            station = course->targets.at(_currentTarget);
    // Joined into a single line, so a station with a shot line reads "title · shot line · of 20 ·
    // system", and one without simply has a part less.
    QStringList parts;
    if (station) {
        parts << station->title();
        if (!station->shotLine().isEmpty())
            parts << station->shotLine();
    }
    parts << QStringLiteral("of %1 · %2").arg(round.targetCount).arg(system.name());
    QStringList lines{parts.join(QStringLiteral(" · "))};
    QList<QWidget *> extra;
    // The course stores only a path, and the file behind it may have been removed, so it is looked
    // for before the button is offered.
    if (station && station->photo && QFileInfo::exists(*station->photo)) {
        // Made without a parent, since the header it goes into doesn't exist yet; it is passed to
        // stepHeader in extra.
        auto *photo = new QPushButton(QStringLiteral("▣"));
        photo->setToolTip(QStringLiteral("Station photo"));
        photo->setObjectName(QStringLiteral("Station photo"));
        const QString path = *station->photo;
        connect(photo, &QPushButton::clicked, this, [this, path] { showPhoto(this, path); });
        extra << photo;
    }
    // Left empty without a station, which leaves the title untappable.
    std::function<void()> onTitle;
    if (station) {
        // Copied for the handler, because station is a local of this build and is gone by the time
        // the title is tapped.
        const QString title = station->title();
        const std::optional<QString> catalogId = station->targetCatalogId;
        onTitle = [this, title, catalogId] { showTargetSheet(title, catalogId); };
    }
    // The shown number is the index plus 1. "Next" goes to the neighbouring target even if it is
    // already scored, unlike stepForward, which skips those. A step is taken only if
    // userStepGoesAhead agrees.
    QWidget *header = stepHeader(
        page, QStringLiteral("Target %1").arg(_currentTarget + 1), lines, QString(),
        {QStringLiteral("Previous target"), _currentTarget >= 1,
         [this] {
             if (userStepGoesAhead(false))
                 showTarget(_currentTarget - 1);
         }},
        {QStringLiteral("Next target"), _currentTarget < round.targetCount - 1,
         [this] {
             if (userStepGoesAhead(true))
                 showTarget(_currentTarget + 1);
         }},
        extra, onTitle);
    if (station && !station->notes.isEmpty()) {
        auto *notes = new QLabel(station->notes, header);
        notes->setObjectName(QStringLiteral("stationNotes"));
        QFont italic = notes->font();
        italic.setItalic(true);
        notes->setFont(italic);
        notes->setAlignment(Qt::AlignCenter);
        // Depends on stepHeader: the header must contain a widget named "stepTitle" that has a
        // layout, as the result is used directly. Renaming it there means changing it here.
        header->findChild<QWidget *>(QStringLiteral("stepTitle"))->layout()->addWidget(notes);
    }
    body->addWidget(header);
    body->addWidget(progressLine(page, progress(_currentTarget, round.targetCount)));

    QVBoxLayout *list = scrollingList(page, body);
    for (const RoundArcher &archer : round.archers)
        list->addWidget(archerRow(round, archer, page));
    if (finished) {
        list->addWidget(centredLine(page, QStringLiteral("This round is finished.")));
    } else if (!round.archers.isEmpty() && fullyScored(round)) {
        // Appears once there are archers and all their targets have scores; until then the round
        // can be ended early from the menu.
        auto *finish = new QPushButton(QStringLiteral("⚑  Finish round"), page);
        finish->setObjectName(QStringLiteral("finishRound"));
        connect(finish, &QPushButton::clicked, this, [this] {
            // Finishing may delete this screen, so the recap follows only if it still exists.
            const QPointer<ScorecardScreen> self(this);
            _rounds.finishRound(roundId());
            if (self)
                replaceWithRecap();
        });
        list->addWidget(finish);
    }
    list->addStretch();
}

// Builds the controls of one archer for the shown target. The archer is borrowed for this call
// only, so the handlers keep the id and the value and leave the rest to tap and record.
QWidget *ScorecardScreen::archerRow(const ShootRound &round, const RoundArcher &archer, QWidget *parent)
{
    const bool finished = round.finishedAt.has_value();
    const ScoringSystem &system = ScoringSystem::byId(round.scoringSystem);
    const qint64 id = archer.id;
    const auto score = archer.scores.find(_currentTarget);
    // Unset means not scored yet, which is different from a score of 0: in the first case no chip
    // is selected, in the second the chip for 0 is, if the system has one.
    std::optional<int> points;
    if (score != archer.scores.end())
        points = score->second;
    const auto hitIt = archer.hits.find(_currentTarget);
    const std::optional<QPointF> hit = hitIt == archer.hits.end() ? std::nullopt : std::optional<QPointF>(hitIt->second);

    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("archerRow"));
    card->setProperty("archerId", id);
    card->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(card);
    column->addWidget(archerLine(card, archer.name, QString(), QString::number(archer.total()), QString()));
    auto *chips = new QHBoxLayout;
    for (int value : system.values()) {
        auto *chip = new QToolButton(card);
        chip->setObjectName(QStringLiteral("valueChip"));
        chip->setText(QString::number(value));
        chip->setCheckable(true);
        chip->setMinimumWidth(36);
        const bool selected = points == value;
        chip->setChecked(selected);
        // The first value of the system gets a colour of its own; the other values share the
        // second colour.
        if (selected)
            tint(chip, value == system.values().first() ? secondaryContainer(chip->palette())
                                                         : primaryContainer(chip->palette()));
        chip->setEnabled(!finished);
        connect(chip, &QToolButton::clicked, this, [this, id, value] { tap(id, value); });
        chips->addWidget(chip);
    }
    chips->addStretch();
    column->addLayout(chips);
    // Goes to record and not to tap, so hitting a spot worth the same points again moves the mark
    // instead of clearing the score.
    ZoneTarget::OnTap onTap;
    if (!finished)
        onTap = [this, id](QPointF at, int value) { record(id, value, at); };
    auto *animal = new ZoneTarget(system, hit, {}, onTap, bonusOn(round), 160, card);
    animal->setObjectName(QStringLiteral("animal"));
    column->addWidget(animal);
    // The points come from the stored score and not from the mark; a mark without a score would
    // read 0 points.
    auto *hint = new QLabel(hit ? QStringLiteral("Arrow marked · %1 points").arg(points.value_or(0))
                                : QStringLiteral("Tap the target where the arrow hit to score it from the ring"),
                            card);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(hint);
    return card;
}

// Makes a ranking from the round as it is when the sheet opens; the view isn't connected to later
// changes. If the round can't be read, only the title is shown.
QWidget *ScorecardScreen::totalsView(QWidget *parent) const
{
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("runningTotals"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(24, 8, 24, 16);
    auto *title = new QLabel(QStringLiteral("Running totals"), view);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);
    column->addWidget(title);
    const auto current = round();
    if (!current)
        return view;
    // Sorts a copy, so the order of archers on the card stays as it is. The sort is stable:
    // archers with equal totals keep their order from the round.
    QList<RoundArcher> order = current->archers;
    std::stable_sort(order.begin(), order.end(),
                     [](const RoundArcher &a, const RoundArcher &b) { return a.total() > b.total(); });
    int place = 0;
    for (const RoundArcher &archer : order) {
        auto *row = new QWidget(view);
        row->setObjectName(QStringLiteral("totalRow"));
        auto *line = new QHBoxLayout(row);
        // Places are simply counted up, so totals of 50, 48 and 48 get the places 1, 2 and 3.
        auto *badge = new QLabel(QString::number(++place), row);
        badge->setFixedSize(28, 28);
        badge->setAlignment(Qt::AlignCenter);
        // A radius of 14 on a badge of 28 by 28 makes it a full circle; the two have to change
        // together.
        badge->setStyleSheet(QStringLiteral("border-radius: 14px; background: %1;")
                                 .arg(primaryContainer(row->palette()).name()));
        line->addWidget(badge);
        // The number of stored scores serves as the number of targets done, so the totals can be
        // compared even when some archers are further along.
        auto *who = new QLabel(QStringLiteral("%1\n%2 of %3 targets")
                                   .arg(archer.name)
                                   .arg(archer.scores.size())
                                   .arg(current->targetCount),
                               row);
        line->addWidget(who, 1);
        auto *total = new QLabel(QString::number(archer.total()), row);
        total->setObjectName(QStringLiteral("total"));
        QFont large = total->font();
        large.setPointSizeF(large.pointSizeF() * 1.6);
        total->setFont(large);
        line->addWidget(total);
        column->addWidget(row);
    }
    return view;
}

void ScorecardScreen::showTotals()
{
    openAdaptiveSheet([this](AdaptiveSheet &sheet) { return totalsView(&sheet); }, this, {},
                      AdaptiveSheetOptions{.constraints = std::nullopt, .isScrollControlled = false,
                                           .showDragHandle = true});
}

// Shows what the catalogue has on the station's target. The id may be unset or unknown; then the
// line with brand and model is left out, while the heading and the picture are still added.
void ScorecardScreen::showTargetSheet(const QString &title, const std::optional<QString> &catalogId)
{
    openAdaptiveSheet(
        [&](AdaptiveSheet &sheet) {
            auto *view = new QWidget(&sheet);
            auto *column = new QVBoxLayout(view);
            column->setContentsMargins(24, 8, 24, 16);
            auto *heading = new QLabel(title, view);
            QFont big = heading->font();
            big.setPointSizeF(big.pointSizeF() * 1.4);
            heading->setFont(big);
            column->addWidget(heading);
            if (const auto target = CatalogData::instance().targetCatalogById(catalogId))
                column->addWidget(new QLabel(target->brand + QLatin1Char(' ') + target->model, view));
            CatalogPhoto::Options photo;
            photo.catalogId = catalogId;
            photo.width = 240;
            photo.height = 180;
            photo.radius = 12;
            photo.fallbackIcon = QStringLiteral("forest");
            photo.enlargeOnTap = true;
            auto *picture = new CatalogPhoto(photo, view);
            picture->setObjectName(QStringLiteral("catalogPhoto"));
            column->addWidget(picture);
            return view;
        },
        this, {}, AdaptiveSheetOptions{.constraints = std::nullopt, .isScrollControlled = false, .showDragHandle = true});
}

// Nothing is stored until the dialog is accepted, and then only the name is set in the changes.
void ScorecardScreen::rename()
{
    const auto current = round();
    if (!current)
        return;
    auto *dialog = new QDialog(window());
    dialog->setWindowTitle(QStringLiteral("Rename round"));
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(new QLabel(QStringLiteral("Rename round"), dialog));
    auto *field = new QLineEdit(current->name, dialog);
    field->setObjectName(QStringLiteral("renameField"));
    column->addWidget(field);
    auto *row = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    auto *save = new QPushButton(QStringLiteral("Save"), dialog);
    save->setObjectName(QStringLiteral("confirmAction"));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(save);
    column->addLayout(row);
    field->setFocus();
    whenDialogFinishes(dialog, this, [this, field](int result) {
        // The field belongs to the dialog, so its text has to be read while the dialog still
        // exists. A name of nothing but spaces is trimmed to nothing, and the old name stays.
        const QString name = field->text().trimmed();
        if (result == QDialog::Accepted && !name.isEmpty())
            _rounds.updateRound(roundId(), RoundChanges{.name = name});
    });
    dialog->open();
}

// Stores the new count and moves the card back if its target no longer exists: on index 19 with a
// new count of 15, it goes to index 14, shown as target 15.
void ScorecardScreen::changeTargetCount(int count)
{
    const QPointer<ScorecardScreen> self(this);
    _rounds.updateRound(roundId(), RoundChanges{.targetCount = count});
    if (self && _currentTarget >= count)
        showTarget(count - 1);
}

// Asks for a new count and warns, while the slider moves, how many scores that count would delete.
// The round itself changes only through changeTargetCount after "Save".
void ScorecardScreen::askTargetCount()
{
    const auto current = round();
    if (!current)
        return;
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("targetCountDialog"));
    dialog->setWindowTitle(QStringLiteral("Target count"));
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(new QLabel(QStringLiteral("Target count"), dialog));
    auto *row = new QHBoxLayout;
    auto *slider = new QSlider(Qt::Horizontal, dialog);
    // The slider holds its value within 5 to 40. A round with 3 targets therefore opens at 5, and
    // the first refresh writes that 5 into the label as well.
    slider->setRange(5, 40);
    slider->setValue(current->targetCount);
    auto *value = new QLabel(QString::number(current->targetCount), dialog);
    row->addWidget(slider, 1);
    row->addWidget(value);
    column->addLayout(row);
    auto *warning = new QLabel(dialog);
    warning->setObjectName(QStringLiteral("targetWarning"));
    warning->setWordWrap(true);
    setStyleRole(warning, "alertText");
    column->addWidget(warning);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    auto *save = new QPushButton(QStringLiteral("Save"), dialog);
    save->setObjectName(QStringLiteral("confirmAction"));
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    // The slider's value is the working count; the warning counts against the round
    // as it was when the dialog opened.
    const ShootRound snapshot = *current;
    // Takes copies of the pointers and of the round, because it runs long after this function has
    // returned. When scoresLost gives 4, the warning appears and the button reads "Save and delete
    // 4"; at 0 both go back to plain.
    auto refresh = [slider, value, warning, save, snapshot] {
        const int working = slider->value();
        value->setText(QString::number(working));
        const int lost = scoresLost(snapshot, working);
        warning->setVisible(lost > 0);
        warning->setText(lost > 0 ? targetCountWarning(working, lost) : QString());
        save->setText(lost > 0 ? QStringLiteral("Save and delete %1").arg(lost) : QStringLiteral("Save"));
    };
    connect(slider, &QSlider::valueChanged, dialog, refresh);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    // Connecting doesn't trigger valueChanged, so the label, the warning and the button are set
    // once by hand before the dialog opens.
    refresh();
    whenDialogFinishes(dialog, this, [this, slider](int result) {
        if (result == QDialog::Accepted)
            changeTargetCount(slider->value());
    });
    dialog->open();
}

// Turns the bonus round in a copy of the options, so the other options are written back as they
// were.
void ScorecardScreen::switchBonus()
{
    const auto current = round();
    if (!current)
        return;
    QJsonObject options = current->options;
    const QJsonValue bonus = options.value(QStringLiteral("bonus"));
    // A missing setting counts as on: missing or true becomes false, and only a stored false
    // becomes true.
    options.insert(QStringLiteral("bonus"), bonus.isBool() && !bonus.toBool());
    _rounds.updateRound(roundId(), RoundChanges{.options = options});
}

// Asks first, stating the result of unscoredTargets for the round as it is now. The answer acts on
// the id captured here.
void ScorecardScreen::endRound()
{
    const auto current = round();
    if (!current)
        return;
    confirmDelete(this, QStringLiteral("End round now?"), endThreeDMessage(unscoredTargets(*current)),
                  [this, id = current->id](bool confirmed) {
                      if (!confirmed)
                          return;
                      // Ending the round may remove this screen, so it is checked before the recap
                      // takes its place.
                      const QPointer<ScorecardScreen> self(this);
                      _rounds.endRound(id);
                      if (self)
                          replaceWithRecap();
                  },
                  QStringLiteral("End round"));
}
