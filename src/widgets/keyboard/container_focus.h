#pragma once

#include <QObject>

// Frames around controls take no focus, for the whole application while it lives:
// a scroll area holding a page of controls (not a list or a text view, which are
// controls themselves) is no Tab stop, so Tab goes from control to control and the
// focus ring never goes round a whole page. Each such area is set so when Qt
// polishes it, before it first shows (those that were there already, at once).
class ContainerFocus : public QObject
{
    Q_OBJECT
public:
    explicit ContainerFocus(QObject *parent = nullptr);
    ~ContainerFocus() override;

    // Takes `widget` out of the focus when it is such a frame.
    static void release(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
