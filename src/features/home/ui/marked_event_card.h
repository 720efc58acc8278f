#pragma once

#include "data/models/archery_event.h"

#include <QFrame>

#include <functional>

// A marked event in "Your events": the countdown and place, highlighted with a bell
// once its reminder window has opened. A click runs `open`.
class MarkedEventCard : public QFrame
{
    Q_OBJECT
public:
    MarkedEventCard(const ArcheryEvent &event, bool reminderDue, const QDate &today, std::function<void()> open,
                    QWidget *parent = nullptr);

    bool reminderDue() const { return _reminderDue; }
    QString subtitle() const { return _subtitle; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool _reminderDue;
    QString _subtitle;
    std::function<void()> _open;
};
