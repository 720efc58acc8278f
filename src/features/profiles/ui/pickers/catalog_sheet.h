#pragma once

#include "features/profiles/catalog_choices.h"

#include <QWidget>

#include <functional>
#include <optional>

class PictureCache;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The catalog sheets: a search field, a strip of brand chips ("All" first) and the
// matching entries under a heading per brand. Tapping a row picks it; tapping its
// photo opens the details; the optional add button makes the user's own entry.
class CatalogSheet : public QWidget
{
    Q_OBJECT
public:
    struct Setup
    {
        QString title; // drawn large above the search field when not empty
        QString hint;
        QStringList brands;
        // The rows for a query and a chosen brand, in order.
        std::function<QList<profiles::SearchEntry>(const QString &query, const std::optional<QString> &brand)> candidates;
        bool photos = false;
        QString fallbackIcon = QStringLiteral("category");
        std::function<void(QWidget *context, int index)> onPhoto;
        // The tooltip of the plain info mark of an unconfirmed entry without a link.
        QString unverifiedNote = QStringLiteral("Not confirmed on the maker's page");
        QString addLabel;
        // Makes the user's own entry (the opener closes the sheet with it).
        std::function<void(QWidget *context)> onAdd;
        std::function<void(int index)> onPick;
    };

    explicit CatalogSheet(Setup setup, QWidget *parent = nullptr, PictureCache *pictures = nullptr);

    QLineEdit *searchEdit() const { return _search; }
    QPushButton *addButton() const { return _add; }
    void setQuery(const QString &text);
    // Taps the chip with this label ("All" or a brand).
    void tapChip(const QString &label);
    QStringList chipLabels() const;
    std::optional<QString> selectedBrand() const { return _brand; }
    // The rows shown, their group headings, and a tap on a row or its photo.
    QList<profiles::SearchEntry> rows() const { return _rows; }
    QStringList headings() const { return _headings; }
    QWidget *rowWidget(int row) const;
    void pickRow(int row);
    void tapPhoto(int row);

private:
    void rebuildChips();
    void rebuildList();

    Setup _setup;
    PictureCache *_pictures;
    QString _query;
    std::optional<QString> _brand;
    QLineEdit *_search;
    QPushButton *_add = nullptr;
    QWidget *_chips;
    QWidget *_list = nullptr;
    QVBoxLayout *_listHolder;
    QList<profiles::SearchEntry> _rows;
    QStringList _headings;
    QList<QWidget *> _rowWidgets;
};

// The bow catalog sheet: every catalog bow, brands in catalog order, newest first.
CatalogSheet::Setup bowSheetSetup(const CatalogData &catalog, std::function<void(int index)> onPick);
