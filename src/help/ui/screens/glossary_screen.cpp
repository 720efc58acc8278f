/*
 * Lists the glossary's terms through a filtered model and shows them on one tab, with cards for
 * guides and tutorials on the other. The screen holds the search text, the tool switch and the
 * category; a change to one of them ends in refilter(), which has the model rebuild its rows from
 * the whole library and then sets the buttons' checked states. The model stores pointers to the
 * library's terms, and the card delegate reads their text through the model's roles. The terms
 * page has to be built before the first refilter(), which uses the model and buttons created
 * there.
 */
#include "help/ui/screens/glossary_screen.h"

#include "help/glossary.h"
#include "help/guides.h"
#include "help/help_library.h"
#include "help/ui/controls/help_controls.h"
#include "help/ui/screens/guide_screens.h"
#include "help/ui/screens/help_pages.h"
#include "theme/ui/style_properties.h"
#include "widgets/brand_app_bar.h"
#include "widgets/flow_row.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/typed_input.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

// ---- TermsModel

TermsModel::TermsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int TermsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has rows, and a term has no children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant TermsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Term &t = *_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return t.title;
    case KeyRole: return t.key;
    case BodyRole: return t.body;
    default: return {};
    }
}

// Starts from the full library each time, not from the current rows, so loosening a filter brings
// terms back. A term must pass all the tests. A missing `allowed` or category lets every term
// through, but an `allowed` that is present and empty lets none through.
void TermsModel::setFilter(const QString &query, const std::optional<QStringList> &allowed,
                           const std::optional<QString> &category)
{
    // Lowered once here to compare with the library's lowered texts. A query of spaces alone trims
    // to nothing and so doesn't filter.
    const QString search = query.trimmed().toLower();
    const HelpLibrary &library = HelpLibrary::current();
    const QList<const Term *> &all = library.allTerms();
    QList<const Term *> rows;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Term *t = all[i];
        if (allowed && !allowed->contains(t->key))
            continue;
        if (category && shownCategory(*t) != *category)
            continue;
        // The lowered titles and bodies are matched to the terms by position, which is why the
        // loop counts an index over the unfiltered list. A hit in either text is enough.
        if (!search.isEmpty() && !library.lowerTitles()[i].contains(search) && !library.lowerBodies()[i].contains(search))
            continue;
        rows.append(t);
    }
    // By title, character code by character code; equal titles keep glossary order.
    std::stable_sort(rows.begin(), rows.end(), [](const Term *a, const Term *b) {
        // Capitals come before small letters: "Zebra" sorts ahead of "arrow", since Z is 90 and a
        // is 97.
        return QStringView(a->title).compare(QStringView(b->title), Qt::CaseSensitive) < 0;
    });
    // The rows are swapped between the two reset calls, so attached views drop their old indexes
    // and ask for the new row count. Changing _rows outside them would leave views with stale
    // rows.
    beginResetModel();
    _rows = rows;
    endResetModel();
}

QStringList TermsModel::keys() const
{
    QStringList out;
    for (const Term *t : _rows)
        out.append(t->key);
    return out;
}

namespace {

// One term card: the title, then the body cut to two lines, muted.
class TermCardDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Depends on the font alone, never on the term, which the view's uniform item sizes rely on.
    // With a title 18 high and body lines of 16 it gives 12 + 18 + 4 + 32 + 12 + 8 = 86; the last
    // 8 is the gap below the card. The paddings must match those in paint().
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const QFontMetrics title(titleFont(option.font));
        const QFontMetrics body(bodyFont(option.font));
        return QSize(200, 12 + title.height() + 4 + 2 * body.lineSpacing() + 12 + 8);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *view = qobject_cast<const QWidget *>(option.widget);
        const ColorScheme &c = themeColors(view);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Leaves out the 8 that sizeHint() adds, so the view's background shows between cards.
        const QRectF card = QRectF(option.rect).adjusted(0, 0, 0, -8);
        const bool hover = option.state & QStyle::State_MouseOver;
        p->setPen(Qt::NoPen);
        p->setBrush(rgba(hover ? c.surfaceContainerHighest : c.surfaceContainerHigh));
        p->drawRoundedRect(card, 12, 12);
        const QRectF inner = card.adjusted(16, 12, -16, -12);
        const QFont tf = titleFont(option.font);
        p->setFont(tf);
        p->setPen(rgba(c.onSurface));
        const QFontMetrics tm(tf);
        p->drawText(QRectF(inner.left(), inner.top(), inner.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    tm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, int(inner.width())));
        const QFont bf = bodyFont(option.font);
        p->setFont(bf);
        p->setPen(rgba(c.onSurfaceVariant));
        // Line breaks become spaces, so a short first paragraph doesn't use up one of the two
        // lines.
        const QString body = elideToLines(index.data(TermsModel::BodyRole).toString().replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                          bf, int(inner.width()), 2);
        p->drawText(QRectF(inner.left(), inner.top() + tm.height() + 4, inner.width(), 2 * QFontMetrics(bf).lineSpacing() + 2),
                    Qt::AlignLeft | Qt::AlignTop, body);
        p->restore();
    }

private:
    static QFont titleFont(const QFont &base)
    {
        QFont f = base;
        f.setWeight(QFont::DemiBold);
        return f;
    }
    static QFont bodyFont(const QFont &base)
    {
        QFont f = base;
        f.setPointSizeF(base.pointSizeF() * 0.9);
        return f;
    }
};

// The texts are labels laid out inside the button, so the button has no text of its own and needs
// the title as its accessible name.
QPushButton *guideCard(const QString &icon, const QString &title, const QString &summary, QWidget *parent)
{
    auto *card = new QPushButton(parent);
    card->setObjectName(QStringLiteral("guideCard"));
    setButtonVariant(card, "option");
    card->setAccessibleName(title);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(14);
    row->addWidget(new StockIconBox(icon, 24, &ColorScheme::primary, card), 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *titleLabel = new QLabel(title, card);
    titleLabel->setWordWrap(true);
    setTextScale(titleLabel, 1.0, 600);
    column->addWidget(titleLabel);
    auto *summaryLabel = new QLabel(summary, card);
    summaryLabel->setWordWrap(true);
    setStyleRole(summaryLabel, "muted");
    column->addWidget(summaryLabel);
    row->addLayout(column, 1);
    row->addWidget(new StockIconBox(QStringLiteral("chevron_right"), 20, std::nullopt, card), 0, Qt::AlignVCenter);
    // A push button takes its size from its own text and icon, not from a layout placed in it, so
    // the height is set from the row once all labels are in.
    card->setMinimumHeight(row->sizeHint().height());
    return card;
}

} // namespace

// ---- GlossaryScreen

GlossaryScreen::GlossaryScreen(int initialTab, const std::optional<QString> &tool, QWidget *parent)
    : QWidget(parent)
    , _tool(tool)
    , _thisTool(tool.has_value())
{
    setObjectName(QStringLiteral("glossaryScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _tabs = new QTabBar;
    _tabs->addTab(QStringLiteral("Guides"));
    _tabs->addTab(QStringLiteral("Terms"));
    _tabs->setExpanding(true);
    _tabs->setDocumentMode(true);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Archery terms & concepts");
    bar.icon = QStringLiteral("menu_book_outlined");
    bar.showBackAtRoot = true;
    bar.bottom = _tabs;
    column->addWidget(new BrandAppBar(bar, this));
    _pages = new QStackedWidget(this);
    // The pages go in in tab order, because the tab index is used directly as the stack index.
    _pages->addWidget(buildGuides());
    _pages->addWidget(buildTerms());
    column->addWidget(_pages, 1);
    connect(_tabs, &QTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);
    setCurrentTab(initialTab);
    // Nothing has filled the model yet: this first call lists the terms and checks the starting
    // segment and chip.
    refilter();
}

int GlossaryScreen::currentTab() const
{
    return _tabs->currentIndex();
}

// Out-of-range tabs go to the nearest one: -3 opens Guides, 5 opens Terms. The stack is also set
// directly, since the tab bar signals only when its index changes.
void GlossaryScreen::setCurrentTab(int tab)
{
    _tabs->setCurrentIndex(std::clamp(tab, 0, 1));
    _pages->setCurrentIndex(_tabs->currentIndex());
}

QWidget *GlossaryScreen::buildGuides()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _guides = new QWidget;
    _guides->setObjectName(QStringLiteral("guidesList"));
    scroll->setWidget(_guides);
    auto *list = new QVBoxLayout(_guides);
    list->setContentsMargins(12, 12, 12, 24);
    list->setSpacing(6);
    for (const Guide &guide : guides()) {
        QPushButton *card = guideCard(guide.icon, guide.title, guide.summary, _guides);
        // The handler keeps its own copy of the title, and openGuide() looks the guide up again
        // when the card is clicked.
        const QString title = guide.title;
        connect(card, &QPushButton::clicked, this, [this, title] { openGuide(title); });
        list->addWidget(card);
    }
    if (!tutorials().isEmpty()) {
        list->addWidget(new SectionHeader(QStringLiteral("Tutorials"), nullptr, _guides));
        for (const Guide &tutorial : tutorials()) {
            QPushButton *card = guideCard(QStringLiteral("school_outlined"), QStringLiteral("How to use ") + tutorial.title,
                                          tutorial.summary, _guides);
            // Replaces the name guideCard() gave, so tutorial entries can be told from guide
            // cards.
            card->setObjectName(QStringLiteral("tutorialEntry"));
            // The bare title is the key openTutorial() looks up; the "How to use " prefix is only
            // for show.
            const QString key = tutorial.title;
            connect(card, &QPushButton::clicked, this, [this, key] { openTutorial(this, key); });
            list->addWidget(card);
        }
    }
    list->addStretch(1);
    return scroll;
}

void GlossaryScreen::openGuide(const QString &title)
{
    // The shot sequence is an animated screen of its own, not a guide page.
    if (title == QLatin1String("The shot sequence")) {
        // If no page can be made, the click does nothing; it doesn't fall back to a guide page.
        if (QWidget *page = makeShotSequencePage())
            pushHelpPage(this, page);
        return;
    }
    // A title that matches no guide is ignored.
    if (const Guide *guide = guideTitled(title))
        pushHelpPage(this, new GuideDetailScreen(*guide));
}

QWidget *GlossaryScreen::buildTerms()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("termsList"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 0);
    column->setSpacing(8);

    _search = new QLineEdit(page);
    _search->setPlaceholderText(QStringLiteral("Search a term or a setting"));
    _search->setAccessibleName(QStringLiteral("Search a term or a setting"));
    _search->setClearButtonEnabled(true);
    markInputKept(_search);
    _search->addAction(stockIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    connect(_search, &QLineEdit::textChanged, this, &GlossaryScreen::setQuery);
    column->addWidget(_search);

    // Only a screen opened for a tool has this switch. Otherwise _segments stays null and
    // _segmentButtons empty, so refilter() has nothing to check there.
    if (_tool) {
        _segments = new QWidget(page);
        auto *row = new QHBoxLayout(_segments);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // The tool's button must stay first: refilter() takes button 0 as the tool's own terms.
        const std::pair<QString, bool> segments[] = {{*_tool, true}, {QStringLiteral("Everything"), false}};
        for (const auto &[label, value] : segments) {
            auto *button = new QPushButton(label, _segments);
            setButtonVariant(button, "segment");
            setStyleProperty(button, "position", value ? "first" : "last");
            button->setCheckable(true);
            // Before C++20 a lambda can't capture a structured binding, hence the plain copy.
            const bool v = value;
            connect(button, &QPushButton::clicked, this, [this, v] { setThisTool(v); });
            row->addWidget(button);
            _segmentButtons.append(button);
        }
        row->addStretch(1);
        column->addWidget(_segments);
    }

    // The categories wrap onto as many lines as the width needs: every chip shows whole.
    auto *chipRow = new QWidget(page);
    chipRow->setObjectName(QStringLiteral("categoryChips"));
    auto *chips = new FlowRow(chipRow, 8, 8);
    chips->setContentsMargins(0, 6, 0, 6);
    // "All" is the entry without a category and comes first, which shifts the categories by one:
    // the chip at index 3 stands for category 2. refilter() counts on this.
    QList<std::optional<QString>> values = {std::nullopt};
    for (const QString &c : glossaryCategories())
        values.append(c);
    for (const std::optional<QString> &value : values) {
        auto *chip = new QPushButton(value.value_or(QStringLiteral("All")), chipRow);
        chip->setObjectName(QStringLiteral("categoryChip"));
        setButtonVariant(chip, "chip");
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, value] { setCategory(value); });
        chips->addWidget(chip);
        _chips.append(chip);
    }
    column->addWidget(chipRow);

    _model = new TermsModel(this);
    _view = new QListView(page);
    _view->setObjectName(QStringLiteral("termsView"));
    _view->setModel(_model);
    // A view doesn't take ownership of its delegate, so the view is made its parent to have it
    // freed along with it.
    _view->setItemDelegate(new TermCardDelegate(_view));
    _view->setFrameShape(QFrame::NoFrame);
    // The view may measure one row and use that size for all, which spares it a size call for each
    // term.
    _view->setUniformItemSizes(true);
    _view->setMouseTracking(true);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->viewport()->setAutoFillBackground(false);
    connect(_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        HelpTip::show(this, index.data(TermsModel::KeyRole).toString());
    });
    connect(_view, &QListView::activated, this, [this](const QModelIndex &index) {
        HelpTip::show(this, index.data(TermsModel::KeyRole).toString());
    });
    column->addWidget(_view, 1);
    return page;
}

// Serves both typing and calls from code. Setting the field's text signals textChanged, which
// calls this again; by then _query already holds the new text, so the inner call returns at once
// and the list is filtered only once. _query must therefore be set before the field.
void GlossaryScreen::setQuery(const QString &query)
{
    if (_query == query)
        return;
    _query = query;
    if (_search->text() != query)
        _search->setText(query);
    refilter();
}

// Without a tool this changes the flag but not the list, because refilter() narrows only when both
// are set.
void GlossaryScreen::setThisTool(bool thisTool)
{
    _thisTool = thisTool;
    refilter();
}

void GlossaryScreen::setCategory(const std::optional<QString> &category)
{
    _category = category;
    refilter();
}

void GlossaryScreen::refilter()
{
    std::optional<QStringList> allowed;
    // A tool with no term list gets an empty list, not a missing one, so it shows no terms instead
    // of all of them.
    if (_thisTool && _tool)
        allowed = toolTermsFor(*_tool).value_or(QStringList());
    _model->setFilter(_query, allowed, _category);
    // Button 0 is checked when _thisTool is true, and button 1 when it is false: (1 == 0) is
    // false, which then equals _thisTool.
    for (qsizetype i = 0; i < _segmentButtons.size(); ++i)
        _segmentButtons[i]->setChecked((i == 0) == _thisTool);
    // Clicking a checkable button flips it by itself, so a click on the chosen chip would uncheck
    // it; this loop sets it back. Chip 0 is checked when there is no category, and chip i is
    // compared with category i - 1.
    for (qsizetype i = 0; i < _chips.size(); ++i)
        _chips[i]->setChecked(i == 0 ? !_category : _category == glossaryCategories()[i - 1]);
}

// Each call makes a new screen, so an earlier search or category isn't kept.
void openGlossaryScreen(QWidget *from, int initialTab, const std::optional<QString> &tool)
{
    pushHelpPage(from, new GlossaryScreen(initialTab, tool));
}
