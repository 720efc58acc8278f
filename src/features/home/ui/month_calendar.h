#pragma once

#include "features/home/calendar_month.h"

#include <QFrame>

#include <functional>

class QLabel;
class MonthGrid;

// The Home column's month calendar: a header with the month and arrows, the weekday
// letters and a painted grid of day cells. Built from its parameters; the owner keeps
// the month and the picked day. Keys: arrows move the focused day, Enter or Space
// picks it, Page Up and Page Down change the month.
class MonthCalendar : public QFrame
{
    Q_OBJECT
public:
    struct Handlers
    {
        std::function<void(const QDate &month)> onMonth;
        std::function<void(const QDate &day)> onDay;
        // The keyboard's day moved (also onto a day of another month).
        std::function<void(const QDate &day)> onFocusDay;
    };

    MonthCalendar(CalendarMonth month, Handlers handlers, QWidget *parent = nullptr);

    const CalendarMonth &month() const { return _month; }
    MonthGrid *grid() const { return _grid; }
    QString title() const;

private:
    CalendarMonth _month;
    MonthGrid *_grid;
};

// The painted day cells of MonthCalendar.
class MonthGrid : public QWidget
{
    Q_OBJECT
public:
    MonthGrid(const CalendarMonth &month, MonthCalendar::Handlers handlers, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The cell of a day of the month, in widget coordinates.
    QRectF cellRect(const QDate &day) const;
    std::optional<QDate> focusDay() const { return _focus; }
    void setFocusDay(const QDate &day);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    int rows() const;
    std::optional<QDate> dayAt(const QPointF &pos) const;
    void paintDay(QPainter &p, const CalendarDay &day, const QRectF &cell) const;

    const CalendarMonth &_month;
    MonthCalendar::Handlers _handlers;
    std::optional<QDate> _focus;
};
