/*
 * Supplies the directory rows and draws them as cards. The model keeps the clubs apart from the
 * listings, whose order decides the rows and whose index points back into the clubs. The delegate
 * reads the typed entry, distance and star state straight from that model rather than through data
 * roles. Painting, clicks and tooltips share the same card and star rectangles, so a change to
 * that geometry moves the drawing and the hit areas together.
 */
#include "features/clubs/ui/club_list_view.h"

#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/icons/stock_icons.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

// Both lists are replaced within one reset because each listing's index is only valid for the
// clubs passed with it. With listings of index 2 and 0, row 0 shows the third club and row 1 the
// first; a club without a listing has no row.
void ClubListModel::setListings(QList<ArcheryClub> clubs, std::vector<clubs::Listing> listings)
{
    beginResetModel();
    _clubs = std::move(clubs);
    _listings = std::move(listings);
    endResetModel();
}

// A flat list: only the root has children, so a valid parent reports none.
int ClubListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_listings.size());
}

QVariant ClubListModel::data(const QModelIndex &index, int role) const
{
    // club() and miles() do no range check of their own that yields a fallback, so a bad row has
    // to be turned away here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ArcheryClub &entry = club(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return entry.name;
    if (role == Qt::ToolTipRole)
        return clubs::clubSubtitle(entry, miles(index.row()));
    return {};
}

const ArcheryClub &ClubListModel::club(int row) const
{
    return _clubs.at(_listings.at(std::size_t(row)).index);
}

std::optional<double> ClubListModel::miles(int row) const
{
    return _listings.at(std::size_t(row)).miles;
}

// Three outcomes: no value means the row has no star at all, false an outlined star, true a filled
// one. Without a starred callback no row has one.
std::optional<bool> ClubListModel::starred(int row) const
{
    return _marks.starred ? _marks.starred(club(row)) : std::nullopt;
}

// The review state is shown just for entries the owned callback claims, and not once they are
// approved. Without that callback there is no chip.
bool ClubListModel::showsReviewChip(int row) const
{
    const ArcheryClub &entry = club(row);
    return entry.reviewStatus != ClubReviewStatus::approved && _marks.owned && _marks.owned(entry);
}

// Any status other than rejected reads as pending, approved included, so ask showsReviewChip()
// first.
QString reviewChipText(ClubReviewStatus status)
{
    return status == ClubReviewStatus::rejected ? QStringLiteral("Rejected") : QStringLiteral("Pending review");
}

namespace {

// Null when the index belongs to another kind of model, such as a proxy placed in between. Callers
// must check.
const ClubListModel *listModel(const QModelIndex &index)
{
    return qobject_cast<const ClubListModel *>(index.model());
}

// A shop front of awning, walls and door, drawn in fractions of the box width, so the box should
// be square. A 24 pixel box gives a 2 pixel pen.
void paintShopGlyph(QPainter &p, const QRectF &box, const QColor &color)
{
    const double s = box.width();
    p.save();
    p.translate(box.topLeft());
    p.setPen(QPen(color, s / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{{s * 0.15, s * 0.38}, {s * 0.22, s * 0.18}, {s * 0.78, s * 0.18}, {s * 0.85, s * 0.38}});
    p.drawLine(QPointF(s * 0.15, s * 0.38), QPointF(s * 0.85, s * 0.38));
    p.drawRect(QRectF(s * 0.2, s * 0.38, s * 0.6, s * 0.44));
    p.drawRect(QRectF(s * 0.42, s * 0.56, s * 0.16, s * 0.26));
    p.restore();
}

void paintStar(QPainter &p, const QRectF &box, const QColor &color, bool filled)
{
    QPainterPath star;
    const QPointF c = box.center();
    // Ten points alternate between the two radii in steps of 36 degrees, starting at -90, which is
    // straight up because y grows downwards. A 20 pixel box gives radii of 9 and 4.05.
    const double outer = box.width() * 0.45, inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(filled ? QBrush(color) : Qt::NoBrush);
    p.drawPath(star);
}

} // namespace

// Leaves 4 pixels free above and below, so the cards of touching rows are 8 pixels apart.
QRect ClubCardDelegate::cardRect(const QRect &rect)
{
    return rect.adjusted(0, 4, 0, -4);
}

// A 40 pixel square, centred vertically near the right edge. For a card covering x 0 to 399 it
// covers 351 to 390.
QRect ClubCardDelegate::starRect(const QRect &rect)
{
    const QRect card = cardRect(rect);
    return QRect(card.right() - 48, card.center().y() - 20, 40, 40);
}

QSize ClubCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), rowHeight);
}

// Lays the card out from both edges inwards: icon on the left, star on the right if there is one,
// and title, review chip and subtitle sharing what remains.
void ClubCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ClubListModel *model = listModel(index);
    if (!model)
        return;
    const int row = index.row();
    const ArcheryClub &entry = model->club(row);
    const ColorScheme scheme = schemeOf(option.widget);
    const auto c = [](QRgb v) { return QColor::fromRgba(v); };
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect);
    const bool hovered = option.state & QStyle::State_MouseOver;
    p.setPen(QPen(c(scheme.outlineVariant), 1));
    p.setBrush(hovered ? c(scheme.surfaceContainer) : c(scheme.surfaceContainerLow));
    // The half pixel inset centres the 1 pixel outline on whole pixels and keeps it inside the
    // card.
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (option.state & QStyle::State_HasFocus) {
        p.setPen(QPen(c(scheme.primary), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 12, 12);
    }

    const QRectF icon(card.left() + 16, card.center().y() - 12, 24, 24);
    if (entry.kind == ClubKind::shop)
        paintShopGlyph(p, icon, c(scheme.primary));
    else
        paintStockIcon(p, QStringLiteral("place"), icon, c(scheme.primary));

    const std::optional<bool> star = model->starred(row);
    // 16 pixels of margin, the 24 pixel icon and another 16 pixels make 56.
    const int textLeft = card.left() + 56;
    // Without a star the text may run to 8 pixels before the card's edge instead of stopping
    // before the star.
    const int textRight = (star ? starRect(option.rect).left() : card.right()) - 8;
    QFont titleFont = option.font;
    titleFont.setBold(true);
    titleFont.setPointSizeF(option.font.pointSizeF() * 1.05);
    const QFontMetrics titleMetrics(titleFont);
    const QString subtitle = clubs::clubSubtitle(entry, model->miles(row));
    // A title on its own is centred vertically; with a subtitle it moves up to leave room below.
    const int titleY = subtitle.isEmpty() ? card.center().y() - titleMetrics.height() / 2 : card.top() + 12;

    QString chip;
    int chipWidth = 0;
    QFont chipFont = option.font;
    chipFont.setPointSizeF(option.font.pointSizeF() * 0.85);
    const QFontMetrics chipMetrics(chipFont);
    if (model->showsReviewChip(row)) {
        chip = reviewChipText(entry.reviewStatus);
        chipWidth = chipMetrics.horizontalAdvance(chip) + 16;
    }
    // The chip's width and an 8 pixel gap are taken off first, so a long name is shortened and the
    // chip stays whole. With 300 pixels of text space and a 90 pixel chip, the title gets 202. The
    // lower bound stops a narrow card from giving a negative width.
    const int titleRoom = std::max(0, textRight - textLeft - (chipWidth ? chipWidth + 8 : 0));
    const QString title = titleMetrics.elidedText(entry.name, Qt::ElideRight, titleRoom);
    p.setFont(titleFont);
    p.setPen(c(scheme.onSurface));
    p.drawText(QRect(textLeft, titleY, titleRoom, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (!chip.isEmpty()) {
        const bool rejected = entry.reviewStatus == ClubReviewStatus::rejected;
        // Placed after the width of the shortened title, so the chip follows a short name directly
        // instead of sitting at the right.
        const QRectF pill(textLeft + titleMetrics.horizontalAdvance(title) + 8,
                          titleY + (titleMetrics.height() - chipMetrics.height() - 4) / 2.0, chipWidth,
                          chipMetrics.height() + 4);
        p.setPen(Qt::NoPen);
        p.setBrush(rejected ? c(scheme.errorContainer) : c(scheme.secondaryContainer));
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.setFont(chipFont);
        p.setPen(rejected ? c(scheme.onErrorContainer) : c(scheme.onSecondaryContainer));
        p.drawText(pill, Qt::AlignCenter, chip);
    }
    if (!subtitle.isEmpty()) {
        QFont subFont = option.font;
        subFont.setPointSizeF(option.font.pointSizeF() * 0.92);
        const QFontMetrics subMetrics(subFont);
        p.setFont(subFont);
        p.setPen(c(scheme.onSurfaceVariant));
        p.drawText(QRect(textLeft, titleY + titleMetrics.height() + 4, textRight - textLeft, subMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, subMetrics.elidedText(subtitle, Qt::ElideRight, textRight - textLeft));
    }
    // The drawn star takes the middle 20 pixels of the 40 pixel square, which leaves a larger area
    // to click.
    if (star)
        paintStar(p, QRectF(starRect(option.rect)).adjusted(10, 10, -10, -10),
                  *star ? c(scheme.secondary) : c(scheme.onSurfaceVariant), *star);
    p.restore();
}

// Acts on release of the left button inside the card; the gaps between cards do nothing. A hit on
// the star square counts as a star click only if the row has a star, otherwise it opens the card
// like any other spot.
bool ClubCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !cardRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    const ClubListModel *model = listModel(index);
    if (model && model->starred(index.row()) && starRect(option.rect).contains(mouse->position().toPoint()))
        emit starClicked(index.row());
    else
        emit cardClicked(index.row());
    return true;
}

// Over the star the tip names what a click would do. Elsewhere the base class takes over and shows
// the model's tooltip text, the full subtitle that the card may have shortened.
bool ClubCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    const ClubListModel *model = listModel(index);
    const std::optional<bool> star = model ? model->starred(index.row()) : std::nullopt;
    if (event->type() == QEvent::ToolTip && star && starRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(),
                           *star ? QStringLiteral("Remove from preferred") : QStringLiteral("Mark as preferred"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
