/*
 * Shows a ring round one end at a time and passes each arrow to the repository as it is entered.
 * build lays out the page for _currentEnd with one archerCard per archer; the controls on a card
 * call back with the archer's id, and the actions that store or remove arrows read the round
 * afresh instead of trusting the copy the widgets were made from. What has to outlive a rebuild is
 * kept in members: the shown end, the numbering switch, the picked numbers, the open questions and
 * the kept remove button. The overridden CardFrame hooks answer from that same state whether the
 * card may move on.
 */
#include "features/scoring/ui/cards/end_scorecard_screen.h"

#include "data/shoot_repository.h"
#include "features/scoring/rounds/round_rules.h"
#include "features/scoring/ui/cards/card_parts.h"
#include "features/scoring/ui/face_target.h"
#include "features/scoring/ui/score_dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace RoundRules;

// The first rebuild is started here and not left to the base constructor: while CardFrame is being
// constructed, virtual calls do not yet reach this class's overrides, and the members they read
// are not initialised.
EndScorecardScreen::EndScorecardScreen(ServiceRegistry &registry, qint64 roundId, QWidget *parent)
    : CardFrame(registry, roundId, advanceMs, parent)
{
    setObjectName(QStringLiteral("EndScorecardScreen"));
    rebuild();
}

// Moves one end on and lets go of the kept remove button, which belongs to the end just left. When
// the round can't be read the index stays, but the page is still rebuilt.
void EndScorecardScreen::stepForward()
{
    if (const auto current = round()) {
        const RoundFormat &format = formatOf(*current);
        _currentEnd = clampIndex(_currentEnd + 1, format.ends());
    }
    _removeKeptFor.reset();
    rebuild();
}

// Judged for the shown end only: an archer with gaps in an earlier end doesn't count as open here.
bool EndScorecardScreen::archerOpen(const ShootRound &round, const RoundArcher &archer) const
{
    return !endComplete(archer, _currentEnd, formatOf(round));
}

// Ends are counted from 0, so with 10 ends index 8 still has a step after it (8 < 9) and index 9
// has none.
bool EndScorecardScreen::hasStepAfter(const ShootRound &round) const
{
    // The last end never advances.
    return _currentEnd < formatOf(round).ends() - 1;
}

// A question about another end doesn't hold the card, and neither does one whose dialog has been
// destroyed, since its QPointer is then null.
bool EndScorecardScreen::moveWaits() const
{
    // The card stays on the end a question asks about until it is answered.
    return std::any_of(_questions.begin(), _questions.end(),
                       [this](const Question &question) { return question.dialog && question.end == _currentEnd; });
}

// Takes a 0-based index and doesn't check it; the header buttons are disabled at both edges, and
// build clamps whatever arrives.
void EndScorecardScreen::showEnd(int end)
{
    _currentEnd = end;
    _removeKeptFor.reset();
    rebuild();
}

// Numbers already picked stay in _pendingArrowNo while numbering is off; record leaves them out
// until it is on again.
void EndScorecardScreen::setNumbering(bool on)
{
    _numbering = on;
    rebuild();
}

// No number means the archer's pick is withdrawn. The pick is held per archer and reaches the
// repository only with a later entry.
void EndScorecardScreen::pickArrowNo(qint64 archerId, std::optional<int> number)
{
    if (number)
        _pendingArrowNo.insert(archerId, *number);
    else
        _pendingArrowNo.remove(archerId);
    rebuild();
}

// Shared by the value buttons, which pass no hit, and by taps on the face, which pass the point.
// Nothing is stored for an unknown archer or a finished round, so a press that arrives late from
// an older set of widgets does no harm to the scores.
void EndScorecardScreen::record(qint64 archerId, int value, bool x, std::optional<QPointF> hit)
{
    const auto current = round();
    const RoundArcher *archer = current ? current->archerById(archerId) : nullptr;
    if (!archer || current->finishedAt)
        return;
    _removeKeptFor.reset();
    // A full end takes no more (a press while the card moves on).
    const int end = _currentEnd;
    // The place is looked up in the round just read. If arrows 0 and 2 are stored and 1 was left
    // empty, the entry goes to 1, not behind the last one.
    const std::optional<int> index = firstEmptyArrow(*archer, end, formatOf(*current));
    if (!index)
        return;
    // Stays unset unless numbering is on and this archer has picked a number, so an arrow is
    // stored without a number by default.
    std::optional<int> number;
    if (_numbering && _pendingArrowNo.contains(archerId))
        number = _pendingArrowNo.value(archerId);
    // Storing can set off work that ends with this screen deleted. The pointer tells whether it
    // still exists, and the round id is read beforehand so that it is at hand for the sync.
    const QPointer<EndScorecardScreen> self(this);
    const qint64 id = roundId();
    storeEntry([&] { _rounds.setArrow(archerId, end, *index, value, x, number, hit); });
    if (self)
        syncWhenShared(id);
}

// Stores into the end and arrow named by the caller and not into _currentEnd, because the answer
// to a question may come after the card has moved to another end.
void EndScorecardScreen::edit(qint64 archerId, int endIndex, int arrowIndex, int value, bool x)
{
    const auto current = round();
    const RoundArcher *archer = current ? current->archerById(archerId) : nullptr;
    if (!archer)
        return;
    // The arrow's own number is looked up and passed back in, so that changing the score doesn't
    // cost the arrow its number. If the end or the arrow is no longer there, the number stays
    // unset.
    std::optional<int> number;
    if (const auto end = archer->ends.find(endIndex); end != archer->ends.end())
        if (const auto arrow = end->second.find(arrowIndex); arrow != end->second.end())
            number = arrow->second.arrowNo;
    const QPointer<EndScorecardScreen> self(this);
    const qint64 id = roundId();
    _rounds.setArrow(archerId, endIndex, arrowIndex, value, x, number);
    if (self)
        syncWhenShared(id);
}

// Takes away the arrow with the highest index in the shown end, not the one entered last in time:
// with arrows 0, 1 and 2 stored it clears 2. An end without arrows is left alone, which is what
// makes the kept remove button harmless to press.
void EndScorecardScreen::removeLast(qint64 archerId)
{
    const auto current = round();
    const RoundArcher *archer = current ? current->archerById(archerId) : nullptr;
    if (!archer)
        return;
    const auto end = archer->ends.find(_currentEnd);
    if (end == archer->ends.end() || end->second.empty())
        return;
    _rounds.clearArrow(archerId, _currentEnd, end->second.rbegin()->first);
}

void EndScorecardScreen::build(const ShootRound &round, ScoreBarActions *bar, QMenu *menu, QVBoxLayout *body)
{
    const RoundFormat &format = formatOf(round);
    // The starting end is worked out on the first build only. Doing it again on later rebuilds
    // would throw the user off the end they had stepped to.
    if (!_startChosen) {
        _currentEnd = startEnd(round, format);
        _startChosen = true;
    }
    // Everything below uses _currentEnd as an index, so it is brought into the range of the format
    // first.
    _currentEnd = clampIndex(_currentEnd, format.ends());
    const bool finished = round.finishedAt.has_value();

    QToolButton *pin = bar->addAction(QStringLiteral("#"),
                                      _numbering ? QStringLiteral("Hide arrow numbers")
                                                 : QStringLiteral("Number arrows"),
                                      [this] { setNumbering(!_numbering); });
    pin->setCheckable(true);
    pin->setChecked(_numbering);
    addLiveButton(bar, round);
    menu->addAction(QStringLiteral("Clear this end"), this, [this] { clearEnd(); });
    if (!finished)
        menu->addAction(QStringLiteral("End round"), this, [this] { endRound(); });
    else
        menu->addAction(QStringLiteral("Reopen for edits"), this, [this] { askReopen(); });
    menu->addAction(QStringLiteral("Delete round"), this, [this] { askDelete(QStringLiteral("arrows")); });

    QWidget *page = body->parentWidget();
    if (QWidget *notice = PageBuilders::of(_registry).makeSharedSyncNotice(round))
        body->addWidget(notice);

    QStringList lines{QStringLiteral("of %1 · %2 arrows · %3").arg(format.ends()).arg(format.arrowsPerEnd()).arg(format.name())};
    // The title counts from 1 while the index counts from 0: index 0 reads "End 1" and has no
    // previous end. Both handlers ask userStepGoesAhead first and leave the card where it is when
    // the answer is no.
    body->addWidget(stepHeader(page, QStringLiteral("End %1").arg(_currentEnd + 1), lines, legLine(format, _currentEnd),
                               {QStringLiteral("Previous end"), _currentEnd >= 1,
                                [this] {
                                    if (userStepGoesAhead(false))
                                        showEnd(_currentEnd - 1);
                                }},
                               {QStringLiteral("Next end"), _currentEnd < format.ends() - 1,
                                [this] {
                                    if (userStepGoesAhead(true))
                                        showEnd(_currentEnd + 1);
                                }}));
    body->addWidget(progressLine(page, progress(_currentEnd, format.ends())));

    QVBoxLayout *list = scrollingList(page, body);
    if (_numbering)
        list->addWidget(new SectionNote(QStringLiteral("Arrow numbers: tap the number written on the arrow before you "
                                                       "log its shot, to keep a record of how each of your arrows "
                                                       "scores. Optional."),
                                        page));
    for (const RoundArcher &archer : round.archers)
        list->addWidget(archerCard(round, archer, format, page));
    if (finished) {
        list->addWidget(centredLine(page, QStringLiteral("This round is finished.")));
    } else if (!round.archers.isEmpty() && everyArrowShot(round, format)) {
        // Offered only once there is at least one archer and all arrows are in; before that, the
        // menu's "End round" is the way to stop early.
        auto *finish = new QPushButton(QStringLiteral("⚑  Finish round"), page);
        finish->setObjectName(QStringLiteral("finishRound"));
        connect(finish, &QPushButton::clicked, this, [this] {
            // Finishing the round may take this screen with it, so the recap is opened only if the
            // screen is still there afterwards.
            const QPointer<EndScorecardScreen> self(this);
            _rounds.finishRound(roundId());
            if (self)
                replaceWithRecap();
        });
        list->addWidget(finish);
    }
    list->addStretch();
}

// Builds one archer's card from the round as it is now; the widgets aren't updated later but
// replaced by the next rebuild. Handlers therefore capture the id and plain values, not the
// archer, which is only borrowed for this call.
QWidget *EndScorecardScreen::archerCard(const ShootRound &round, const RoundArcher &archer, const RoundFormat &format,
                                        QWidget *parent)
{
    const bool finished = round.finishedAt.has_value();
    const qint64 id = archer.id;
    const bool complete = endComplete(archer, _currentEnd, format);
    const RoundArcher::End empty;
    const auto endIt = archer.ends.find(_currentEnd);
    const RoundArcher::End &arrows = endIt == archer.ends.end() ? empty : endIt->second;

    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("archerEnd"));
    card->setProperty("archerId", id);
    card->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(card);
    column->addWidget(archerLine(card, archer.name, QString::number(archer.endScore(_currentEnd)),
                                 QString::number(archer.total()),
                                 QStringLiteral(" · %1X").arg(archer.xCount())));

    auto *slotRow = new QHBoxLayout;
    // Walks over the places of the end and not over the stored arrows, so gaps show as disabled
    // dashes in their right position.
    for (int i = 0; i < format.arrowsPerEnd(); ++i) {
        auto *slot = new QToolButton(card);
        slot->setObjectName(QStringLiteral("arrowSlot"));
        const auto arrow = arrows.find(i);
        if (arrow == arrows.end()) {
            slot->setText(QStringLiteral("–"));
            slot->setEnabled(false);
        } else {
            // An X is shown by its letter, not by its value. With numbering on, a 9 shot with
            // arrow 4 reads "(4) 9".
            QString text = arrow->second.isX ? QStringLiteral("X") : QString::number(arrow->second.value);
            if (_numbering && arrow->second.arrowNo)
                text = QStringLiteral("(%1) ").arg(*arrow->second.arrowNo) + text;
            slot->setText(text);
            tint(slot, arrow->second.isX ? secondaryContainer(slot->palette()) : primaryContainer(slot->palette()));
            slot->setEnabled(!finished);
            slot->setToolTip(QStringLiteral("Change the score of arrow %1").arg(i + 1));
            connect(slot, &QToolButton::clicked, this, [this, id, i, &format] { editArrow(id, i, format); });
        }
        slot->setMinimumWidth(40);
        slotRow->addWidget(slot);
    }
    slotRow->addStretch();
    // The button normally goes away with the last arrow of the end; _removeKeptFor holds it on the
    // one card whose button was last pressed by key.
    if (!finished && (!arrows.empty() || _removeKeptFor == id)) {
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("removeLast"));
        remove->setText(QStringLiteral("⌫"));
        remove->setToolTip(QStringLiteral("Remove last arrow"));
        // It takes a stored arrow off the end: the keys go there only by the user's hand.
        DestructiveControls::mark(remove);
        // Focus is checked and the choice is saved before the arrow is removed, so that a rebuild
        // caused by the removal already finds the right value.
        connect(remove, &QToolButton::clicked, this, [this, id, remove] {
            _removeKeptFor = remove->hasFocus() ? std::optional<qint64>(id) : std::nullopt;
            removeLast(id);
        });
        slotRow->addWidget(remove);
    }
    column->addLayout(slotRow);

    if (_numbering) {
        auto *numbers = new QHBoxLayout;
        // Copied into the chip handlers below, which stays correct because pickArrowNo rebuilds
        // the chips after each change.
        const std::optional<int> pending =
            _pendingArrowNo.contains(id) ? std::optional<int>(_pendingArrowNo.value(id)) : std::nullopt;
        for (int n = 1; n <= 12; ++n) {
            auto *chip = new QToolButton(card);
            chip->setObjectName(QStringLiteral("arrowNumber"));
            chip->setText(QString::number(n));
            chip->setCheckable(true);
            chip->setChecked(pending == n);
            // Pressing the picked number again withdraws it: with 4 picked, a press on 4 clears
            // the pick and a press on 7 replaces it.
            connect(chip, &QToolButton::clicked, this, [this, id, n, pending] {
                pickArrowNo(id, pending == n ? std::nullopt : std::optional<int>(n));
            });
            numbers->addWidget(chip);
        }
        numbers->addStretch();
        column->addLayout(numbers);
    }

    auto *values = new QHBoxLayout;
    const bool entering = !finished && !complete;
    // While the card moves on, the value that filled the end keeps the keys (a press
    // then stores nothing), to score the same value on the next end.
    const bool valuesWork = entering || (!finished && movingOn());
    // Captures by reference, which is fine because it is called only within this function. The
    // click handler inside lives longer and so takes copies of the id and the value.
    auto addValue = [&](const QString &text, int value, bool x) {
        auto *button = new QPushButton(text, card);
        button->setObjectName(QStringLiteral("value"));
        button->setEnabled(valuesWork);
        button->setMinimumWidth(36);
        connect(button, &QPushButton::clicked, this, [this, id, value, x] { record(id, value, x); });
        values->addWidget(button);
    };
    // An X carries the face's top value plus the flag, so it adds the same points as that ring and
    // is told apart only by the flag. A miss is stored as 0, which still fills its place in the
    // end.
    if (format.hasX())
        addValue(QStringLiteral("X"), format.max(), true);
    for (int value : format.ringValues())
        addValue(QString::number(value), value, false);
    addValue(QStringLiteral("M"), 0, false);
    values->addStretch();
    column->addLayout(values);

    // Only arrows that were placed on the face have a point; those entered by value add to the
    // score but show no mark.
    QList<QPointF> marks;
    for (const auto &[index, arrow] : arrows)
        if (arrow.hit)
            marks << *arrow.hit;
    // Left empty when the end is full or the round is finished, so the face then only displays its
    // marks.
    FaceTarget::OnTap onTap;
    if (entering)
        onTap = [this, id](QPointF hit, int points, bool x) { record(id, points, x, hit); };
    auto *face = new FaceTarget(format.forEnd(_currentEnd), marks, onTap, 200, card);
    face->setObjectName(QStringLiteral("face"));
    column->addWidget(face);

    auto *hintRow = new QHBoxLayout;
    const QString hint = !complete ? QStringLiteral("Tap the face where each arrow hit, tap a value, or plot on a photo")
                         : finished ? QStringLiteral("End complete")
                                    : QStringLiteral("End complete -- tap an arrow above to change its score");
    auto *hintLabel = new QLabel(hint, card);
    hintLabel->setObjectName(QStringLiteral("hint"));
    hintLabel->setWordWrap(true);
    hintLabel->setForegroundRole(QPalette::PlaceholderText);
    hintRow->addWidget(hintLabel, 1);
    if (!finished) {
        auto *photo = new QPushButton(QStringLiteral("Photo"), card);
        photo->setObjectName(QStringLiteral("photo"));
        // The photo page is asked for the end this card was built for, whichever end is shown when
        // the button is pressed.
        const int end = _currentEnd;
        connect(photo, &QPushButton::clicked, this, [this, id, end] {
            QWidget *page = PageBuilders::of(_registry).makePhotoPlot(roundId(), id, end);
            // The stack takes the page over when it is pushed. Without a stack nothing else would
            // own it, so it is deleted at once.
            if (NavigationStack *stack = NavigationStack::of(this))
                stack->push(page);
            else
                delete page;
        });
        hintRow->addWidget(photo);
    }
    column->addLayout(hintRow);
    return card;
}

void EndScorecardScreen::editArrow(qint64 archerId, int arrowIndex, const RoundFormat &format)
{
    // The answer goes to the arrow asked about, whatever end the card shows by then.
    const int end = _currentEnd;
    QDialog *question = pickValue(this, QStringLiteral("Arrow %1: what did it score?").arg(arrowIndex + 1), format,
                                  [this, archerId, end, arrowIndex](int value, bool x) {
                                      edit(archerId, end, arrowIndex, value, x);
                                  });
    // Noted together with its end so that moveWaits can hold the card while this question is open.
    _questions.push_back({question, end});
    // After the answer is stored: the card moves on when the end is still full.
    connect(question, &QDialog::finished, this, [this] {
        // The dialog that has just finished is already hidden but may not be deleted yet, so
        // testing for null alone would keep it in the list and hold the card back.
        std::erase_if(_questions, [](const Question &q) { return !q.dialog || !q.dialog->isVisible(); });
        moveMayGo();
    });
}

// Clears the shown end for all archers together, after asking. When nobody has an arrow in it, no
// question is put.
void EndScorecardScreen::clearEnd()
{
    const auto current = round();
    if (!current)
        return;
    int count = 0;
    for (const RoundArcher &archer : current->archers)
        count += arrowsInEnd(archer, _currentEnd);
    if (count == 0)
        return;
    // Fixed before the question opens: index 2 is asked about as "Clear end 3?", and index 2 is
    // what gets cleared even if another end is shown by then.
    const int end = _currentEnd;
    confirmDelete(this, QStringLiteral("Clear end %1?").arg(end + 1), clearEndMessage(count),
                  [this, end](bool confirmed) {
                      // The round is read again because it may have changed or gone while the
                      // question was open; a "no" and a missing round both end here.
                      const auto now = confirmed ? round() : std::nullopt;
                      if (!now)
                          return;
                      for (const RoundArcher &archer : now->archers)
                          _rounds.clearEnd(archer.id, end);
                  },
                  QStringLiteral("Clear end"));
}

// Ends the round early, telling in the question how many arrows are still to shoot. The id is
// captured with the question, so the answer applies to the round that was asked about.
void EndScorecardScreen::endRound()
{
    const auto current = round();
    if (!current)
        return;
    confirmAction(this, QStringLiteral("End round now?"),
                  endRoundMessage(arrowsStillToShoot(*current, formatOf(*current))), QStringLiteral("End round"),
                  [this, roundId = current->id](bool confirmed) {
                      if (!confirmed)
                          return;
                      const QPointer<EndScorecardScreen> self(this);
                      _rounds.finishRound(roundId);
                      if (self)
                          replaceWithRecap();
                  });
}
