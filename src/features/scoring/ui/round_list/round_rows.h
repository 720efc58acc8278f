#pragma once

#include "data/models/course.h"
#include "data/models/shoot_round.h"
#include "widgets/gesture_row.h"

#include <QFrame>

#include <functional>
#include <optional>

// A card that opens something on a click or on Enter or Space once focused: title, a
// muted subtitle and an optional trailing view or text.
class ListCard : public QFrame
{
    Q_OBJECT
public:
    ListCard(const QString &title, const QString &subtitle, const QString &trailingText,
             QWidget *trailing = nullptr, QWidget *parent = nullptr);

    // Shows another title and subtitle (none: no subtitle line) in place.
    void setTexts(const QString &title, const QString &subtitle);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// One round in progress: kind · course · archers, the done count, delete and a chevron.
class RoundCard : public ListCard
{
    Q_OBJECT
public:
    RoundCard(const ShootRound &round, const std::optional<Course> &course, std::function<void()> onDelete,
              QWidget *parent = nullptr);

signals:
    void opened();
};

// One finished round: tap, long press, a leftward swipe (not while selecting), and a
// trash button or, while selecting, a checkbox.
class HistoryRow : public GestureRow
{
    Q_OBJECT
public:
    HistoryRow(const ShootRound &round, bool selecting, bool selected, QWidget *parent = nullptr);

signals:
    void deleteAsked();
};
