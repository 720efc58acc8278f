#pragma once

#include "data/models/bow_profile.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

// One finish row of the bow page: the "none" swatch, then a swatch per finish of the
// make and model, the current one ringed; the current name (or the "none" label) under it.
class FinishPicker : public QWidget
{
    Q_OBJECT
public:
    FinishPicker(const QString &make, const QString &model, const std::optional<QString> &current,
                 const QString &noneLabel, std::function<void(const std::optional<QString> &)> onChange,
                 QWidget *parent = nullptr);
    // Tooltips of the swatches in order, and which one is ringed (-1 for none).
    QStringList swatchNames() const { return _names; }
    int currentIndex() const { return _current; }
    QString caption() const;
    void tap(int index);

private:
    QStringList _names;
    int _current = -1;
    QLabel *_caption;
    std::function<void(const std::optional<QString> &)> _onChange;
};

// The bow's photo: the user's photo when its file exists, else the maker's, else a
// camera; a badge to change it and, over the user's photo, a button to restore.
class BowPhotoPanel : public QWidget
{
    Q_OBJECT
public:
    using Save = std::function<void(const BowProfileChanges &changes)>;
    BowPhotoPanel(const BowProfile &bow, const std::optional<QString> &stockPhoto, const QString &captionLabel, Save save,
                  QWidget *parent = nullptr);

    bool hasOwnPhoto() const { return _own; }
    QString captionText() const;
    QToolButton *restoreButton() const { return _restore; }
    QToolButton *badge() const { return _badge; }
    // Restores the stock look: the bow's photo is cleared (the file stays).
    void revert();
    void change();

private:
    bool _own;
    std::optional<QString> _stock;
    QLabel *_caption;
    QToolButton *_restore = nullptr;
    QToolButton *_badge;
    Save _save;
};
