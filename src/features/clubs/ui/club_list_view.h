#pragma once

#include "cloud/club_repository.h"
#include "features/clubs/club_directory.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

// The directory's visible entries as a list model: one row per listing, the
// cards painted by ClubCardDelegate only as they scroll into view.
class ClubListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Marks
    {
        // None hides the star (no active archer); else whether the entry is starred.
        std::function<std::optional<bool>(const ArcheryClub &)> starred;
        // The review chip shows for the user's own entries that are not approved.
        std::function<bool(const ArcheryClub &)> owned;
    };

    explicit ClubListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setMarks(Marks marks) { _marks = std::move(marks); }
    void setListings(QList<ArcheryClub> clubs, std::vector<clubs::Listing> listings);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const ArcheryClub &club(int row) const;
    std::optional<double> miles(int row) const;
    std::optional<bool> starred(int row) const;
    bool showsReviewChip(int row) const;

private:
    QList<ArcheryClub> _clubs;
    std::vector<clubs::Listing> _listings;
    Marks _marks;
};

// One directory card: the kind's icon, the name with its review chip, the subtitle
// and, with an active archer, the star. Tells which part a click hit.
class ClubCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 76;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where a card's star sits inside the row `rect`.
    static QRect starRect(const QRect &rect);
    static QRect cardRect(const QRect &rect);

signals:
    void starClicked(int row);
    void cardClicked(int row);
};

// "Pending review" or "Rejected": the review chip's text and colours.
QString reviewChipText(ClubReviewStatus status);
