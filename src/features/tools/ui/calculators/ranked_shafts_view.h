#pragma once

#include "ballistics/spine.h"
#include "data/catalog/catalog_entries.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

// One ranked shaft as the list shows it.
struct RankedShaft
{
    CatalogArrow arrow;
    SpineMatch match;
};

// The ranked shafts of the spine selector.
class RankedShaftModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setShafts(std::vector<RankedShaft> shafts);
    const RankedShaft &shaft(int row) const { return _shafts[size_t(row)]; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // "Brand Model · 400".
    static QString title(const RankedShaft &shaft);
    // "On spine · 412 gr · FOC 11.2% · ~281 fps · 0.246 in".
    static QString subtitle(const RankedShaft &shaft);

private:
    std::vector<RankedShaft> _shafts;
};

// Draws each shaft as a card row: the arrow icon, title and subtitle, a "+" that
// adds it to the archer's arrows and the fit icon.
class RankedShaftDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 68;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    // Where the "+" of a row drawn in `rect` lies.
    static QRect addRect(const QRect &rect);

signals:
    void addRequested(int row);
};

// The list of ranked shafts: as tall as all its rows, so the page scrolls it whole.
class RankedShaftView : public QListView
{
    Q_OBJECT
public:
    explicit RankedShaftView(RankedShaftModel *model, QWidget *parent = nullptr);
    RankedShaftDelegate *delegate() const { return _delegate; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    RankedShaftDelegate *_delegate;
};
