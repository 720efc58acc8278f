/*
 * An event filter on one widget adds to a public total at each paint event and lets the event
 * through, so the widget still draws.
 */
#pragma once
// Counts the paints a widget gets while the counter lives.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

class PaintCount final : public QObject
{
public:
    explicit PaintCount(QWidget *widget) : _widget(widget) { widget->installEventFilter(this); }
    ~PaintCount() override
    {
        // Null if the widget died first, so the counter may outlive it.
        if (_widget)
            _widget->removeEventFilter(this);
    }
    PaintCount(const PaintCount &) = delete;
    PaintCount &operator=(const PaintCount &) = delete;

    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QPointer<QWidget> _widget;
};
