/*
 * Shows what an archer's bows and gear have cost: a total, the current year's figure, sums by
 * category and the single purchases, with a filter by year and category. The constructor builds
 * the fixed frame once, and rebuild() refills the part below it from the repositories. Each filter
 * change and each change signal from either repository goes through rebuild(), which computes
 * _summary first and then makes widgets from it. The filter and the panel's open state live in
 * members, so they survive while the widgets are replaced.
 */
#include "features/tools/ui/calculators/equipment_cost_screen.h"

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/tools/ui/common/tool_page.h"
#include "features/tools/ui/tool_parts.h"
#include "help/help_hints.h"
#include "help/ui/controls/help_controls.h"
#include "support/service_registry.h"
#include "widgets/flow_row.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using equipment_costs::money;

namespace {

// The checked state is set from the filter when the chip is built. A click also flips the button
// itself, but the filter decides what the next rebuild shows.
QPushButton *chip(const QString &label, bool selected, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setObjectName(QStringLiteral("filterChip"));
    button->setProperty("variant", QStringLiteral("chip"));
    button->setCheckable(true);
    button->setChecked(selected);
    return button;
}

QWidget *chips(const QList<QPushButton *> &buttons)
{
    auto *box = new QWidget;
    auto *flow = new FlowRow(box, 8, 8);
    for (QPushButton *b : buttons) {
        // The chips were created with the panel as parent; this moves them into the box that lays
        // them out, so they belong to it from here on.
        b->setParent(box);
        flow->addWidget(b);
    }
    return box;
}

} // namespace

EquipmentCostScreen::EquipmentCostScreen(ServiceRegistry &services, int currentYear, QWidget *parent)
    : QWidget(parent), _services(services), _currentYear(currentYear)
{
    _filterButton = new QToolButton;
    _filterButton->setObjectName(QStringLiteral("filter"));
    _filterButton->setIconSize(QSize(24, 24));
    _filterButton->setAutoRaise(true);
    _filterButton->setToolTip(QStringLiteral("Filter"));
    _filterButton->setAccessibleName(QStringLiteral("Filter"));
    connect(_filterButton, &QToolButton::clicked, this, &EquipmentCostScreen::toggleFilterPanel);
    BrandAppBar::Options bar =
        ToolPage::barOptions(QStringLiteral("Equipment costs"), QStringLiteral("payments"), ToolPage::BarHelp::tutorial);
    bar.actions = {_filterButton};
    const tool_parts::PageFrame page = tool_parts::makePage(this, bar);
    page.column->addWidget(new TutorialCard(QStringLiteral("Equipment costs")));
    // A container of its own, so that rebuild() can empty its layout without touching the app bar
    // or the tutorial card above.
    auto *content = new QWidget;
    _content = new QVBoxLayout(content);
    _content->setContentsMargins(0, 0, 0, 0);
    _content->setSpacing(10);
    page.column->addWidget(content);
    page.column->addStretch(1);
    // Both repositories are watched because bows come from one, and gear and the active archer
    // from the other. Qt drops these connections when the screen is destroyed.
    connect(&services.get<ArcherRepository>(), &ArcherRepository::changed, this, &EquipmentCostScreen::rebuild);
    connect(&services.get<ProfileRepository>(), &ProfileRepository::changed, this, &EquipmentCostScreen::rebuild);
    // Has to come last: rebuild() uses _filterButton and _content, which are set above.
    rebuild();
}

void EquipmentCostScreen::toggleYear(int year)
{
    // Only one year can be chosen at a time. With 2024 set, pressing 2024 clears the year and
    // pressing 2023 replaces it.
    _filter.year = _filter.year == year ? std::nullopt : std::optional<int>(year);
    rebuild();
}

void EquipmentCostScreen::toggleCategory(const QString &category)
{
    // remove() reports whether the category was in the set, so a chosen one is taken out and a new
    // one is added. Several can be active together, unlike the year.
    if (!_filter.categories.remove(category))
        _filter.categories.insert(category);
    rebuild();
}

void EquipmentCostScreen::clearFilters()
{
    // Resets year and categories together. The panel's open state is kept elsewhere, so the panel
    // stays open.
    _filter = {};
    rebuild();
}

void EquipmentCostScreen::toggleFilterPanel()
{
    // Closing the panel leaves the filter in force; the button's icon then still shows that one is
    // active.
    _panel = !_panel;
    rebuild();
}

void EquipmentCostScreen::rebuild()
{
    const auto &archers = _services.get<ArcherRepository>();
    const auto &profiles = _services.get<ProfileRepository>();
    // Computed before any widget is made, because filterPanel() and summaryCard() read _summary
    // and not the repositories.
    _summary = equipment_costs::summarize(equipment_costs::collect(profiles.bows(), archers.gear(), archers.activeId()),
                                          _filter, _currentYear);
    // Tied to whether there is any purchase and not to whether one is shown, so a filter that
    // matches nothing does not take away the button needed to change it.
    _filterButton->setVisible(_summary.anyPurchase);
    const QPalette pal = QGuiApplication::palette();
    _filterButton->setIcon(_filter.active() ? stockIcon(QStringLiteral("filter_alt"), tool_parts::primary(pal))
                                            : stockIcon(QStringLiteral("filter_alt_outlined")));

    // Everything in this column is made anew on each call, so a state or connection set on one of
    // its widgets lasts only until the next rebuild.
    tool_parts::clear(_content);
    // Added ahead of the early return below, so the filter can still be changed or cleared when it
    // matches nothing.
    if (_panel)
        _content->addWidget(filterPanel());
    _content->addWidget(summaryCard());
    if (_summary.anyUndatedShown)
        _content->addWidget(tool_parts::text(
            QStringLiteral("Purchases with no date are in the total but not in the year figures. Add a purchase date to "
                           "a bow or gear item to include them."),
            true, true));
    // Two cases end here with different advice: purchases exist but the filter hides them, or
    // there are none at all. The summary card is already in place for both.
    if (_summary.shown.isEmpty()) {
        QLabel *empty = tool_parts::text(
            _summary.anyPurchase ? QStringLiteral("Nothing matches the current filter.")
                                 : QStringLiteral("Nothing costed yet. Add a purchase price to a bow or gear item "
                                                  "(Profile > Gear, its detail screen) and it shows up here "
                                                  "automatically."),
            true);
        empty->setObjectName(QStringLiteral("empty"));
        _content->addWidget(empty);
        return;
    }
    _content->addWidget(new SectionHeader(QStringLiteral("By category")));
    QFrame *categories = tool_parts::card();
    categories->setObjectName(QStringLiteral("byCategory"));
    for (int i = 0; i < _summary.byCategory.size(); ++i) {
        // A divider goes before each row except the first, so three rows get two dividers and none
        // trails at the end.
        if (i > 0)
            categories->layout()->addWidget(tool_parts::divider());
        auto *row = new QHBoxLayout;
        row->addWidget(tool_parts::text(_summary.byCategory[i].first), 1);
        QLabel *amount = tool_parts::text(money(_summary.byCategory[i].second));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(amount);
        // QLayout has no addLayout(), hence the cast. It is unchecked and relies on card()
        // installing a QVBoxLayout; another layout type there would break this line.
        static_cast<QVBoxLayout *>(categories->layout())->addLayout(row);
    }
    _content->addWidget(categories);

    _content->addWidget(new SectionHeader(QStringLiteral("Purchases")));
    QFrame *purchases = tool_parts::card();
    purchases->setObjectName(QStringLiteral("purchases"));
    for (int i = 0; i < _summary.shown.size(); ++i) {
        const Purchase &p = _summary.shown[i];
        if (i > 0)
            purchases->layout()->addWidget(tool_parts::divider());
        // The category always leads; date and retailer are added only when known. Joining a list
        // keeps separators between the parts present, so a purchase with neither shows just its
        // category.
        QStringList subtitle{p.category};
        if (p.date)
            subtitle << QLocale(QLocale::English, QLocale::UnitedStates).toString(p.date->toLocalTime().date(),
                                                                                 QStringLiteral("MMM d, yyyy"));
        if (!p.retailer.isEmpty())
            subtitle << p.retailer;
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(tool_parts::text(p.name));
        texts->addWidget(tool_parts::text(subtitle.join(QStringLiteral(" · ")), true, true));
        row->addLayout(texts, 1);
        QLabel *amount = tool_parts::text(money(p.cost));
        tool_parts::styleText(amount, QFont::DemiBold);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(amount);
        static_cast<QVBoxLayout *>(purchases->layout())->addLayout(row);
    }
    _content->addWidget(purchases);
}

// Builds the panel from the choices in _summary, leaving out a heading that has no choices. It is
// returned without a parent, and the layout that the caller adds it to takes it over.
QWidget *EquipmentCostScreen::filterPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("filterPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    if (!_summary.yearChoices.isEmpty()) {
        column->addWidget(tool_parts::text(QStringLiteral("Year"), true, true));
        QList<QPushButton *> buttons;
        for (int year : _summary.yearChoices) {
            // An empty optional equals no number, so with no year chosen every chip is unchecked.
            QPushButton *b = chip(QString::number(year), _filter.year == year, panel);
            connect(b, &QPushButton::clicked, this, [this, year] { toggleYear(year); });
            buttons << b;
        }
        column->addWidget(chips(buttons));
    }
    if (!_summary.categoryChoices.isEmpty()) {
        column->addWidget(tool_parts::text(QStringLiteral("Category"), true, true));
        QList<QPushButton *> buttons;
        for (const QString &category : _summary.categoryChoices) {
            QPushButton *b = chip(category, _filter.categories.contains(category), panel);
            // The category is captured as a copy. The loop variable refers into _summary, which
            // the rebuild after the click replaces.
            connect(b, &QPushButton::clicked, this, [this, category] { toggleCategory(category); });
            buttons << b;
        }
        column->addWidget(chips(buttons));
    }
    // Offered only while something is filtered, so it disappears with the rebuild that follows its
    // own click.
    if (_filter.active()) {
        auto *clear = new QPushButton(QStringLiteral("Clear filters"), panel);
        clear->setObjectName(QStringLiteral("clearFilters"));
        clear->setProperty("variant", QStringLiteral("text"));
        connect(clear, &QPushButton::clicked, this, &EquipmentCostScreen::clearFilters);
        column->addWidget(clear, 0, Qt::AlignRight);
    }
    column->addWidget(tool_parts::divider());
    return panel;
}

// Sets the total on the left, which takes the spare width, beside the current year's figure on the
// right. It reads only members, so it needs an up-to-date _summary.
QWidget *EquipmentCostScreen::summaryCard() const
{
    QFrame *card = tool_parts::card();
    card->setObjectName(QStringLiteral("summary"));
    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(tool_parts::text(QStringLiteral("Total spent"), true, true));
    QLabel *total = tool_parts::text(money(_summary.total));
    total->setObjectName(QStringLiteral("total"));
    tool_parts::styleText(total, QFont::Normal, 1.8);
    left->addWidget(total);
    row->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    // The year comes from the constructor argument and not from the chosen filter year. With 2025
    // it reads "2025 so far", and "2025 so far (filtered)" while a filter is active.
    QLabel *label = tool_parts::text(QString::number(_currentYear)
                                         + (_filter.active() ? QStringLiteral(" so far (filtered)")
                                                             : QStringLiteral(" so far")),
                                     true, true);
    label->setObjectName(QStringLiteral("yearLabel"));
    label->setAlignment(Qt::AlignRight);
    right->addWidget(label);
    QLabel *year = tool_parts::text(money(_summary.yearTotal));
    year->setObjectName(QStringLiteral("yearTotal"));
    year->setAlignment(Qt::AlignRight);
    tool_parts::styleText(year, QFont::Normal, 1.35);
    right->addWidget(year);
    row->addLayout(right);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    return card;
}
