/*
 * Paints a fixed-width badge with month, day and icon stacked and centred. The size hint and the
 * painting each work out the heights from the same fonts and factors, so a change to one must be
 * made in the other, or the content no longer fits.
 */
#include "features/home/ui/date_badge.h"

#include "support/date_skeletons.h"
#include "theme/ui/scheme_of.h"
#include "widgets/icons/stock_icons.h"

#include <QPainter>

DateBadge::DateBadge(const QDate &date, bool highlighted, const QString &icon, QWidget *parent)
    : QWidget(parent)
    , _date(date)
    , _highlighted(highlighted)
    , _icon(icon)
{
    // With both directions fixed, a layout gives the badge exactly the height of its size hint.
    setFixedWidth(46);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The date is only painted, so assistive tools get it from this name.
    setAccessibleName(formatSkeleton(date, DateSkeleton::yMMMd));
}

QString DateBadge::monthText() const
{
    return formatSkeleton(_date, DateSkeleton::MMM).toUpper();
}

QSize DateBadge::sizeHint() const
{
    QFont small = font();
    small.setPixelSize(9);
    QFont day = font();
    day.setWeight(QFont::DemiBold);
    // With an 11 px month line and a 20 px day line: 4 + 11 + 22 + 1 + 10 + 4 = 52.
    const int height = 4 + QFontMetrics(small).height() + int(QFontMetrics(day).height() * 1.1) + 1 + 10 + 4;
    return {46, height};
}

void DateBadge::paintEvent(QPaintEvent *)
{
    const ColorScheme s = schemeOf(this);
    const QColor fill = QColor::fromRgba(_highlighted ? s.secondary : s.secondaryContainer);
    const QColor ink = QColor::fromRgba(_highlighted ? s.onSecondary : s.onSecondaryContainer);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 10, 10);

    QFont small = font();
    small.setPixelSize(9);
    QFont day = font();
    day.setWeight(QFont::DemiBold);
    const int monthHeight = QFontMetrics(small).height();
    const int dayHeight = int(QFontMetrics(day).height() * 1.1);
    const int content = monthHeight + dayHeight + 1 + 10;
    // At the hinted height this leaves the 4 px margin: (52 - 44) / 2.
    int y = (height() - content) / 2;
    p.setPen(ink);
    p.setFont(small);
    p.drawText(QRect(0, y, width(), monthHeight), Qt::AlignCenter, monthText());
    y += monthHeight;
    p.setFont(day);
    p.drawText(QRect(0, y, width(), dayHeight), Qt::AlignCenter, QString::number(_date.day()));
    y += dayHeight + 1;
    paintStockIcon(p, _icon, QRectF((width() - 10) / 2.0, y, 10, 10), ink);
}
