/*
 * A wrapping row layout in which place does both the measuring and the positioning, so the height
 * reported for a width fits the lines later laid out. Empty items, such as hidden widgets, are
 * skipped and leave neither a hole nor spacing.
 */
#include "widgets/flow_row.h"

#include <QWidget>

FlowRow::FlowRow(QWidget *parent, int hSpacing, int vSpacing)
    : QLayout(parent)
    , _h(hSpacing)
    , _v(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowRow::~FlowRow()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowRow::addItem(QLayoutItem *item)
{
    _items.append(item);
}

QLayoutItem *FlowRow::takeAt(int index)
{
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

// The largest width and height found among the items, since lines can wrap down to one item each;
// the height of the wrapped lines comes from heightForWidth.
QSize FlowRow::minimumSize() const
{
    QSize size(0, 0);
    for (const QLayoutItem *item : _items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowRow::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        // width is still 0 at the first item, so spacing goes only between items: 40 and 60 with
        // spacing 8 give 108.
        width += item->sizeHint().width() + (width ? _h : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowRow::place(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    const auto visible = [&](int i) { return !_items[i]->isEmpty(); };
    int i = 0;
    while (i < _items.size()) {
        // Gather one line.
        int width = 0;
        int height = 0;
        int end = i;
        for (; end < _items.size(); ++end) {
            if (!visible(end))
                continue;
            const QSize hint = _items[end]->sizeHint();
            const int next = width + (width ? _h : 0) + hint.width();
            // With 100 available and spacing 8, items of 40 and 50 reach 98 and a 30 wraps. The
            // test on width lets an item too wide for the area take a line alone, so the loop
            // still advances.
            if (width && next > area.width())
                break;
            width = next;
            height = std::max(height, hint.height());
        }
        if (apply) {
            int x = area.x();
            for (int k = i; k < end; ++k) {
                if (!visible(k))
                    continue;
                const QSize hint = _items[k]->sizeHint();
                // Centres the item in its line: one 20 high in a line of 30 sits 5 lower.
                _items[k]->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
                x += hint.width() + _h;
            }
        }
        if (end == i)
            break;
        i = end;
        // A line breaks only at a shown item, so hidden items at the end add no gap.
        y += height + (i < _items.size() ? _v : 0);
    }
    return y - area.y() + contentsMargins().top() + contentsMargins().bottom();
}
