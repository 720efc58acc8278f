/*
 * Works out how an arrow flies from its speed, weight, shaft diameter and fletching, and shows it
 * downrange as a graph, tables and a summary, with a second arrow laid over it on request. The
 * inputs and a few mode members are the whole state: handlers change one of them and end in
 * refresh, which reads everything again, computes the rows and updates the widgets. The
 * constructor builds the widgets once, while rebuildPickers, rebuildCompare and rebuildTables
 * refill boxes inside them. The widgets must all exist before the first refresh, because it
 * reaches into each part of the page.
 */
#include "features/tools/ui/calculators/arrow_energy_screen.h"

#include "ballistics/fletching_drag.h"
#include "data/archer_repository.h"
#include "data/catalog/catalog_data.h"
#include "data/input_memory.h"
#include "data/profile_repository.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/tools/calculators/calc_text.h"
#include "features/tools/ui/common/tool_page.h"
#include "features/tools/ui/tool_parts.h"
#include "help/ui/controls/help_controls.h"
#include "support/number_rules.h"
#include "support/service_registry.h"
#include "widgets/expandable_section.h"
#include "widgets/field_grid.h"
#include "widgets/flow_row.h"
#include "widgets/form_controls.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using calc::fixed;

namespace {

// The order here is the order of the chips. refresh pairs stats[i] with _statChips[i], so chips
// have to be added by walking this list and nothing else may be put into _statChips.
const std::vector<ArrowStat> stats{ArrowStat::energy, ArrowStat::momentum, ArrowStat::speed, ArrowStat::time,
                                   ArrowStat::drop,   ArrowStat::aim,      ArrowStat::drift};
// The first number is energy in ft-lb and the last is momentum in lb-s, so 40 and 0.35 belong to
// the same deer-size line. The same figures are written out in the guideline note of
// buildDownrange, so change both together.
const std::vector<Guideline> gameGuidelines{{40, QStringLiteral("Deer-size"), 0.35},
                                            {65, QStringLiteral("Elk-size"), 0.5}};

// Makes a button that flips its own checked state when clicked. That state is only for show:
// refresh sets it again from the members, which is how one button of a group goes up when another
// goes down.
QPushButton *toggle(const QString &label, const char *variant, QWidget *parent)
{
    auto *b = new QPushButton(label, parent);
    b->setProperty("variant", QString::fromLatin1(variant));
    b->setCheckable(true);
    return b;
}

// Arrow names are the user's own text and end up in labels that render HTML, so a name such as
// "A<B" has to be escaped to appear as typed.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

// Builds the page in a fixed order: input fields, the values from the active gear, the sections
// that lay the fields out, the signal connections, and last the first refresh.
ArrowEnergyScreen::ArrowEnergyScreen(ServiceRegistry &services, QWidget *parent)
    : QWidget(parent), _services(services)
{
    BrandAppBar::Options bar =
        ToolPage::barOptions(QStringLiteral("Kinetic energy"), QStringLiteral("bolt"), ToolPage::BarHelp::helpAndTutorial);
    const tool_parts::PageFrame page = tool_parts::makePage(this, bar);
    page.column->addWidget(new TutorialCard(QStringLiteral("Kinetic energy")));
    auto *gear = new GearNeededCard(true, true, true, services.get<ArcherRepository>(),
                                    services.get<ProfileRepository>());
    // The card is created without a parent, so when it has nothing to nudge about it must be
    // deleted here, as no layout will ever own it.
    if (gear->nudge())
        page.column->addWidget(gear);
    else
        delete gear;

    // The fields are made before any section because applyArrow writes into them and buildSetup,
    // buildCompare and buildDownrange only place them. Until one of those puts them into a layout
    // they have no parent.
    _speed = tool_parts::calcField({QStringLiteral("Arrow speed"), QStringLiteral("fps"), {}, true, 50, 600,
                                    QStringLiteral("speed"), QStringLiteral("speed"), QStringLiteral("energy.speed")});
    _weight = tool_parts::calcField({QStringLiteral("Arrow weight"), QStringLiteral("gr"), {}, true, 50, 1500,
                                     QStringLiteral("grain"), QStringLiteral("weight"), QStringLiteral("energy.weight"),
                                     QStringLiteral("400")});
    _diameter = tool_parts::calcField({QStringLiteral("Shaft diameter"), QStringLiteral("in"), {}, true, 0.05, 0.6,
                                       QStringLiteral("shaft diameter"), QStringLiteral("diameter"),
                                       QStringLiteral("energy.diameter"), QStringLiteral("0.246")});
    _zero = tool_parts::calcField({QStringLiteral("Sight set for"), QStringLiteral("yd"), {}, true, 5, 100,
                                   QStringLiteral("sight set for"), QStringLiteral("zero"), QStringLiteral("energy.zero"),
                                   QStringLiteral("20")});
    _zero->setMaximumWidth(180);
    _compareSpeed = new QLineEdit;
    _compareSpeed->setObjectName(QStringLiteral("compareSpeed"));

    // Opening: the active bow's speed and the active arrow fill the inputs.
    const auto active = services.get<ArcherRepository>().active();
    const auto &profiles = services.get<ProfileRepository>();
    // The fields are filled before their textChanged signals are connected further down. Connected
    // earlier, setText would run refresh while the chart, the chips and the result labels do not
    // exist yet.
    if (const auto bow = profiles.bowById(active ? active->activeBowId : std::nullopt)) {
        _bowId = bow->id;
        if (bow->arrowSpeedFps > 0)
            _speed->setText(fixed(bow->arrowSpeedFps, 0));
    }
    if (const auto arrow = profiles.arrowById(active ? active->activeArrowId : std::nullopt)) {
        _arrowId = arrow->id;
        applyArrow(*arrow);
    }

    page.column->addWidget(buildSetup());
    _fillIn = tool_parts::text(
        QStringLiteral("Fill in the arrow's speed, weight and diameter to see how it performs downrange."));
    _fillIn->setObjectName(QStringLiteral("fillIn"));
    page.column->addWidget(_fillIn);
    // Holds everything that needs computed rows, so refresh can swap the whole block for the
    // fill-in line with one setVisible call.
    _results = new QWidget;
    auto *results = new QVBoxLayout(_results);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(10);
    results->addWidget(new SectionHeader(QStringLiteral("Compare")));
    results->addWidget(buildCompare());
    auto *viewToggle = new QWidget;
    auto *viewRow = new QHBoxLayout(viewToggle);
    viewRow->setContentsMargins(0, 0, 0, 0);
    viewRow->setSpacing(0);
    _graphButton = toggle(QStringLiteral("Graph"), "segment", viewToggle);
    _graphButton->setObjectName(QStringLiteral("graph"));
    _tableButton = toggle(QStringLiteral("Table"), "segment", viewToggle);
    _tableButton->setObjectName(QStringLiteral("table"));
    viewRow->addWidget(_graphButton);
    viewRow->addWidget(_tableButton);
    // The view, unit and chip buttons use clicked, not toggled. refresh calls setChecked on them,
    // which emits toggled but never clicked, so updating the buttons cannot call back into the
    // setters.
    connect(_graphButton, &QPushButton::clicked, this, [this] { setTableView(false); });
    connect(_tableButton, &QPushButton::clicked, this, [this] { setTableView(true); });
    results->addWidget(new SectionHeader(QStringLiteral("Downrange"), viewToggle));
    results->addWidget(buildDownrange());
    results->addWidget(new SectionHeader(QStringLiteral("At a glance")));
    QFrame *summary = tool_parts::card();
    _summary = tool_parts::text(QString());
    _summary->setObjectName(QStringLiteral("summary"));
    summary->layout()->addWidget(_summary);
    results->addWidget(summary);
    auto *unitRow = new QHBoxLayout;
    unitRow->addWidget(tool_parts::text(QStringLiteral("Distances in")), 1);
    _yardsButton = toggle(QStringLiteral("Yards"), "segment", _results);
    _yardsButton->setObjectName(QStringLiteral("yards"));
    _metresButton = toggle(QStringLiteral("Meters"), "segment", _results);
    _metresButton->setObjectName(QStringLiteral("meters"));
    connect(_yardsButton, &QPushButton::clicked, this, [this] { setMetric(false); });
    connect(_metresButton, &QPushButton::clicked, this, [this] { setMetric(true); });
    unitRow->setSpacing(0);
    unitRow->addWidget(_yardsButton);
    unitRow->addWidget(_metresButton);
    results->addLayout(unitRow);
    page.column->addWidget(_results);
    page.column->addStretch(1);

    // From here on each edit recomputes the page. Text set in code fires textChanged too, so a
    // method that fills several fields may run refresh several times before its own closing call.
    for (NumberField *f : {_speed, _weight, _diameter, _zero})
        connect(f->lineEdit(), &QLineEdit::textChanged, this, &ArrowEnergyScreen::refresh);
    connect(_compareSpeed, &QLineEdit::textChanged, this, &ArrowEnergyScreen::refresh);
    connect(_chart, &DownrangeChart::picked, this, &ArrowEnergyScreen::select);
    // Bows and arrows can be added, renamed or changed while the page is open. The pickers are
    // rebuilt for the new lists, and refresh follows because the compared arrow is looked up in
    // the repository each time. The typed inputs are left alone.
    connect(&profiles, &ProfileRepository::changed, this, [this] {
        rebuildPickers();
        refresh();
    });
    rebuildPickers();
    refresh();
    // Needs the refresh above, which fills _mainRows. The setup opens when there is no result yet
    // and so something to fill in; when the active bow and arrow already gave a result it starts
    // folded.
    _setupSection->setExpanded(!_mainRows || _mainRows->empty());
}

// Lays out the input card but leaves _pickers and _fletchingBox empty. rebuildPickers fills them,
// so the speed, weight and diameter fields stay in place when the profile lists change.
QWidget *ArrowEnergyScreen::buildSetup()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto *pickers = new QWidget;
    _pickers = new QVBoxLayout(pickers);
    _pickers->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pickers);
    column->addWidget(new FieldGrid({_speed, _weight}, 156));
    auto *fletching = new QWidget;
    _fletchingBox = new QVBoxLayout(fletching);
    _fletchingBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new FieldGrid({_diameter, fletching}, 156));
    column->addWidget(new HelpHint(QStringLiteral(
        "Use the speed you measured on a chronograph for this arrow. A bow's rated (IBO) speed is for a light arrow "
        "and runs 10-20 fps faster than a hunting setup.")));
    _setupSection = new CollapsibleSection(QStringLiteral("Your setup"),
                                           QStringLiteral("Bow, arrow, speed, weight, diameter, fletching"), {body}, true);
    _setupSection->setObjectName(QStringLiteral("yourSetup"));
    return _setupSection;
}

// Throws the three pickers away and makes new ones from the stored profiles, with the selection
// taken from _bowId, _arrowId and _fletching. Call it after changing one of these in code, since
// the pickers do not follow the members by themselves.
void ArrowEnergyScreen::rebuildPickers()
{
    tool_parts::clear(_pickers);
    tool_parts::clear(_fletchingBox);
    const auto &profiles = _services.get<ProfileRepository>();
    const QList<BowProfile> bows = profiles.bows();
    const QList<ArrowProfile> arrows = profiles.arrows();
    // The add callbacks run long after this method has returned, so they capture a copy of this
    // pointer. The registry has to outlive the pickers.
    ServiceRegistry *services = &_services;

    tool_parts::IdPickerOptions bowOptions;
    bowOptions.label = QStringLiteral("Bow profile");
    bowOptions.placeholder = bows.isEmpty() ? QStringLiteral("Manual entry (add a bow to your profile)")
                                            : QStringLiteral("Manual entry");
    bowOptions.noneLabel = QStringLiteral("Manual entry");
    // The picker works with ids, so a profile without one cannot be offered. The same holds for
    // the arrows below.
    for (const BowProfile &b : bows)
        if (b.id)
            bowOptions.choices.append({*b.id, b.displayName()});
    bowOptions.value = _bowId;
    bowOptions.onChanged = [this](std::optional<qint64> id) { chooseBow(id); };
    bowOptions.addLabel = QStringLiteral("Add a new bow...");
    bowOptions.onAdd = [this, services](std::function<void(qint64)> added) {
        addBowFromPicker(this, *services, std::move(added));
    };
    bowOptions.owner = this;
    auto *bowPicker = tool_parts::idPicker(bowOptions);
    bowPicker->setObjectName(QStringLiteral("bowProfile"));
    _pickers->addWidget(bowPicker);

    tool_parts::IdPickerOptions arrowOptions;
    arrowOptions.label = QStringLiteral("Arrow profile");
    arrowOptions.placeholder = arrows.isEmpty() ? QStringLiteral("Manual entry (add an arrow to your profile)")
                                                : QStringLiteral("Manual entry");
    arrowOptions.noneLabel = QStringLiteral("Manual entry");
    for (const ArrowProfile &a : arrows)
        if (a.id)
            arrowOptions.choices.append({*a.id, a.name});
    arrowOptions.value = _arrowId;
    arrowOptions.onChanged = [this](std::optional<qint64> id) { chooseArrow(id); };
    arrowOptions.addLabel = QStringLiteral("Add a new arrow...");
    arrowOptions.onAdd = [this, services](std::function<void(qint64)> added) {
        addArrowFromPicker(this, *services, std::move(added));
    };
    arrowOptions.owner = this;
    auto *arrowPicker = tool_parts::idPicker(arrowOptions);
    arrowPicker->setObjectName(QStringLiteral("arrowProfile"));
    _pickers->addWidget(arrowPicker);

    std::vector<QString> keys;
    // The description serves as label and as key: the chosen text goes into _fletching, and
    // dragCoefficient looks the coefficient up by it. Rewording a description therefore also
    // changes the key.
    for (const FletchingDrag &d : fletchingDragCoefficients())
        keys.push_back(d.description);
    OptionPickerFieldBase::Options fletchingOptions;
    fletchingOptions.label = QStringLiteral("Fletching");
    fletchingOptions.helpTerm = QStringLiteral("fletching profile");
    OptionPickerField<QString>::Items fletchingItems;
    fletchingItems.options = keys;
    fletchingItems.labelOf = [](const QString &key) { return key; };
    fletchingItems.value = _fletching;
    fletchingItems.onChanged = [this](const std::optional<QString> &key) {
        // An empty choice is ignored, so the last fletching stays in force.
        if (key) {
            _fletching = *key;
            refresh();
        }
    };
    auto *fletchingPicker = new OptionPickerField<QString>(fletchingOptions, fletchingItems);
    fletchingPicker->setObjectName(QStringLiteral("fletching"));
    _fletchingBox->addWidget(fletchingPicker);
}

// Splits the card into a box that rebuildCompare empties and refills, and a speed row that is made
// once. Keeping the speed field out of the box lets its text and focus survive when the mode or
// the arrow list changes.
QWidget *ArrowEnergyScreen::buildCompare()
{
    QFrame *card = tool_parts::card();
    card->setObjectName(QStringLiteral("compare"));
    // The cast is unchecked, so it holds only as long as tool_parts::card gives its frame a
    // QVBoxLayout. buildDownrange relies on the same.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    auto *dynamic = new QWidget;
    _compareBox = new QVBoxLayout(dynamic);
    _compareBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(dynamic);
    _compareSpeedRow = new QWidget;
    auto *speedColumn = new QVBoxLayout(_compareSpeedRow);
    speedColumn->setContentsMargins(0, 0, 0, 0);
    _compareSpeedLabel = tool_parts::text(QString());
    speedColumn->addWidget(_compareSpeedLabel);
    auto *speedRow = new QHBoxLayout;
    speedRow->addWidget(_compareSpeed, 1);
    speedRow->addWidget(tool_parts::text(QStringLiteral("fps"), true));
    speedRow->addWidget(new HelpTip(QStringLiteral("speed"), 18));
    speedColumn->addLayout(speedRow);
    _compareSpeedHelper = tool_parts::text(QString(), true, true);
    speedColumn->addWidget(_compareSpeedHelper);
    column->addWidget(_compareSpeedRow);
    _estimateNote = tool_parts::text(
        QStringLiteral("The estimate treats the bow as moving about 100 grains of its own limb and string mass along with "
                       "the arrow, so a heavier arrow is slower by a believable amount. Real bows vary by roughly 5-10 "
                       "fps."),
        true, true);
    _estimateNote->setObjectName(QStringLiteral("estimateNote"));
    column->addWidget(_estimateNote);
    return card;
}

// Creates the graph, the table, the notes and the guideline switch all at once. refresh then shows
// the parts that fit the chosen stat and view, so switching never creates or destroys these
// containers.
QWidget *ArrowEnergyScreen::buildDownrange()
{
    QFrame *card = tool_parts::card();
    card->setObjectName(QStringLiteral("downrange"));
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->addWidget(new HelpLabel(QStringLiteral("What to show"), QStringLiteral("graph choice")));
    auto *chipBox = new QWidget;
    auto *flow = new FlowRow(chipBox, 6, 6);
    for (ArrowStat stat : stats) {
        QPushButton *chip = toggle(statLabel(stat), "chip", chipBox);
        chip->setObjectName(QStringLiteral("stat"));
        // Clicking the chip that is already chosen unchecks it. setStat therefore refreshes even
        // when the stat is unchanged, and that refresh checks the chip again.
        connect(chip, &QPushButton::clicked, this, [this, stat] { setStat(stat); });
        flow->addWidget(chip);
        _statChips << chip;
    }
    column->addWidget(chipBox);
    _dropNote = tool_parts::text(
        QStringLiteral("How far the arrow would fall below the line it leaves the bow along if you fired it perfectly "
                       "level. You never do: you tilt the bow up, so the arrow rises, peaks and comes back down onto "
                       "the target. Use \"Miss from aim point\" for what you actually see."),
        true, true);
    column->addWidget(_dropNote);
    _aimBox = new QWidget;
    auto *aimColumn = new QVBoxLayout(_aimBox);
    aimColumn->setContentsMargins(0, 0, 0, 0);
    aimColumn->addWidget(tool_parts::text(
        QStringLiteral("Where the arrow lands compared with where you aim, with your sight set for the distance below. "
                       "Above the line = high, below = low. It is zero at the distance your sight is set for."),
        true, true));
    // The sight distance sits here and not in the setup card, so it appears only with the aim
    // stat. Its value still goes into the rows for every stat, because the table has a column for
    // the miss from the aim point.
    aimColumn->addWidget(_zero);
    column->addWidget(_aimBox);

    _graphBox = new QWidget;
    auto *graphColumn = new QVBoxLayout(_graphBox);
    graphColumn->setContentsMargins(0, 0, 0, 0);
    _chart = new DownrangeChart;
    _chart->setObjectName(QStringLiteral("chart"));
    graphColumn->addWidget(_chart);
    graphColumn->addWidget(tool_parts::text(QStringLiteral("Drag along the graph for the numbers at any distance."),
                                            true, true));
    _mainReadout = new QLabel;
    _mainReadout->setObjectName(QStringLiteral("mainReadout"));
    _mainReadout->setWordWrap(true);
    _compareReadout = new QLabel;
    _compareReadout->setObjectName(QStringLiteral("compareReadout"));
    _compareReadout->setWordWrap(true);
    graphColumn->addWidget(_mainReadout);
    graphColumn->addWidget(_compareReadout);
    column->addWidget(_graphBox);

    _tableBox = new QWidget;
    auto *tableColumn = new QVBoxLayout(_tableBox);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    auto *tables = new QWidget;
    _tables_ = new QVBoxLayout(tables);
    _tables_->setContentsMargins(0, 0, 0, 0);
    _tableScroll = new QScrollArea;
    _tableScroll->setWidgetResizable(true);
    _tableScroll->setFrameShape(QFrame::NoFrame);
    // The area is given the full height of its tables in rebuildTables, so only the sideways bar
    // is ever needed and the page itself does the vertical scrolling.
    _tableScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _tableScroll->setWidget(tables);
    tableColumn->addWidget(_tableScroll);
    _tableNote = tool_parts::text(QString(), true, true);
    _tableNote->setObjectName(QStringLiteral("tableNote"));
    tableColumn->addWidget(_tableNote);
    column->addWidget(_tableBox);

    _guidelineBox = new QWidget;
    auto *guideColumn = new QVBoxLayout(_guidelineBox);
    guideColumn->setContentsMargins(0, 0, 0, 0);
    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(new HelpLabel(QStringLiteral("Show game guideline lines"), QStringLiteral("game guidelines")), 1);
    _guidelineSwitch = new QCheckBox;
    _guidelineSwitch->setObjectName(QStringLiteral("guidelines"));
    // The switch uses toggled, which setChecked in refresh can fire as well. setGuidelines stops
    // that loop by returning when the value is already the current one.
    connect(_guidelineSwitch, &QCheckBox::toggled, this, &ArrowEnergyScreen::setGuidelines);
    switchRow->addWidget(_guidelineSwitch);
    guideColumn->addLayout(switchRow);
    _guidelineNote = tool_parts::text(
        QStringLiteral("Rules of thumb from arrow and broadhead makers (about 40 ft-lb or 0.35 lb-s for deer-size game, "
                       "65 ft-lb or 0.50 lb-s for elk-size). They are widely disputed and are not a legal or ethical "
                       "line: the broadhead, the shot angle and placement matter more than any figure."),
        true, true);
    guideColumn->addWidget(_guidelineNote);
    column->addWidget(_guidelineBox);
    return card;
}

// Derives the fletching key from the vane count and the category of the arrow's point. The point
// is looked up in the catalog together with the active archer's custom components. An arrow that
// stores no vane count is passed on as 0, and one without a known point has no category.
QString ArrowEnergyScreen::fletchingOf(const ArrowProfile &arrow) const
{
    const auto active = _services.get<ArcherRepository>().active();
    const QList<CustomComponent> custom =
        active && active->id ? _services.get<ArcherRepository>().customComponentsFor(*active->id) : QList<CustomComponent>();
    std::optional<QString> category;
    if (const auto point = CatalogData::instance().componentById(arrow.components.contains(QStringLiteral("point"))
                                                                     ? std::optional<QString>(arrow.components.value(
                                                                           QStringLiteral("point")))
                                                                     : std::nullopt,
                                                                 custom))
        category = point->category;
    return fletchingFor(arrow.vaneCount.value_or(0), category);
}

// Copies an arrow into the inputs. A weight or diameter that is zero or less counts as not
// recorded and leaves the field as it was, while the fletching is always replaced. Callers must
// refresh afterwards, because a change of fletching alone fires no signal, and must rebuild the
// pickers to show it.
void ArrowEnergyScreen::applyArrow(const ArrowProfile &arrow)
{
    if (arrow.totalWeightGrains > 0)
        _weight->setText(fixed(arrow.totalWeightGrains, 0));
    if (arrow.diameterIn > 0)
        _diameter->setText(fixed(arrow.diameterIn, 3));
    _fletching = fletchingOf(arrow);
}

double ArrowEnergyScreen::dragCoefficient() const
{
    // A key without a coefficient counts as 2.0, so the drag never makes the setup incomplete by
    // being absent.
    return fletchingDragCoefficient(_fletching).value_or(2.0);
}

double ArrowEnergyScreen::zeroDistance() const
{
    return arrow_energy::zeroDistance(_zero->text());
}

// Reads the inputs afresh on each call, so there is no stored setup that could fall behind the
// fields. The result may be incomplete; compareSetup tests for positive values before it builds on
// it.
ArrowSetup ArrowEnergyScreen::setup() const
{
    return {QStringLiteral("Your arrow"), parseNum(_speed->text()), parseNum(_weight->text()),
            parseNum(_diameter->text()), dragCoefficient()};
}

// Gives the arrow to lay over the main one, or nothing when no comparison is chosen, when the main
// arrow has no rows, or when the compared arrow is gone or has no weight. It reads _mainRows, so
// in refresh it must come after those are assigned.
std::optional<ArrowSetup> ArrowEnergyScreen::compareSetup() const
{
    const ArrowSetup main = setup();
    if (!_mainRows || _mainRows->empty() || !(main.speedFps > 0 && main.weightGrains > 0 && main.diameterIn > 0
                                              && main.dragCoefficient > 0))
        return std::nullopt;
    const std::optional<double> typed = parseDecimal(_compareSpeed->text());
    // Both modes get their speed here, from the new weight, the speed typed in the compare row if
    // there is one, and the main arrow's speed and weight as the base for an estimate.
    const auto speedFor = [&](double x) { return arrow_energy::speedFor(x, typed, main.speedFps, main.weightGrains); };
    switch (_compare) {
    case Compare::none: return std::nullopt;
    case Compare::weight:
        // Only the label, weight and speed are given anew; shaft and fletching are those of the
        // main arrow, so the two curves differ through the weight and the speed that goes with it.
        return main.copyWith(calc::whole(_compareWeight) + QStringLiteral(" gr"), _compareWeight,
                             speedFor(_compareWeight));
    case Compare::arrow: {
        const auto arrow = _services.get<ProfileRepository>().arrowById(_compareArrowId);
        if (!arrow || !(arrow->totalWeightGrains > 0))
            return std::nullopt;
        return ArrowSetup{arrow->name, speedFor(arrow->totalWeightGrains), arrow->totalWeightGrains,
                          arrow->diameterIn > 0 ? arrow->diameterIn : main.diameterIn,
                          fletchingDragCoefficient(fletchingOf(*arrow)).value_or(main.dragCoefficient)};
    }
    }
    return std::nullopt;
}

// A bow contributes nothing but its speed, and one without a recorded speed leaves the field
// alone. The pickers need no rebuild, since no other picker shows something that depends on the
// bow.
void ArrowEnergyScreen::chooseBow(std::optional<qint64> bowId)
{
    _bowId = bowId;
    if (const auto bow = _services.get<ProfileRepository>().bowById(bowId); bow && bow->arrowSpeedFps > 0)
        _speed->setText(fixed(bow->arrowSpeedFps, 0));
    // A speed typed for the compared arrow was measured with the previous setup, so it is dropped
    // and the estimate applies again.
    _compareSpeed->clear();
    refresh();
}

void ArrowEnergyScreen::chooseArrow(std::optional<qint64> arrowId)
{
    _arrowId = arrowId;
    if (const auto arrow = _services.get<ProfileRepository>().arrowById(arrowId))
        applyArrow(*arrow);
    _compareSpeed->clear();
    // applyArrow may have changed _fletching, and the fletching picker shows that only when it is
    // made anew.
    rebuildPickers();
    refresh();
}

void ArrowEnergyScreen::setCompare(Compare mode)
{
    _compare = mode;
    _compareSpeed->clear();
    // Picks the first other arrow with a weight, so the mode shows a curve at once. An arrow
    // chosen earlier is kept when the user leaves this mode and returns to it.
    if (mode == Compare::arrow && !_compareArrowId) {
        for (const ArrowProfile &a : _services.get<ProfileRepository>().arrows())
            if (a.id != _arrowId && a.totalWeightGrains > 0) {
                _compareArrowId = a.id;
                break;
            }
    }
    // Starts from the present weight of the main arrow each time the mode is entered, so an
    // earlier slider position is not kept.
    if (mode == Compare::weight)
        _compareWeight = arrow_energy::compareWeightStart(parseNum(_weight->text()));
    refresh();
}

void ArrowEnergyScreen::setCompareWeight(double grains)
{
    // This runs for every step of the slider. A measured speed holds for one weight only, so it is
    // cleared as soon as the weight moves.
    _compareWeight = grains;
    _compareSpeed->clear();
    refresh();
}

void ArrowEnergyScreen::setStat(ArrowStat stat)
{
    _stat = stat;
    refresh();
}

void ArrowEnergyScreen::setTableView(bool table)
{
    _table = table;
    refresh();
}

void ArrowEnergyScreen::setMetric(bool metric)
{
    // _selected is a row index, not a distance, and is not converted here. After the switch the
    // same row number is shown, read in the new unit.
    _metric = metric;
    refresh();
}

void ArrowEnergyScreen::setGuidelines(bool on)
{
    if (_guidelines == on)
        return;
    _guidelines = on;
    refresh();
}

void ArrowEnergyScreen::select(int index)
{
    // Dragging along the graph can report the same point repeatedly; this spares a full
    // recomputation for each of those signals.
    if (index == _selected)
        return;
    _selected = index;
    refresh();
}

bool ArrowEnergyScreen::setupOpen() const
{
    return _setupSection->isExpanded();
}

QString ArrowEnergyScreen::summary() const
{
    return _summary->text();
}

QString ArrowEnergyScreen::tableNote() const
{
    return _tableNote->text();
}

// Used for both the second curve and the dot in its readout, so the two can be matched by colour.
// It has one shade for dark palettes and one for light ones.
QColor ArrowEnergyScreen::compareColor() const
{
    return tool_parts::isDark(palette()) ? QColor(0x7F, 0xB2, 0xFF) : QColor(0x1F, 0x5F, 0xBF);
}

// Brings the whole page in line with the inputs and mode members. The order matters: main rows,
// then the compared setup that depends on them, then visibility, then the widgets. It may be
// called at any time after construction and must not change the input fields, whose signals lead
// back here.
void ArrowEnergyScreen::refresh()
{
    // The peep height has no field on this page. It is read from the input memory on every
    // refresh, so a value changed there counts from the next refresh on.
    const double peep = arrow_energy::peepHeight(InputMemory::instance().initialText(QStringLiteral("tape.peepHeight"),
                                                                                     QStringLiteral("4.5")));
    const ArrowSetup main = setup();
    // No result beside a field's own message.
    const std::initializer_list<const NumberField *> fields{_speed, _weight, _diameter, _zero};
    const bool fieldsPass =
        std::all_of(fields.begin(), fields.end(), [](const NumberField *f) { return f->acceptable(); });
    // A failing field gives an empty list and not a null pointer, so the code below can
    // dereference _mainRows without a test and treats bad and missing input alike.
    _mainRows = fieldsPass ? _tables.main.rows(main, _metric, peep, zeroDistance())
                           : std::make_shared<const std::vector<PerformanceRow>>();
    const std::optional<ArrowSetup> other = compareSetup();
    if (other)
        _compareRows = _tables.compare.rows(*other, _metric, peep, zeroDistance());
    else
        _compareRows.reset();
    // hasCompare implies that other holds a value, because _compareRows is reset whenever it does
    // not. The readout further down relies on this when it uses other->label.
    const bool hasRows = !_mainRows->empty();
    const bool hasCompare = _compareRows && !_compareRows->empty();
    _fillIn->setVisible(!hasRows);
    _results->setVisible(hasRows);
    // Without rows the results are hidden, so their old contents can stay. Everything below may
    // count on at least one main row, which clampRow needs.
    if (!hasRows)
        return;

    rebuildCompare();
    _compareSpeedRow->setVisible(other.has_value());
    if (other) {
        // Zero or unreadable text counts as not typed. The estimate then stands in the empty field
        // as its placeholder, and the note about how it is made is shown.
        const bool typed = parseDecimal(_compareSpeed->text()).value_or(0) > 0;
        _compareSpeedLabel->setText(QStringLiteral("Speed of ") + other->label);
        _compareSpeed->setPlaceholderText(fixed(other->speedFps, 0));
        _compareSpeedHelper->setText(typed ? QStringLiteral("Your measured speed")
                                           : QStringLiteral("Estimated; type your chronograph speed to replace it"));
        _estimateNote->setVisible(!typed);
    } else {
        _estimateNote->setVisible(false);
    }

    for (size_t i = 0; i < stats.size(); ++i)
        _statChips[int(i)]->setChecked(stats[i] == _stat);
    _graphButton->setChecked(!_table);
    _tableButton->setChecked(_table);
    _yardsButton->setChecked(!_metric);
    _metresButton->setChecked(_metric);
    _dropNote->setVisible(_stat == ArrowStat::drop);
    _aimBox->setVisible(_stat == ArrowStat::aim);
    _graphBox->setVisible(!_table);
    _tableBox->setVisible(_table);
    const bool guideStat = _stat == ArrowStat::energy || _stat == ArrowStat::momentum;
    _guidelineBox->setVisible(guideStat);
    _guidelineSwitch->setChecked(_guidelines);
    _guidelineNote->setVisible(_guidelines);

    const QPalette pal = palette();
    DownrangeChartInputs in;
    in.stat = _stat;
    in.unitLabel = unit();
    in.main = _mainRows;
    // An existing but empty list is passed as null, so the chart sees just two cases: a second
    // arrow with rows, or none.
    in.compare = hasCompare ? _compareRows : PerformanceRows();
    in.selected = _selected;
    // The guidelines are defined for energy and momentum only. The switch keeps its setting while
    // another stat is shown, and the lines return with the stat.
    if (_guidelines && guideStat)
        in.guidelines = gameGuidelines;
    in.textColor = tool_parts::onSurfaceVariant(pal);
    in.mainColor = tool_parts::primary(pal);
    in.compareColor = compareColor();
    in.gridColor = tool_parts::outlineVariant(pal);
    in.guidelineColor = tool_parts::secondary(pal);
    _chart->setInputs(in);
    _chart->setAccessibleName(downrangeAccessibleText(_stat, *_mainRows, _selected, unit()));

    const auto clampRow = [](const std::vector<PerformanceRow> &rows, int index) {
        // The two arrows may have different numbers of rows, and _selected may lie beyond either.
        // With 10 rows and index 14 this reads row 9, the last. An empty list would have no row to
        // clamp to, so callers check for that first.
        return rows[size_t(std::clamp(index, 0, int(rows.size()) - 1))];
    };
    // The main arrow is named only when a comparison mode is on; alone, its readout starts with
    // the distance.
    const bool labelled = _compare != Compare::none;
    _mainReadout->setText(readoutHtml(labelled ? main.label : QString(), clampRow(*_mainRows, _selected),
                                      tool_parts::primary(pal)));
    _compareReadout->setVisible(hasCompare);
    if (hasCompare)
        _compareReadout->setText(readoutHtml(other->label, clampRow(*_compareRows, _selected), compareColor()));
    // The hidden tables are not kept up to date. That is enough because setTableView goes through
    // refresh, which builds them when they come into view.
    if (_table)
        rebuildTables();
    _tableNote->setText(arrow_energy::tableNote(zeroDistance(), unit()));
    _summary->setText(arrow_energy::summary(main, *_mainRows, unit()));
}

// Turns the plain readout into HTML with a coloured dot and the distance in bold.
QString ArrowEnergyScreen::readoutHtml(const QString &label, const PerformanceRow &row, const QColor &color) const
{
    const QString plain = arrow_energy::readout(QString(), row, unit());
    const QString distance = QString::number(row.distance) + QLatin1Char(' ') + unit();
    // Cuts the distance off the front so it can be set in bold by itself. For a text starting "20
    // yd" that is five characters. This needs readout with an empty label to begin with exactly
    // the text built in the line above, so the two formats must change together.
    const QString rest = plain.mid(distance.size());
    QString head = label.isEmpty() ? distance : label + QStringLiteral("  ") + distance;
    // Escaping comes before the spaces are replaced, or the & of each &nbsp; would be escaped too.
    // The replacement keeps double spaces, which HTML would draw as one. All three texts go into a
    // single arg call, so a "%1" inside an arrow's name is not taken for a placeholder.
    return QStringLiteral("<span style=\"color:%1\">&#9679;</span> <b>%2</b>%3")
        .arg(color.name(), escaped(head).replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;")),
             escaped(rest).replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;")));
}

// Refills the changing part of the compare card, but only when its controls would differ.
// Everything they depend on is gathered in a key, and an unchanged key ends the method early.
void ArrowEnergyScreen::rebuildCompare()
{
    const auto &profiles = _services.get<ProfileRepository>();
    std::vector<qint64> candidates;
    QList<ArrowProfile> arrows = profiles.arrows();
    // The key is the mode, the compared arrow's id or -1, then id and name of each arrow on offer,
    // such as "4:Hunter". Names are included so that a rename rebuilds the list. The weight is
    // left out on purpose; anything new the controls show has to be added here.
    QStringList key{QString::number(int(_compare)), QString::number(_compareArrowId.value_or(-1))};
    for (const ArrowProfile &a : arrows)
        if (a.id && a.id != _arrowId && a.totalWeightGrains > 0) {
            candidates.push_back(*a.id);
            key << QString::number(*a.id) + QLatin1Char(':') + a.name;
        }
    // The controls stay while only the weight moves, so a dragged slider keeps its grip.
    if (_compareWeightLabel)
        _compareWeightLabel->setText(calc::whole(_compareWeight) + QStringLiteral(" gr"));
    if (key.join(QLatin1Char('|')) == _compareKey)
        return;
    _compareKey = key.join(QLatin1Char('|'));
    // The label is among the widgets cleared next. Without this the pointer would dangle in the
    // modes that make no new label, and the next refresh would write through it.
    _compareWeightLabel = nullptr;
    tool_parts::clear(_compareBox);
    std::vector<Compare> modes{Compare::none, Compare::weight};
    // The mode is offered only when there is another arrow with a weight to compare with, the same
    // test that setCompare uses for its first pick.
    if (!candidates.empty())
        modes.push_back(Compare::arrow);
    OptionPickerFieldBase::Options o;
    o.label = QStringLiteral("Lay another arrow over this one");
    o.helpTerm = QStringLiteral("compare arrow");
    OptionPickerField<Compare>::Items items;
    items.options = modes;
    items.labelOf = [](Compare mode) {
        switch (mode) {
        case Compare::none: return QStringLiteral("No comparison");
        case Compare::weight: return QStringLiteral("The same arrow at a different weight");
        case Compare::arrow: return QStringLiteral("One of my other arrows");
        }
        return QString();
    };
    items.value = _compare;
    items.onChanged = [this](const std::optional<Compare> &mode) {
        if (mode)
            setCompare(*mode);
    };
    auto *picker = new OptionPickerField<Compare>(o, items);
    picker->setObjectName(QStringLiteral("compareMode"));
    _compareBox->addWidget(picker);
    if (_compare == Compare::weight) {
        auto *row = new QHBoxLayout;
        _compareWeightLabel = tool_parts::text(calc::whole(_compareWeight) + QStringLiteral(" gr"));
        _compareWeightLabel->setObjectName(QStringLiteral("compareWeight"));
        row->addWidget(_compareWeightLabel);
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("compareWeightSlider"));
        slider->setRange(0, 160);
        // The slider counts steps of 5 grains from 100: 425 gr is step 65, and its 160 steps end
        // at 900 gr. The value is set before the signal is connected, so a weight between steps,
        // such as 427, is not rounded to 425 just by building the slider.
        slider->setValue(int(std::lround((_compareWeight - 100) / 5)));
        slider->setAccessibleName(QStringLiteral("Comparison weight"));
        connect(slider, &QSlider::valueChanged, this, [this](int step) { setCompareWeight(100 + 5.0 * step); });
        row->addWidget(slider, 1);
        _compareBox->addLayout(row);
    }
    if (_compare == Compare::arrow && !candidates.empty()) {
        OptionPickerFieldBase::Options other;
        other.label = QStringLiteral("Other arrow");
        OptionPickerField<qint64>::Items otherItems;
        otherItems.options = candidates;
        // The lambda keeps its own copy of the list, since it is called after this method has
        // ended.
        otherItems.labelOf = [arrows](qint64 id) {
            for (const ArrowProfile &a : arrows)
                if (a.id == id)
                    return a.name;
            return QString();
        };
        if (_compareArrowId)
            otherItems.value = *_compareArrowId;
        otherItems.onChanged = [this](const std::optional<qint64> &id) {
            _compareArrowId = id;
            // The typed speed belonged to the arrow chosen before, so the new one starts from its
            // estimate.
            _compareSpeed->clear();
            refresh();
        };
        auto *otherPicker = new OptionPickerField<qint64>(other, otherItems);
        otherPicker->setObjectName(QStringLiteral("otherArrow"));
        _compareBox->addWidget(otherPicker);
    }
}

// Builds the tables from scratch, one for the main arrow and, with a comparison, a second one
// below it. refresh calls this after setting both row lists, so compareSetup has a value whenever
// hasCompare is true.
void ArrowEnergyScreen::rebuildTables()
{
    tool_parts::clear(_tables_);
    const bool hasCompare = _compareRows && !_compareRows->empty();
    const auto table = [&](const QString &title, const std::vector<PerformanceRow> &rows) {
        // A single table needs no title; the names appear only when there are two to tell apart.
        if (hasCompare) {
            QLabel *head = tool_parts::text(title);
            tool_parts::styleText(head, QFont::DemiBold);
            _tables_->addWidget(head);
        }
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(14);
        const QStringList heads{unit(),         QStringLiteral("ft-lb"),         QStringLiteral("lb-s"),
                                QStringLiteral("fps"), QStringLiteral("s"),       QStringLiteral("level drop in"),
                                QStringLiteral("vs aim in"), QStringLiteral("drift in")};
        for (int c = 0; c < heads.size(); ++c) {
            QLabel *h = tool_parts::text(heads[c], true, true);
            h->setWordWrap(false);
            h->setAlignment(c == 0 ? Qt::AlignLeft : Qt::AlignRight);
            grid->addWidget(h, 0, c);
        }
        int r = 1;
        for (const PerformanceRow &row : rows) {
            // The cells follow the order of the headings above, column by column. Adding or moving
            // one means doing the same in both lists, as nothing else ties them together.
            const QStringList cells{QString::number(row.distance), fixed(row.energyFtLb, 1), fixed(row.momentum, 3),
                                    fixed(row.speedFps, 0),        fixed(row.timeS, 2),      fixed(row.dropIn, 1),
                                    fixed(row.aimIn, 1),           fixed(row.driftIn, 1)};
            for (int c = 0; c < cells.size(); ++c) {
                QLabel *cell = tool_parts::text(cells[c]);
                cell->setWordWrap(false);
                cell->setAlignment(c == 0 ? Qt::AlignLeft : Qt::AlignRight);
                grid->addWidget(cell, r, c);
            }
            ++r;
        }
        _tables_->addLayout(grid);
    };
    table(setup().label, *_mainRows);
    if (hasCompare)
        table(compareSetup()->label, *_compareRows);
    // Cells put into a shown page would appear only on the next turn of the event
    // loop and count for nothing in its height until then: they show now.
    for (QWidget *cell : _tableScroll->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        cell->setVisible(true);
    // The tables scroll sideways only: the area is as tall as they are.
    _tableScroll->widget()->adjustSize();
    // The height of the sideways bar is added whether or not it is showing, so the bar cannot
    // cover the last row when it appears.
    _tableScroll->setFixedHeight(_tableScroll->widget()->sizeHint().height()
                                 + _tableScroll->horizontalScrollBar()->sizeHint().height());
}
