/*
 * Builds a month view from one CalendarMonth: a header row of arrows and title, a row of weekday
 * letters and a custom-painted grid. The month is not changed after construction; clicks and keys
 * are turned into dates and passed to the owner through the handlers, each of which may be empty.
 * Painting, hit testing and tooltips share one geometry of seven equal columns, with leadingBlanks
 * shifting the 1st to its weekday. The grid itself keeps just the focused day, which is separate
 * from the selected day stored in the month.
 */
#include "features/home/ui/month_calendar.h"

#include "support/date_skeletons.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/box_layouts.h"
#include "widgets/icons/stock_icons.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr double cellAspect = 1.15; // width over height
// Inset on each side of a cell, so two neighbouring boxes lie 3 pixels apart.
constexpr double cellGap = 1.5;

QToolButton *arrowButton(const QString &icon, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setIcon(stockIcon(icon));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The handlers are used twice: the arrow lambdas copy them, and the grid then takes them by move,
// so the move has to stay last.
MonthCalendar::MonthCalendar(CalendarMonth month, Handlers handlers, QWidget *parent)
    : QFrame(parent)
    , _month(std::move(month))
{
    setObjectName(QStringLiteral("monthCalendar"));
    setStyleRole(this, "card");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(2);

    auto *head = new QHBoxLayout;
    auto *previous = arrowButton(QStringLiteral("chevron_left"), QStringLiteral("Previous month"));
    previous->setObjectName(QStringLiteral("previousMonth"));
    auto *next = arrowButton(QStringLiteral("chevron_right"), QStringLiteral("Next month"));
    next->setObjectName(QStringLiteral("nextMonth"));
    // The this-> is needed because the new local variable hides the method of the same name, even
    // inside its own initialiser.
    auto *title = styledText(this->title(), nullptr, 1.1, 600);
    title->setObjectName(QStringLiteral("monthTitle"));
    title->setAlignment(Qt::AlignCenter);
    head->addWidget(previous);
    head->addWidget(title, 1);
    head->addWidget(next);
    column->addLayout(head);
    // Copied by value into both lambdas, so the arrows step from the month this widget was built
    // with.
    const QDate first = _month.first;
    connect(previous, &QToolButton::clicked, this, [handlers, first] {
        if (handlers.onMonth)
            handlers.onMonth(CalendarMonth::previousMonth(first));
    });
    connect(next, &QToolButton::clicked, this, [handlers, first] {
        if (handlers.onMonth)
            handlers.onMonth(CalendarMonth::nextMonth(first));
    });

    // No spacing and equal stretch give each letter a seventh of the width, which keeps it above
    // the matching grid column. Sunday comes first, so leadingBlanks has to be counted from Sunday
    // too.
    auto *weekdays = new QHBoxLayout;
    weekdays->setSpacing(0);
    for (const char *letter : {"S", "M", "T", "W", "T", "F", "S"}) {
        auto *label = styledText(QString::fromLatin1(letter), "muted", 0.8);
        label->setAlignment(Qt::AlignCenter);
        weekdays->addWidget(label, 1);
    }
    column->addLayout(weekdays);
    // The member is passed, not the constructor's parameter: the parameter has been moved from,
    // and the grid keeps a reference to what it receives.
    _grid = new MonthGrid(_month, std::move(handlers));
    column->addWidget(_grid);
}

QString MonthCalendar::title() const
{
    return formatSkeleton(_month.first, DateSkeleton::yMMMM);
}

// Keeps a reference to the month, not a copy, so the caller's object has to outlive the grid's use
// of it. Strong focus lets both Tab and a click bring the keyboard here.
MonthGrid::MonthGrid(const CalendarMonth &month, MonthCalendar::Handlers handlers, QWidget *parent)
    : QWidget(parent)
    , _month(month)
    , _handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("monthGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(formatSkeleton(_month.first, DateSkeleton::yMMMM));
    setCursor(Qt::PointingHandCursor);
}

int MonthGrid::rows() const
{
    // Adding 6 before the division rounds up to whole weeks: 5 blanks and 31 days give 42 / 7 = 6
    // rows, while 0 blanks and 28 days give 34 / 7 = 4.
    return (_month.leadingBlanks + _month.dayCount() + 6) / 7;
}

int MonthGrid::heightForWidth(int width) const
{
    // Rounded up so the last row is not cut off. At width 280 a cell is 40 wide and about 34.8
    // high, so 5 rows need 173.9 and get 174.
    return int(std::ceil(rows() * (width / 7.0) / cellAspect));
}

QSize MonthGrid::sizeHint() const
{
    return {280, heightForWidth(280)};
}

QSize MonthGrid::minimumSizeHint() const
{
    return {196, heightForWidth(196)};
}

QRectF MonthGrid::cellRect(const QDate &day) const
{
    // With 3 blanks the 15th has index 17, which is column 3 of row 2, both counted from zero.
    // Only the day number is used, so the date must belong to this month.
    const int index = _month.leadingBlanks + day.day() - 1;
    const double w = width() / 7.0;
    const double h = w / cellAspect;
    return QRectF((index % 7) * w, (index / 7) * h, w, h);
}

// The inverse of cellRect; gives no day for blanks, for the space after the last day and for
// points outside the grid.
std::optional<QDate> MonthGrid::dayAt(const QPointF &pos) const
{
    const double w = width() / 7.0;
    const double h = w / cellAspect;
    // Negative positions are refused before the casts, because int() cuts towards zero and would
    // turn -0.5 into column 0. The width test keeps the divisions below from dividing by zero.
    if (pos.x() < 0 || pos.y() < 0 || w <= 0)
        return std::nullopt;
    // With 3 blanks, column 3 of row 2 gives 14 + 3 - 3 = 14, the 15th. This relies on days
    // holding one entry per date, in order from the 1st.
    const int index = int(pos.y() / h) * 7 + int(pos.x() / w) - _month.leadingBlanks;
    // A point on the right edge gives column 7, which would otherwise count as the first cell of
    // the next row.
    if (int(pos.x() / w) > 6 || index < 0 || index >= _month.dayCount())
        return std::nullopt;
    return _month.days[index].date;
}

void MonthGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const CalendarDay &day : _month.days)
        paintDay(p, day, cellRect(day.date));
}

// Draws from back to front: fill and outline, focus ring, number, then the strip. Marked wins over
// selected for fill and ink, so a day that is both looks marked.
void MonthGrid::paintDay(QPainter &p, const CalendarDay &day, const QRectF &cell) const
{
    const ColorScheme s = schemeOf(this);
    const QRectF box = cell.adjusted(cellGap, cellGap, -cellGap, -cellGap);
    QColor fill = Qt::transparent;
    if (day.marked)
        fill = QColor::fromRgba(s.secondary);
    else if (day.selected)
        fill = QColor::fromRgba(s.primaryContainer);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // A marked day gets the outline only when it is today; a selected day without a mark gets it
    // as well as its fill.
    const bool outlined = day.today || (day.selected && !day.marked);
    if (outlined)
        p.setPen(QPen(QColor::fromRgba(s.primary), 1.5));
    // The inset is half of the 1.5 pen, so the stroke stays inside the box.
    p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
    // An empty _focus equals no date, so no ring is drawn until a day has been focused.
    if (hasFocus() && _focus == day.date) {
        p.setPen(QPen(QColor::fromRgba(s.onSurface), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), 8, 8);
    }

    QFont font = this->font();
    font.setWeight(day.marked ? QFont::DemiBold : QFont::Normal);
    p.setFont(font);
    const QColor ink = day.marked ? QColor::fromRgba(s.onSecondary)
                                  : (day.selected ? QColor::fromRgba(s.onPrimaryContainer) : QColor::fromRgba(s.onSurface));
    p.setPen(ink);
    // The strip's height is reserved on days without a dot or wrench too, which keeps the numbers
    // of a row on one line.
    const double stripHeight = 8;
    const QFontMetricsF metrics(font);
    const double textHeight = metrics.height();
    const double top = box.center().y() - (textHeight + stripHeight) / 2;
    p.drawText(QRectF(box.left(), top, box.width(), textHeight), Qt::AlignCenter, QString::number(day.date.day()));

    // The strip under the number: the events dot, a gap, the reminder wrench.
    const bool dot = day.showsDot();
    // Dot and wrench together take 5 + 2 + 7 = 14, so the dot starts 7 left of the centre and the
    // wrench starts right on it. Alone, either one is centred.
    const double width = (dot ? 5 : 0) + (dot && day.hasReminder ? 2 : 0) + (day.hasReminder ? 7 : 0);
    double x = box.center().x() - width / 2;
    const double stripTop = top + textHeight;
    if (dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(s.secondary));
        p.drawEllipse(QRectF(x, stripTop + 1.5, 5, 5));
        x += 5 + (day.hasReminder ? 2 : 0);
    }
    if (day.hasReminder)
        paintStockIcon(p, QStringLiteral("build"), QRectF(x, stripTop + 0.5, 7, 7),
                       day.marked ? QColor::fromRgba(s.onSecondary) : QColor::fromRgba(s.tertiary));
}

void MonthGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The focus moves along with the click so that the arrow keys continue from the clicked day.
    // Clicks outside the days do nothing.
    if (const std::optional<QDate> day = dayAt(event->position()); day && _handlers.onDay) {
        _focus = day;
        _handlers.onDay(*day);
    }
}

// Does not call onFocusDay, so the owner can set the day without being notified in return. A day
// of another month draws no ring, but the arrow keys still start from it.
void MonthGrid::setFocusDay(const QDate &day)
{
    _focus = day;
    update();
}

void MonthGrid::focusInEvent(QFocusEvent *event)
{
    // Runs only while no day is focused, so returning to the grid keeps the earlier one. The 1st
    // is the fallback when no day is selected or today.
    if (!_focus && !_month.days.isEmpty()) {
        _focus = _month.first;
        for (const CalendarDay &day : _month.days)
            if (day.selected || day.today)
                _focus = day.date;
    }
    QWidget::focusInEvent(event);
    update();
}

void MonthGrid::keyPressEvent(QKeyEvent *event)
{
    const QDate focus = _focus.value_or(_month.first);
    // Reports the target first, then either asks for its month or moves the ring. Up from 3 April
    // gives 27 March: onFocusDay gets that date, onMonth gets 1 March, and this grid keeps its own
    // focus.
    const auto move = [&](int days) {
        const QDate target = focus.addDays(days);
        if (_handlers.onFocusDay)
            _handlers.onFocusDay(target);
        if (target.month() != _month.first.month() || target.year() != _month.first.year()) {
            if (_handlers.onMonth)
                _handlers.onMonth(QDate(target.year(), target.month(), 1));
            return;
        }
        _focus = target;
        update();
    };
    switch (event->key()) {
    case Qt::Key_Left: move(-1); return;
    case Qt::Key_Right: move(1); return;
    case Qt::Key_Up: move(-7); return;
    case Qt::Key_Down: move(7); return;
    case Qt::Key_PageUp:
        if (_handlers.onMonth)
            _handlers.onMonth(CalendarMonth::previousMonth(_month.first));
        return;
    case Qt::Key_PageDown:
        if (_handlers.onMonth)
            _handlers.onMonth(CalendarMonth::nextMonth(_month.first));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (_handlers.onDay)
            _handlers.onDay(focus);
        return;
    // Keys not handled here go to the base class, which lets them travel on to the parent widget.
    default: QWidget::keyPressEvent(event);
    }
}

// Tooltips are handled here because the cells are painted, not widgets with tooltips of their own.
// Where no day is hit, a tooltip still showing is hidden.
bool MonthGrid::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (const std::optional<QDate> day = dayAt(help->pos()))
            QToolTip::showText(help->globalPos(), formatSkeleton(*day, DateSkeleton::yMMMEd), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
