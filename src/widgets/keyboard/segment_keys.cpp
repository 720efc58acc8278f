/*
 * Makes a row of segment buttons a single step for the Tab key. An application-wide event filter
 * catches a plain Tab or Backtab press on the focused widget, gathers each set of segments in that
 * window and picks one stop per set. The others lose Tab focus while the same key event is sent
 * again, so Qt's own focus move passes over them, and then get it back. The policies change only
 * around that nested delivery, which a flag keeps from being filtered twice.
 */
#include "widgets/keyboard/segment_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QSet>

namespace {

// The layout inside `layout` that places `widget` itself.
const QLayout *layoutHolding(const QLayout *layout, QWidget *widget)
{
    // Widget and spacer items have no layout of their own, so the recursion passes null here.
    if (!layout)
        return nullptr;
    if (layout->indexOf(widget) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (const QLayout *found = layoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    return nullptr;
}

// Any policy but NoFocus will do: the event filter adds Tab focus to the chosen stop.
bool canTakeKeys(const QAbstractButton *segment)
{
    return segment->isEnabled() && segment->isVisible() && segment->focusPolicy() != Qt::NoFocus;
}

// Shift is let through, as it accompanies Backtab; with Ctrl, Alt or Meta the key is left to other
// handlers.
bool isTabKey(const QKeyEvent &key)
{
    return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
           && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

SegmentKeys::SegmentKeys(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

SegmentKeys::~SegmentKeys()
{
    qApp->removeEventFilter(this);
}

bool SegmentKeys::isSegment(const QWidget *widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    return button && button->isCheckable() && button->property("variant").toString() == QLatin1String("segment");
}

QList<QAbstractButton *> SegmentKeys::segmentsOf(QAbstractButton *segment)
{
    QList<QAbstractButton *> segments;
    if (!isSegment(segment))
        return segments;
    // A button group decides the set wherever its buttons are laid out; only ungrouped segments go
    // by their layout.
    if (const QButtonGroup *group = segment->group()) {
        for (QAbstractButton *button : group->buttons())
            if (isSegment(button))
                segments << button;
        return segments;
    }
    QWidget *parent = segment->parentWidget();
    const QLayout *row = parent ? layoutHolding(parent->layout(), segment) : nullptr;
    if (!row)
        return {segment};
    for (int i = 0; i < row->count(); ++i) {
        auto *button = qobject_cast<QAbstractButton *>(row->itemAt(i)->widget());
        if (button && button->parentWidget() == parent && isSegment(button) && !button->group())
            segments << button;
    }
    return segments;
}

// The checked segment wins if it can take the keys, else the first that can: with A disabled, B
// plain and C checked the stop is C, but B once C is disabled too.
QAbstractButton *SegmentKeys::tabStopOf(const QList<QAbstractButton *> &segments)
{
    QAbstractButton *first = nullptr;
    for (QAbstractButton *segment : segments) {
        if (!canTakeKeys(segment))
            continue;
        if (segment->isChecked())
            return segment;
        if (!first)
            first = segment;
    }
    return first;
}

bool SegmentKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (_moving || event->type() != QEvent::KeyPress || watched != QApplication::focusWidget()
        || !isTabKey(*static_cast<QKeyEvent *>(event)))
        return false;
    QWidget *window = static_cast<QWidget *>(watched)->window();
    // For this one move of the keys, the segments other than each control's stop
    // take no Tab; they take it again right after, so a click or an arrow still
    // reaches them and a segment holding the keys stays a control.
    QList<QPointer<QAbstractButton>> passedOver;
    QSet<const QAbstractButton *> seen;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (seen.contains(button) || button->window() != window || !isSegment(button))
            continue;
        const QList<QAbstractButton *> segments = segmentsOf(button);
        seen.insert(button);
        for (const QAbstractButton *segment : segments)
            seen.insert(segment);
        QAbstractButton *stop = tabStopOf(segments);
        if (!stop || segments.size() < 2)
            continue;
        // A button group hands Tab to the last of its buttons that had the keys.
        stop->setFocusPolicy(Qt::FocusPolicy(stop->focusPolicy() | Qt::TabFocus));
        for (QAbstractButton *segment : segments) {
            if (segment == stop || !(segment->focusPolicy() & Qt::TabFocus))
                continue;
            // Only the Tab bit goes: StrongFocus (11) becomes 10, which still accepts clicks, and
            // adding the bit later gives 11 again.
            segment->setFocusPolicy(Qt::FocusPolicy(segment->focusPolicy() & ~Qt::TabFocus));
            passedOver << segment;
        }
    }
    if (passedOver.isEmpty())
        return false;
    _moving = true;
    // The nested delivery may run handlers that delete a segment, hence the guarded pointers
    // below.
    QCoreApplication::sendEvent(watched, event);
    _moving = false;
    for (const QPointer<QAbstractButton> &segment : passedOver)
        if (segment)
            segment->setFocusPolicy(Qt::FocusPolicy(segment->focusPolicy() | Qt::TabFocus));
    // The key has already been delivered; returning false would move the focus a second time.
    return true;
}
