#include "widgets/adaptive_sections.h"

#include "support/form_rules.h"
#include "widgets/form_controls.h"
#include "widgets/keyboard/tab_order.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

AdaptiveSections::AdaptiveSections(std::vector<QWidget *> children, AdaptiveSectionsOptions options, QWidget *parent)
    : QScrollArea(parent), _children(std::move(children)), _options(options), _page(new QWidget)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    split();
    setWidget(_page);
    _page->installEventFilter(this);
    arrange(width());
}

void AdaptiveSections::setChildren(std::vector<QWidget *> children)
{
    if (children == _children)
        return;
    for (QWidget *child : _children)
        if (std::find(children.begin(), children.end(), child) == children.end())
            child->hide();
    _children = std::move(children);
    split();
    _arranged.reset();
    arrange(width());
    // Qt chains the focus in the order widgets joined the window: a child made for
    // this list comes after every kept one, wherever it shows. The keys go where the
    // list shows its children, for a first control looked for as much as for Tab.
    TabOrder::followLayout(this);
}

void AdaptiveSections::split()
{
    _lead.clear();
    _sections.clear();
    for (QWidget *child : _children) {
        // A child already on the page (or in one of its columns) stays where it is:
        // moving it would take the keys from it.
        const QWidget *parent = child->parentWidget();
        if (!parent || (parent != _page && parent->parentWidget() != _page))
            child->setParent(_page);
        if (qobject_cast<SectionHeader *>(child))
            _sections.emplace_back();
        if (_sections.empty())
            _lead.push_back(child);
        else
            _sections.back().push_back(child);
    }
}

void AdaptiveSections::resizeEvent(QResizeEvent *event)
{
    // The event is the viewport's, which a vertical scroll bar narrows: the breakpoint
    // is about the whole list's width. Arranged first, so the page is sized for the
    // columns it shows now.
    arrange(width());
    fitPageHeight();
    QScrollArea::resizeEvent(event);
}

bool AdaptiveSections::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _page && event->type() == QEvent::LayoutRequest)
        fitPageHeight();
    return QScrollArea::eventFilter(watched, event);
}

void AdaptiveSections::fitPageHeight()
{
    // The page is at least as tall as its rows need at the width it shows them in:
    // wrapped texts take more lines in one narrow column than the page's plain
    // minimum size says, and would be cut.
    QLayout *layout = _page->layout();
    if (!layout || !layout->hasHeightForWidth())
        return;
    const int needed = layout->totalHeightForWidth(viewport()->width());
    if (needed != _page->minimumHeight())
        _page->setMinimumHeight(needed);
}

void AdaptiveSections::arrange(int width)
{
    const bool two = width >= _options.breakpoint && _sections.size() >= 2;
    if (_arranged == two)
        return;
    _arranged = two;
    _twoColumns = two;

    // Rebuild the layouts around the same child widgets, which keep their state. The
    // two columns stay as long as the list shows two, so that a child that stays in
    // its column keeps its parent (and the keys, when it holds them).
    delete _page->layout();
    QList<QWidget *> holders =
        _page->findChildren<QWidget *>(QStringLiteral("sectionColumn"), Qt::FindDirectChildrenOnly);
    if (!two) {
        for (QWidget *holder : holders) {
            // Every child goes back to the page, also those the list no longer shows.
            for (QWidget *child : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                child->setParent(_page);
            delete holder;
        }
        holders.clear();
    }
    auto *outer = new QVBoxLayout(_page);
    outer->setSpacing(8);

    if (!two) {
        _leftSections = 0;
        outer->setContentsMargins(_options.padding);
        for (QWidget *child : _children) {
            outer->addWidget(child);
            child->show();
        }
        outer->addStretch();
        return;
    }
    QMargins wide = _options.padding;
    wide.setLeft(wide.left() + 8);
    wide.setRight(wide.right() + 8);
    outer->setContentsMargins(wide);
    for (QWidget *child : _lead)
        outer->addWidget(child);

    std::vector<int> sizes;
    for (const auto &section : _sections)
        sizes.push_back(int(section.size()));
    _leftSections = sectionSplitIndex(sizes, _options.splitAt);

    while (holders.size() < 2) {
        auto *holder = new QWidget(_page);
        holder->setObjectName(QStringLiteral("sectionColumn"));
        holders.push_back(holder);
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(24);
    for (int side = 0; side < 2; ++side) {
        QWidget *holder = holders[side];
        delete holder->layout();
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        const int from = side == 0 ? 0 : _leftSections;
        const int to = side == 0 ? _leftSections : int(_sections.size());
        for (int s = from; s < to; ++s)
            for (QWidget *child : _sections[std::size_t(s)])
                column->addWidget(child);
        column->addStretch();
        // Not aligned: an aligned column gets its size hint's height, too short for
        // its wrapped texts and square grids at the width it has. Its stretch keeps
        // it to the top.
        row->addWidget(holder, side == 0 ? _options.leftFlex : _options.rightFlex);
    }
    outer->addLayout(row);
    outer->addStretch();
    for (QWidget *child : _children)
        child->show();
}
