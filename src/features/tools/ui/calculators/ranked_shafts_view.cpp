/*
 * Shows ranked shafts as painted cards in a list that does not scroll by itself. setShafts() swaps
 * the whole list inside a model reset, and the view answers the reset by fixing its height to fit
 * the rows. The delegate takes each RankedShaft straight from the model, not through data(), and
 * uses one rectangle from addRect() to paint the "+", to test clicks and to place its tooltip. A
 * click there only emits addRequested(); the adding is left to the receiver.
 */
#include "features/tools/ui/calculators/ranked_shafts_view.h"

#include "features/tools/calculators/calc_text.h"
#include "features/tools/calculators/spine_advice.h"
#include "features/tools/ui/tool_parts.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/equipment_icons.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

// The reset is more than a repaint: the view sets its height on modelReset, so a change made
// without it would leave the list at its old height.
void RankedShaftModel::setShafts(std::vector<RankedShaft> shafts)
{
    beginResetModel();
    _shafts = std::move(shafts);
    endResetModel();
}

int RankedShaftModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which would be one of the rows, has no children.
    return parent.isValid() ? 0 : int(_shafts.size());
}

QVariant RankedShaftModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(_shafts.size()))
        return {};
    const RankedShaft &s = _shafts[size_t(index.row())];
    // paint() does not ask for these roles. They serve other readers of the model, such as
    // accessibility tools.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return title(s);
    if (role == Qt::ToolTipRole)
        return subtitle(s);
    return {};
}

QString RankedShaftModel::title(const RankedShaft &s)
{
    return s.arrow.brand + QLatin1Char(' ') + s.arrow.model + QStringLiteral(" · ") + QString::number(s.match.spine);
}

QString RankedShaftModel::subtitle(const RankedShaft &s)
{
    // Fit, weight and FOC are there for each shaft. Speed is left out when the match has none, and
    // diameter when it is 0, so the shortest form is like "On spine · 412 gr · FOC 11.2%".
    QStringList parts{spine_advice::fitLabel(s.match.spineError), calc::fixed(s.match.totalGrains, 0) + QStringLiteral(" gr"),
                      QStringLiteral("FOC ") + calc::fixed(s.match.focPercent, 1) + QLatin1Char('%')};
    if (s.match.speedFps)
        parts << QStringLiteral("~") + calc::fixed(*s.match.speedFps, 0) + QStringLiteral(" fps");
    if (s.arrow.diameterIn > 0)
        parts << calc::fixed(s.arrow.diameterIn, 3) + QStringLiteral(" in");
    return parts.join(QStringLiteral(" · "));
}

QRect RankedShaftDelegate::addRect(const QRect &rect)
{
    // The inset of 3 matches the card that paint() draws. For a row at 0,0 of 400 by 68 the card's
    // right edge is 399 and its middle is 33, so the "+" box starts at 325,15. The 74 leaves room
    // to its right for the fit icon.
    const QRect card = rect.adjusted(0, 3, 0, -3);
    return QRect(card.right() - 74, card.center().y() - 18, 36, 36);
}

QSize RankedShaftDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight};
}

void RankedShaftDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast holds only while the view is set directly on a RankedShaftModel; a proxy model in
    // between would break it. shaft() does not check the row.
    const auto *model = static_cast<const RankedShaftModel *>(index.model());
    const RankedShaft &s = model->shaft(index.row());
    const QPalette &pal = option.palette;
    // The view uses the same painter for the other rows, so the pen, brush, font and render hint
    // changed here must be put back by restore().
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The extra half pixel puts the 1 px outline on pixel centers, which keeps it sharp with
    // antialiasing on.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 3.5, -0.5, -3.5);
    p->setPen(QPen(tool_parts::outlineVariant(pal), 1));
    p->setBrush(pal.color(QPalette::Base));
    p->drawRoundedRect(card, 12, 12);

    const QColor muted = pal.color(QPalette::PlaceholderText);
    // The arrow icon, 26 px, drawn as a shaft with a point and fletching.
    const QRectF icon(card.left() + 14, card.center().y() - 13, 26, 26);
    p->setPen(QPen(muted, 2, Qt::SolidLine, Qt::RoundCap));
    p->drawLine(QPointF(icon.left() + 3, icon.bottom() - 3), QPointF(icon.right() - 3, icon.top() + 3));
    p->drawLine(QPointF(icon.right() - 3, icon.top() + 3), QPointF(icon.right() - 10, icon.top() + 4));
    p->drawLine(QPointF(icon.right() - 3, icon.top() + 3), QPointF(icon.right() - 4, icon.top() + 10));
    p->drawLine(QPointF(icon.left() + 3, icon.bottom() - 3), QPointF(icon.left() + 3, icon.bottom() - 10));
    p->drawLine(QPointF(icon.left() + 3, icon.bottom() - 3), QPointF(icon.left() + 10, icon.bottom() - 3));

    const QRect add = addRect(option.rect);
    // The 22 is the 14 px gap after the icon plus 8 px before the "+". In a row 400 wide the text
    // runs from 54.5 to 317, and the "+" box starts at 325.
    const QRectF textBox(icon.right() + 14, card.top() + 8, add.left() - icon.right() - 22, card.height() - 16);
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::DemiBold);
    p->setFont(titleFont);
    p->setPen(pal.color(QPalette::Text));
    const QFontMetrics tm(titleFont);
    // The title sits at the bottom of the upper half and the subtitle at the top of the lower
    // half, so the two lines stay together in the middle at different font sizes. Each is
    // shortened with the metrics of the font it is drawn in.
    p->drawText(textBox.adjusted(0, 0, 0, -textBox.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                tm.elidedText(RankedShaftModel::title(s), Qt::ElideRight, int(textBox.width())));
    QFont subFont = option.font;
    subFont.setPointSizeF(subFont.pointSizeF() * 0.9);
    p->setFont(subFont);
    p->setPen(muted);
    const QFontMetrics sm(subFont);
    p->drawText(textBox.adjusted(0, textBox.height() / 2 + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                sm.elidedText(RankedShaftModel::subtitle(s), Qt::ElideRight, int(textBox.width())));

    paintStockIcon(*p, QStringLiteral("add"), add.adjusted(6, 6, -6, -6), pal.color(QPalette::Text));
    QString fitIcon;
    QColor fitColor;
    // The legend in the spine selector screen repeats these icon and color pairs, so a change here
    // has to be made there too.
    switch (spine_advice::fit(s.match.spineError)) {
    case SpineFit::onSpine: fitIcon = QStringLiteral("check_circle"); fitColor = tool_parts::primary(pal); break;
    case SpineFit::little: fitIcon = QStringLiteral("adjust"); fitColor = tool_parts::secondary(pal); break;
    case SpineFit::beyond: fitIcon = QStringLiteral("remove_circle"); fitColor = tool_parts::onSurfaceVariant(pal); break;
    }
    paintStockIcon(*p, fitIcon, QRectF(add.right() + 8, card.center().y() - 12, 24, 24), fitColor);
    p->restore();
}

bool RankedShaftDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // The type is checked first because the cast to QMouseEvent is valid only for mouse events.
    // Returning true marks the click as handled; other events return false and stay with the view.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && addRect(option.rect).contains(mouse->position().toPoint())) {
            emit addRequested(index.row());
            return true;
        }
    }
    return false;
}

bool RankedShaftDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // Outside the "+" the base class shows the ToolTipRole text, which is the full subtitle, so a
    // subtitle cut short in the row can still be read.
    if (addRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Add to my arrows"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

RankedShaftView::RankedShaftView(RankedShaftModel *model, QWidget *parent) : QListView(parent)
{
    setModel(model);
    _delegate = new RankedShaftDelegate(this);
    setItemDelegate(_delegate);
    // This lets the view measure one row for all of them, which holds because sizeHint() gives the
    // fixed rowHeight for each row.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    // The view is as tall as its rows, so scrolling belongs to the page around it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        setFixedHeight(sizeHint().height());
        updateGeometry();
    });
}

QSize RankedShaftView::sizeHint() const
{
    // Five rows give 5 * 68 = 340 px, and an empty model gives 0. The width of 400 is only a wish,
    // since the horizontal policy is Expanding.
    return {400, model()->rowCount() * RankedShaftDelegate::rowHeight};
}
