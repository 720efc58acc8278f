#pragma once

#include <QFrame>
#include <QTimer>

#include <optional>

// A list row that tells a tap, a long press (press and hold) and a leftward swipe
// past a threshold apart. While dragged, the content slides left over the delete
// background: the error-container colour with a delete icon at the end. It takes
// the focus, and Enter or Space taps it.
class GestureRow : public QFrame
{
    Q_OBJECT
public:
    static constexpr int swipeThreshold = 96;
    static constexpr int longPressMs = 500;

    explicit GestureRow(QWidget *content, QWidget *parent = nullptr);

    void setSwipeEnabled(bool enabled) { _swipeEnabled = enabled; }
    bool swipeEnabled() const { return _swipeEnabled; }
    QTimer *longPressTimer() { return &_hold; }
    QWidget *content() const { return _content; }

signals:
    void tapped();
    void longPressed();
    void swiped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_content;
    QTimer _hold;
    std::optional<QPointF> _pressAt;
    double _dragX = 0;
    bool _held = false;
    bool _swipeEnabled = true;
};
