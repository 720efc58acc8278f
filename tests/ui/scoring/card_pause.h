#pragma once
// Driving a scorecard by the mouse, and its pause before it moves on by itself on
// the fake clock: the pause's timer never runs on its own in these tests, the test
// ends it.

#include "features/scoring/ui/cards/card_frame.h"
#include "ui/scoring/score_fixture.h"

#include <QMouseEvent>

namespace card_pause {

// A left click in the middle of `target`, as the mouse gives it.
inline void mouseClick(QWidget *target)
{
    const QPointF at = QRectF(target->rect()).center();
    for (const auto &[type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                        std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

// The shown card of the archer (`name`: "archerEnd" on the end card, "archerRow" on
// the target card).
inline QWidget *archerCard(QWidget *screen, qint64 archerId, const QString &name = QStringLiteral("archerEnd"))
{
    for (QWidget *w : screen->findChildren<QWidget *>(name))
        if (w->property("archerId").toLongLong() == archerId && w->isVisibleTo(screen))
            return w;
    return nullptr;
}

// Clicks the shown button `text` (text, object name or tooltip) with the mouse; a
// disabled one takes no click.
inline void clickOn(QWidget *screen, const QString &text)
{
    QAbstractButton *button = buttonNamed(screen, text);
    ASSERT_NE(button, nullptr) << text.toStdString();
    mouseClick(button);
}

// The card's pause before moving on has passed: it moves as its timer would.
inline void pauseEnds(CardFrame &card)
{
    if (card.advanceTimer()->isActive()) {
        card.advanceTimer()->stop();
        emit card.advanceTimer()->timeout({});
    }
}

// `delayMs` pass on `clock` after what started the card's pause: the card moves on
// when its pause is over, if that comes within the delay.
inline void letTimePass(FakeClock &clock, CardFrame &card, int delayMs)
{
    const int pause = card.advanceTimer()->isActive() ? card.advanceTimer()->interval() : 0;
    if (delayMs < pause) {
        clock.advanceMs(delayMs);
        return;
    }
    clock.advanceMs(pause);
    pauseEnds(card);
    clock.advanceMs(delayMs - pause);
}

} // namespace card_pause
