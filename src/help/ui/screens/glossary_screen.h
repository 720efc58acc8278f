#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;
struct Term;

// The terms the Terms tab lists: one row per term, filtered and sorted by title
// (character codes), recomputed from the search text, tool and category.
class TermsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { KeyRole = Qt::UserRole, BodyRole };

    explicit TermsModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // `allowed`: the keys allowed (none: every key); `category`: a shown category or none.
    void setFilter(const QString &query, const std::optional<QStringList> &allowed,
                   const std::optional<QString> &category);
    QStringList keys() const;
    const Term &term(int row) const { return *_rows[row]; }

private:
    QList<const Term *> _rows;
};

// "Archery terms & concepts": the Guides tab (guides and tutorials) and the Terms tab
// (search, the tool's terms or everything, category chips and the term list).
class GlossaryScreen : public QWidget
{
    Q_OBJECT
public:
    GlossaryScreen(int initialTab = 0, const std::optional<QString> &tool = std::nullopt, QWidget *parent = nullptr);

    int currentTab() const;
    void setCurrentTab(int tab);
    QString query() const { return _query; }
    void setQuery(const QString &query);
    bool thisTool() const { return _thisTool; }
    void setThisTool(bool thisTool);
    std::optional<QString> category() const { return _category; }
    void setCategory(const std::optional<QString> &category);
    std::optional<QString> tool() const { return _tool; }

    TermsModel *termsModel() const { return _model; }
    QListView *termsView() const { return _view; }
    QLineEdit *searchField() const { return _search; }
    QWidget *segments() const { return _segments; }
    QWidget *guidesList() const { return _guides; }
    // Opens what the guides list's card of that title opens.
    void openGuide(const QString &title);

private:
    QWidget *buildGuides();
    QWidget *buildTerms();
    void refilter();

    std::optional<QString> _tool;
    bool _thisTool;
    QString _query;
    std::optional<QString> _category;
    QTabBar *_tabs = nullptr;
    QStackedWidget *_pages = nullptr;
    QWidget *_guides = nullptr;
    QLineEdit *_search = nullptr;
    QWidget *_segments = nullptr;
    QList<QPushButton *> _segmentButtons;
    QList<QPushButton *> _chips;
    TermsModel *_model = nullptr;
    QListView *_view = nullptr;
};

// Pushes the terms screen on the navigation stack `from` belongs to.
void openGlossaryScreen(QWidget *from, int initialTab, const std::optional<QString> &tool = std::nullopt);
