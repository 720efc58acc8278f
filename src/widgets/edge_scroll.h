#pragma once

#include <QPointer>
#include <QWidget>

#include <QAbstractScrollArea>

// A centred content column (at most `maxContentWidth` wide) with one scroll thumb
// drawn at this widget's right edge for the vertical scrollable inside the column
// that last reported a change. The scrollables' own bars are switched off while
// the edge scroller is active; the mouse wheel beside the column scrolls too.
class EdgeScroll : public QWidget
{
    Q_OBJECT
public:
    EdgeScroll(QWidget *child, int maxContentWidth, QWidget *parent = nullptr);
    ~EdgeScroll() override;

    // Inactive, the column fills the widget, no thumb shows and the scrollables
    // keep their own bars.
    void setActive(bool active);
    bool isActive() const { return _active; }

    // Thumb geometry in this widget's coordinates; empty when no thumb shows.
    QRect thumbRect() const;
    QAbstractScrollArea *trackedArea() const { return _area; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    class Thumb;
    void adopt(QAbstractScrollArea *area);
    void take(QAbstractScrollArea *area);
    void adoptAll();
    void fallBack();
    void placeChild();
    void updateThumb();
    void startDrag();
    // Moves the content by a thumb drag of `dy` since the drag started.
    void dragBy(double dy);

    QWidget *_child;
    int _maxContentWidth;
    bool _active = true;
    Thumb *_thumb;
    QPointer<QAbstractScrollArea> _area;
    int _dragStartValue = 0;
};
