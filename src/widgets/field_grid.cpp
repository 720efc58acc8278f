/*
 * Lays child widgets out in rows of equally wide cells, with the column count worked out by
 * fieldGridColumns. The private layout holds the items and sends both measuring and placing
 * through arrange, so the height it reports matches the positions it later sets. The widget itself
 * hands its children to that layout and marks its size policy as height-for-width.
 */
#include "widgets/field_grid.h"

#include "support/form_rules.h"
#include "widgets/form_controls.h"

#include <QLayout>

#include <algorithm>

class FieldGrid::Layout : public QLayout
{
public:
    Layout(FieldGrid *owner, double minCellWidth) : QLayout(owner), _owner(owner), _minCellWidth(minCellWidth)
    {
        // arrange takes no margins into account, so the style's default ones must not apply.
        setContentsMargins(0, 0, 0, 0);
    }
    ~Layout() override
    {
        // The items are stored in this class, so it has to delete them; takeAt returns null once
        // the list is empty, which ends the loop.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { _items.push_back(item); }
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override
    {
        return index >= 0 && index < count() ? _items[std::size_t(index)] : nullptr;
    }
    QLayoutItem *takeAt(int index) override
    {
        if (index < 0 || index >= count())
            return nullptr;
        QLayoutItem *item = _items[std::size_t(index)];
        _items.erase(_items.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run: arrange reads only the position and width of the rectangle, so its height can be
    // 0.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override
    {
        int width = 0;
        for (const QLayoutItem *item : _items)
            width = std::max(width, item->minimumSize().width());
        return QSize(width, heightForWidth(width));
    }
    QSize sizeHint() const override
    {
        // Room for every child side by side at its minimum cell width.
        const int n = count();
        // Three children at 200 and scale 1 ask for 3 * 200 + 2 * 12 = 624. Without the check for
        // none, the gap term would give -12.
        const int width = n == 0 ? 0 : int(n * _minCellWidth * scale() + (n - 1) * gap);
        return QSize(width, heightForWidth(width));
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

    int columnsAt(int width) const
    {
        return fieldGridColumns(count(), double(width), _minCellWidth, scale(), gap).columns;
    }

private:
    double scale() const { return textScale(_owner); }

    int heightAt(int index, int cellWidth) const
    {
        const QLayoutItem *item = _items[std::size_t(index)];
        return item->hasHeightForWidth() ? item->heightForWidth(cellWidth) : item->sizeHint().height();
    }

    // Places the children (when `apply`) and returns the height used.
    int arrange(const QRect &rect, bool apply) const
    {
        const FieldGridColumns grid = fieldGridColumns(count(), double(rect.width()), _minCellWidth, scale(), gap);
        // Leaves before topGap is added, so an empty grid has height 0. The row loop also needs a
        // column count above zero to advance.
        if (grid.columns == 0)
            return 0;
        const int cell = int(grid.cellWidth.value_or(0));
        int y = rect.y() + topGap;
        for (int start = 0; start < count(); start += grid.columns) {
            const int end = std::min(count(), start + grid.columns);
            int rowHeight = 0;
            for (int i = start; i < end; ++i)
                rowHeight = std::max(rowHeight, heightAt(i, cell));
            // Each cell at the top of its row at its own height, so that the labels and
            // inputs of a row line up whatever lies under them.
            if (apply) {
                for (int i = start; i < end; ++i) {
                    // Uses the unrounded cell width so that lost fractions do not add up across a
                    // row: at 100.5 the third cell starts at int(2 * 112.5) = 225, not 224.
                    const int x = rect.x() + int((i - start) * (grid.cellWidth.value_or(0) + gap));
                    _items[std::size_t(i)]->setGeometry(QRect(x, y, cell, heightAt(i, cell)));
                }
            }
            // rowGap goes only between rows: rows 40 and 50 high give 8 + 40 + 18 + 50 = 116.
            y += rowHeight + (end < count() ? rowGap : 0);
        }
        return y - rect.y();
    }

    FieldGrid *_owner;
    double _minCellWidth;
    std::vector<QLayoutItem *> _items;
};

FieldGrid::FieldGrid(const std::vector<QWidget *> &children, double minCellWidth, QWidget *parent)
    : QWidget(parent), _layout(new Layout(this, minCellWidth))
{
    // The layout is installed on this widget, so adding a child also makes the grid its parent.
    for (QWidget *child : children)
        _layout->addWidget(child);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // sizePolicy() returns a copy, so the flag takes effect only once the policy is set back.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int FieldGrid::columns() const
{
    return _layout->columnsAt(width());
}
