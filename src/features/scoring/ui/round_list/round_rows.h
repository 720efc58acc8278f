#pragma once

#include "data/models/course.h"
#include "data/models/shoot_round.h"

#include <QFrame>
#include <QTimer>

#include <functional>
#include <optional>

// A tappable card: title, a muted subtitle and an optional trailing view or text.
class ListCard : public QFrame
{
    Q_OBJECT
public:
    ListCard(const QString &title, const QString &subtitle, const QString &trailingText,
             QWidget *trailing = nullptr, QWidget *parent = nullptr);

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

// One finished round: tap, long press (press and hold), a leftward swipe past a
// threshold, and a trash button or, while selecting, a checkbox.
class HistoryRow : public QFrame
{
    Q_OBJECT
public:
    static constexpr int swipeThreshold = 96;
    static constexpr int longPressMs = 500;

    HistoryRow(const ShootRound &round, bool selecting, bool selected, QWidget *parent = nullptr);
    QTimer *longPressTimer() { return &_hold; }

signals:
    void tapped();
    void longPressed();
    void deleteAsked();
    void swiped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool _selecting;
    QTimer _hold;
    std::optional<QPointF> _pressAt;
    double _dragX = 0;
    bool _held = false;
    QWidget *_content;
};
