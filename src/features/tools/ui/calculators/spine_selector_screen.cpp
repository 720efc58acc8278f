/*
 * Ranks the arrow catalog for a bow setup and saves a chosen shaft as one of the user's arrows.
 * Text edits and the bow, cam, fingers and category choices lead to redraw(), which reads the
 * fields afresh, remakes the result card and gives the model a new ranking. _bowId links the page
 * to a saved bow: applyBow() copies its numbers into the fields, which can then be overridden,
 * while inputs() reads the bow's own speed from the repository. addToArrows() turns a ranked row
 * back into an arrow profile.
 */
#include "features/tools/ui/calculators/spine_selector_screen.h"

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
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/equipment_icons.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/message_bar.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The list is used twice: to read back the remembered cam, and as the picker's options in this
// order.
const std::vector<CamType> cams{CamType::soft, CamType::medium, CamType::hard};

QWidget *legendItem(const QString &icon, const QColor &color, const QString &text)
{
    auto *item = new QWidget;
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new StockIconBox(icon, 16, color));
    row->addWidget(tool_parts::text(text, true, true));
    return item;
}

// The line that names the typical weights an estimated total counts for the parts the
// page does not ask for (and for the insert while it is blank), as an arrow's own
// estimate counts them.
QLabel *assumedPartsLine(bool insertBlank)
{
    using P = ArrowWeightParts;
    QString parts = QStringLiteral("an %1 gr nock and %2 vanes of %3 gr")
                        .arg(calc::fixed(P::typicalNockGrains, 0), QString::number(P::typicalVaneCount),
                             calc::fixed(P::typicalVaneGrains, 0));
    // The insert is named only while its field is blank; once a weight is typed, that weight is
    // counted and nothing is assumed for it.
    if (insertBlank)
        parts = QStringLiteral("a %1 gr insert, ").arg(calc::fixed(P::typicalInsertGrains, 0)) + parts;
    QLabel *line = tool_parts::text(QStringLiteral("Weights count typical parts: ") + parts + QLatin1Char('.'), true, true);
    line->setObjectName(QStringLiteral("assumedParts"));
    return line;
}

// Made twice, once in the page and once as the pinned copy. The filled background matters for the
// copy, since rows scrolling under it would otherwise show through.
QWidget *sectionHeader()
{
    auto *header = new QWidget;
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Window);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 6, 0, 6);
    row->addWidget(new SectionHeader(QStringLiteral("Ranked shafts")));
    return header;
}

} // namespace

// The widgets that redraw() touches must exist before any signal can reach it, so the text fields
// and the repository are connected near the end, and the first redraw() is the last step.
SpineSelectorScreen::SpineSelectorScreen(ServiceRegistry &services, std::optional<BowProfile> bow, QWidget *parent)
    : QWidget(parent), _services(services)
{
    auto &memory = InputMemory::instance();
    // Both choices are read before the widgets are made, because the cam picker and the checkbox
    // take their start values from these members.
    _cam = memory.getEnum(QStringLiteral("spine.cam"), cams, spine_advice::camName).value_or(CamType::medium);
    _fingers = memory.getBool(QStringLiteral("spine.fingers")).value_or(false);

    BrandAppBar::Options bar =
        ToolPage::barOptions(QStringLiteral("Spine selector"), QString(), ToolPage::BarHelp::helpAndTutorial);
    bar.iconWidget = new ArrowIcon(24);
    const tool_parts::PageFrame page = tool_parts::makePage(this, bar);
    _scroll = page.scroll;
    // With the bar always there, the page keeps its width when the ranked list appears or goes
    // away, so the fields do not shift.
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QVBoxLayout *column = page.column;
    column->addWidget(new TutorialCard(QStringLiteral("Spine selector")));
    // The card has to be built before it can say whether it has a nudge to show. If it has none it
    // is deleted here, since it was never put in a layout and nothing else would own it.
    auto *gear = new GearNeededCard(true, false, true, services.get<ArcherRepository>(),
                                    services.get<ProfileRepository>());
    if (gear->nudge())
        column->addWidget(gear);
    else
        delete gear;

    using tool_parts::CalcField;
    // One key serves as both the field's name and the key it is remembered under, so each field
    // needs its own. The struct is taken by value, so only this copy is changed.
    const auto remembered = [](CalcField field, const QString &key) {
        field.name = field.remembered = key;
        return tool_parts::calcField(field);
    };
    _weight = remembered({QStringLiteral("Peak draw weight"), QStringLiteral("lb"), {}, true, 5, 150,
                          QStringLiteral("draw weight")},
                         QStringLiteral("spine.weight"));
    _length = remembered({QStringLiteral("Arrow length"), QStringLiteral("in"), QStringLiteral("Nock groove to shaft end"),
                          true, 10, 40, QStringLiteral("arrow length")},
                         QStringLiteral("spine.length"));
    _point = remembered({QStringLiteral("Point weight"), QStringLiteral("gr"), {}, true, 20, 500,
                         QStringLiteral("point weight")},
                        QStringLiteral("spine.point"));
    _insert = remembered({QStringLiteral("Insert"), QStringLiteral("gr"), {}, false, 0, 200, QStringLiteral("insert"), {},
                          {}, QStringLiteral("20")},
                         QStringLiteral("spine.insert"));
    _insert->setHint(calc::fixed(ArrowWeightParts::typicalInsertGrains, 0)); // what a blank insert counts as
    _knownSpeed = remembered({QStringLiteral("Known speed"), QStringLiteral("fps"), {}, false, 50, 600,
                              QStringLiteral("known speed")},
                             QStringLiteral("spine.knownSpeed"));
    _knownWeight = remembered({QStringLiteral("With an arrow of"), QStringLiteral("gr"), {}, false, 50, 1500,
                               QStringLiteral("known speed")},
                              QStringLiteral("spine.knownWeight"));

    // The picker sits in its own box, so rebuildPickers() can replace it without disturbing its
    // place in the page.
    auto *pickers = new QWidget;
    _pickers = new QVBoxLayout(pickers);
    _pickers->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pickers);
    _forLine = tool_parts::text(QString(), true, true);
    _forLine->setObjectName(QStringLiteral("forLine"));
    column->addWidget(_forLine);

    auto *setup = new QWidget;
    auto *setupColumn = new QVBoxLayout(setup);
    setupColumn->setContentsMargins(0, 0, 0, 0);
    setupColumn->addWidget(new FieldGrid({_weight, _length}, 170));
    _lengthNote = tool_parts::text(QStringLiteral("Arrow length started as this bow's draw length minus 1 in -- a common "
                                                  "starting point. Type your real cut length over it."),
                                   true, true);
    _lengthNote->setObjectName(QStringLiteral("lengthNote"));
    setupColumn->addWidget(_lengthNote);
    setupColumn->addWidget(new FieldGrid({_point, _insert}, 156));
    OptionPickerFieldBase::Options camOptions;
    camOptions.label = QStringLiteral("Cam");
    camOptions.helpTerm = QStringLiteral("cam type");
    OptionPickerField<CamType>::Items camItems;
    camItems.options = cams;
    camItems.labelOf = spine_advice::camLabel;
    camItems.value = _cam;
    camItems.onChanged = [this](const std::optional<CamType> &cam) {
        if (cam)
            setCam(*cam);
    };
    auto *cam = new OptionPickerField<CamType>(camOptions, camItems);
    cam->setObjectName(QStringLiteral("cam"));
    setupColumn->addWidget(cam);
    auto *fingersRow = new QHBoxLayout;
    fingersRow->addWidget(new HelpLabel(QStringLiteral("Shooting fingers"), QStringLiteral("shooting fingers")), 1);
    auto *fingers = new QCheckBox;
    fingers->setObjectName(QStringLiteral("fingers"));
    // The box is set before its signal is connected. The other way round, a remembered tick would
    // call setFingers() and so redraw() while the result widgets below are not yet made.
    fingers->setChecked(_fingers);
    connect(fingers, &QCheckBox::toggled, this, &SpineSelectorScreen::setFingers);
    fingersRow->addWidget(fingers);
    setupColumn->addLayout(fingersRow);
    column->addWidget(new CollapsibleSection(QStringLiteral("Setup"), QStringLiteral("Draw weight, arrow length, point, cam"),
                                             {setup}, true));
    column->addWidget(tool_parts::text(QStringLiteral("Worked out for a compound bow shot with a release. For a recurve "
                                                      "or traditional bow, use it as a starting point and check the "
                                                      "arrow maker's own chart."),
                                       true, true));
    auto *speed = new QWidget;
    auto *speedColumn = new QVBoxLayout(speed);
    speedColumn->setContentsMargins(0, 0, 0, 0);
    speedColumn->addWidget(new FieldGrid({_knownSpeed, _knownWeight}, 156));
    column->addWidget(new CollapsibleSection(QStringLiteral("Speed estimate (optional)"),
                                             QStringLiteral("If you know your arrow speed"), {speed}, false));
    column->addWidget(new SectionHeader(QStringLiteral("Result")));
    auto *result = new QWidget;
    _result = new QVBoxLayout(result);
    _result->setContentsMargins(0, 0, 0, 0);
    column->addWidget(result);

    _header = sectionHeader();
    column->addWidget(_header);
    _nothing = tool_parts::text(QStringLiteral("Nothing to rank yet."), true);
    _nothing->setObjectName(QStringLiteral("nothingToRank"));
    column->addWidget(_nothing);
    _model = new RankedShaftModel(this);
    _view = new RankedShaftView(_model);
    _view->setObjectName(QStringLiteral("rankedShafts"));
    column->addWidget(_view);
    connect(_view->delegate(), &RankedShaftDelegate::addRequested, this, &SpineSelectorScreen::addToArrows);
    // The header stays at the top of the page while the list scrolls under it.
    _pinned = sectionHeader();
    // The parent is the scroll area and not the page inside it, so the copy stays still while the
    // page moves. No layout holds it, so placePinnedHeader() sets its geometry by hand.
    _pinned->setParent(_scroll);
    _pinned->setObjectName(QStringLiteral("pinnedHeader"));
    _pinned->hide();
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &SpineSelectorScreen::placePinnedHeader);

    // The bow is applied before the fields are connected, so filling them does not set off a
    // redraw for each one; the single redraw() at the end covers them. A bow that has no id still
    // fills the fields but leaves the page unlinked.
    if (bow) {
        _bowId = bow->id;
        applyBow(bow);
    }
    // textChanged also fires when code sets the text, unlike textEdited, so a bow picked later
    // refreshes the result as its numbers go in.
    for (NumberField *f : {_weight, _length, _point, _insert, _knownSpeed, _knownWeight})
        connect(f->lineEdit(), &QLineEdit::textChanged, this, &SpineSelectorScreen::redraw);
    // A change in the profiles can alter the list of bows as well as the linked bow's name and
    // speed, so both the picker and the result are refreshed. The fields are not refilled, which
    // keeps what the user typed over the bow's numbers.
    connect(&services.get<ProfileRepository>(), &ProfileRepository::changed, this, [this] {
        rebuildPickers();
        redraw();
    });
    rebuildPickers();
    redraw();
}

void SpineSelectorScreen::applyBow(const std::optional<BowProfile> &bow)
{
    // The link is set before the fields, because each text change below can run redraw(), which
    // must already see the new bow.
    _bowId = bow ? bow->id : std::nullopt;
    if (!bow)
        return;
    // A weight or draw length of 0 counts as not given and leaves the field as it is. A draw
    // length of 29 puts 28 in the length field.
    if (bow->drawWeightLbs > 0)
        _weight->setText(calc::fixed(bow->drawWeightLbs, 0));
    if (bow->drawLengthIn > 0)
        _length->setText(calc::fixed(bow->drawLengthIn - 1, 1));
    // Unlike the two fields above, the speed is emptied when the bow has none; otherwise the speed
    // of the bow chosen before would be used for this one.
    _knownSpeed->setText(bow->arrowSpeedFps > 0 ? calc::fixed(bow->arrowSpeedFps, 0) : QString());
}

void SpineSelectorScreen::rebuildPickers()
{
    tool_parts::clear(_pickers);
    tool_parts::IdPickerOptions o;
    o.label = QStringLiteral("Bow");
    o.placeholder = o.noneLabel = QStringLiteral("Manual entry");
    // The id is what the picker hands back and what _bowId holds, so a bow without one cannot be
    // offered.
    for (const BowProfile &b : _services.get<ProfileRepository>().bows())
        if (b.id)
            o.choices.append({*b.id, b.displayName()});
    // The picker is remade from nothing, so the current link is passed in again to keep the choice
    // selected.
    o.value = _bowId;
    o.onChanged = [this](std::optional<qint64> id) { chooseBow(id); };
    o.addLabel = QStringLiteral("Add a new bow...");
    ServiceRegistry *services = &_services;
    o.onAdd = [this, services](std::function<void(qint64)> added) { addBowFromPicker(this, *services, std::move(added)); };
    o.owner = this;
    auto *picker = tool_parts::idPicker(o);
    picker->setObjectName(QStringLiteral("bow"));
    _pickers->addWidget(picker);
}

// Choosing manual entry only drops the link; the numbers in the fields stay as a starting point.
// Choosing a bow overwrites them through applyBow().
void SpineSelectorScreen::chooseBow(std::optional<qint64> bowId)
{
    if (!bowId) {
        _bowId.reset();
    } else {
        applyBow(_services.get<ProfileRepository>().bowById(bowId));
        _bowId = bowId;
    }
    // The text signals alone are not enough. Two bows with the same weight, length and speed
    // change no text, yet the line that names the bow must change, and manual entry changes no
    // field either.
    redraw();
}

void SpineSelectorScreen::setCam(CamType cam)
{
    _cam = cam;
    // The cam is stored by the name that camName gives, and the constructor reads it back with the
    // same function. Changing those names would make remembered values unreadable.
    InputMemory::instance().setEnum(QStringLiteral("spine.cam"), cam, spine_advice::camName);
    redraw();
}

void SpineSelectorScreen::setFingers(bool on)
{
    _fingers = on;
    InputMemory::instance().setBool(QStringLiteral("spine.fingers"), on);
    redraw();
}

// No value means all categories. Unlike the cam and the fingers setting, the category is not
// written to InputMemory, so a new screen starts with all of them.
void SpineSelectorScreen::setCategory(const std::optional<QString> &category)
{
    _category = category;
    redraw();
}

SpineInputs SpineSelectorScreen::inputs() const
{
    SpineInputs in;
    in.drawWeightLb = parseNum(_weight->text());
    in.arrowLengthIn = parseNum(_length->text());
    in.pointGrains = parseNum(_point->text());
    in.cam = _cam;
    in.fingers = _fingers;
    // This is the speed saved with the bow, not the one in the known speed field, which redraw()
    // passes to the ranking separately. Without a linked bow the member keeps its default.
    if (const auto bow = _services.get<ProfileRepository>().bowById(_bowId))
        in.bowSpeedFps = bow->arrowSpeedFps;
    return in;
}

QString SpineSelectorScreen::resultTitle() const
{
    // The pointer is null while the inputs are incomplete, and the result is then an empty string.
    // guidanceText() works the same way.
    return _resultTitle ? _resultTitle->text() : QString();
}

QString SpineSelectorScreen::guidanceText() const
{
    return _guidance ? _guidance->text() : QString();
}

bool SpineSelectorScreen::lengthNoteShown() const
{
    // isHidden() tells whether the note itself was hidden. isVisible() would also be false while
    // the screen around it is not shown.
    return !_lengthNote->isHidden();
}

void SpineSelectorScreen::redraw()
{
    const SpineInputs in = inputs();
    const auto bow = _services.get<ProfileRepository>().bowById(_bowId);
    _forLine->setText(bow ? QStringLiteral("For ") + bow->displayName() + QStringLiteral(" -- edit any field below to override it.")
                          : QStringLiteral("Enter the setup; the catalog is ranked by dynamic spine."));
    // The note stays only while the field holds the very text applyBow() writes, so both places
    // must format the length alike. With a draw length of 29.5 it shows for a length of 28.5 and
    // goes once another length is typed.
    _lengthNote->setVisible(bow && bow->drawLengthIn > 0
                            && _length->text() == calc::fixed(bow->drawLengthIn - 1, 1));

    tool_parts::clear(_result);
    // These labels belonged to the card just cleared, so the pointers are reset at once. If the
    // inputs are incomplete the function returns early, and the getters must not read old labels.
    _resultTitle = nullptr;
    _guidance = nullptr;
    _plausibility.clear();
    // No result beside a field's own message.
    const std::initializer_list<const NumberField *> fields{_weight, _length, _point, _insert, _knownSpeed, _knownWeight};
    // The optional fields count here too: a known speed outside its range holds back the whole
    // ranking, although a blank one would not.
    const bool complete =
        in.complete() && std::all_of(fields.begin(), fields.end(), [](const NumberField *f) { return f->acceptable(); });
    _nothing->setVisible(!complete);
    _view->setVisible(complete);
    if (!complete) {
        QFrame *card = tool_parts::card();
        card->layout()->addWidget(tool_parts::text(QStringLiteral(
            "Enter your peak draw weight, arrow length and point weight above to see a spine target and ranked shafts.")));
        _result->addWidget(card);
        // Emptying the model also brings the view's height down to 0 through the reset, and no row
        // of an old ranking is left to be added.
        _model->setShafts({});
        placePinnedHeader();
        return;
    }
    // The inputs are first folded into one effective weight. That weight gives the spine shown on
    // the card and is also passed to rank(), so the title and the order of the list rest on the
    // same number.
    const double effective = spine_advice::effectiveWeight(in);
    const double spine = SpineSolver::recommendedSpine(effective);
    _plausibility = spine_advice::plausibility(in, spine);
    QFrame *card = tool_parts::card();
    card->setObjectName(QStringLiteral("spineResult"));
    _resultTitle = tool_parts::text(QStringLiteral("Effective weight %1 lb → spine %2")
                                        .arg(calc::fixed(effective, 0), calc::fixed(spine, 0)));
    _resultTitle->setObjectName(QStringLiteral("resultTitle"));
    tool_parts::styleText(_resultTitle, QFont::DemiBold, 1.1);
    card->layout()->addWidget(_resultTitle);
    _guidance = tool_parts::text(spine_advice::guidance(spine, in.arrowLengthIn, in.pointGrains), true, true);
    _guidance->setObjectName(QStringLiteral("guidance"));
    card->layout()->addWidget(_guidance);
    const QPalette pal = palette();
    for (const QString &line : _plausibility) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new StockIconBox(QStringLiteral("info"), 16, tool_parts::secondary(pal)), 0, Qt::AlignTop);
        row->addWidget(tool_parts::text(line, false, true), 1);
        // As the card's layout is handed out as a plain QLayout, the cast is needed to add a
        // nested row. It relies on the card using a QVBoxLayout.
        static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    }
    auto *chipBox = new QWidget;
    auto *flow = new FlowRow(chipBox, 6, 6);
    for (const QString &label : {QStringLiteral("All"), QStringLiteral("hunting"), QStringLiteral("target"),
                                 QStringLiteral("3D")}) {
        auto *chip = new QPushButton(label, chipBox);
        chip->setObjectName(QStringLiteral("category"));
        chip->setProperty("variant", QStringLiteral("chip"));
        chip->setCheckable(true);
        // "All" becomes an empty optional, and the other labels are passed to the ranking as the
        // category itself, so their spelling has to match the catalog's categories.
        const std::optional<QString> value = label == QStringLiteral("All") ? std::nullopt : std::optional<QString>(label);
        // The chips are remade on each redraw, so the checked one follows _category and not the
        // click. Clicking the chip that is already on sets the same category again, and it comes
        // back checked.
        chip->setChecked(_category == value);
        connect(chip, &QPushButton::clicked, this, [this, value] { setCategory(value); });
        flow->addWidget(chip);
    }
    card->layout()->addWidget(chipBox);
    auto *legend = new QWidget;
    auto *legendFlow = new FlowRow(legend, 12, 4);
    // The icons and colors repeat those in RankedShaftDelegate::paint(). The limits are plain text
    // here, so they must be kept equal to the ones spine_advice::fit() uses.
    legendFlow->addWidget(legendItem(QStringLiteral("check_circle"), tool_parts::primary(pal), QStringLiteral("On spine (±25)")));
    legendFlow->addWidget(
        legendItem(QStringLiteral("adjust"), tool_parts::secondary(pal), QStringLiteral("A little stiff/weak (±60)")));
    legendFlow->addWidget(legendItem(QStringLiteral("remove_circle"), tool_parts::onSurfaceVariant(pal),
                                     QStringLiteral("Stiff/weak (beyond ±60)")));
    card->layout()->addWidget(legend);
    // Blank is judged on the trimmed text, and the line then names the same typical insert weight
    // that is passed to rank() below as the fallback.
    card->layout()->addWidget(assumedPartsLine(_insert->text().trimmed().isEmpty()));
    _result->addWidget(card);

    const QList<CatalogArrow> &catalog = CatalogData::instance().arrowCatalog();
    // One entry is made for each catalog arrow, in catalog order and with none skipped. The
    // arrowIndex of a match is used below to index the catalog, so filtering or sorting here would
    // pair matches with the wrong arrows; the category filter is left to rank().
    std::vector<SpineShaft> shafts;
    shafts.reserve(size_t(catalog.size()));
    for (const CatalogArrow &a : catalog)
        shafts.push_back({a.category, a.gpiBySpine});
    const double knownSpeed = parseNum(_knownSpeed->text());
    std::optional<double> knownWeight;
    // A typed weight wins. If only a speed is typed, the first saved arrow stands in: with 280
    // fps, a blank weight and a first arrow of 412 gr, the speed is taken as measured with 412 gr.
    // With no such arrow the weight stays unset.
    if (const double typed = parseNum(_knownWeight->text()); typed > 0) {
        knownWeight = typed;
    } else if (knownSpeed > 0) {
        const QList<ArrowProfile> arrows = _services.get<ProfileRepository>().arrows();
        if (!arrows.isEmpty() && arrows.first().totalWeightGrains > 0)
            knownWeight = arrows.first().totalWeightGrains;
    }
    const std::vector<SpineMatch> matches = SpineSolver::rank(
        shafts, _category, knownSpeed > 0 ? std::optional<double>(knownSpeed) : std::nullopt, knownWeight,
        parseNum(_length->text(), 28), effective, parseNum(_insert->text(), ArrowWeightParts::typicalInsertGrains),
        parseNum(_point->text(), 100));
    std::vector<RankedShaft> ranked;
    ranked.reserve(matches.size());
    // The order from rank() is kept, so row numbers in the list are places in the ranking. Each
    // row holds its own copy of the catalog arrow.
    for (const SpineMatch &m : matches)
        ranked.push_back({catalog[m.arrowIndex], m});
    _model->setShafts(std::move(ranked));
    // The result card and the list may have changed height, which can move the header without any
    // scrolling, so the pinned copy is checked again here.
    placePinnedHeader();
}

void SpineSelectorScreen::placePinnedHeader()
{
    // The header's position is measured within the scrolled page, in the same units as the scroll
    // bar's value. With the header at 900, a value of 950 pins the copy, while exactly 900 does
    // not, as the real header is then still in full view.
    const int top = _header->mapTo(_scroll->widget(), QPoint(0, 0)).y();
    const int scrolled = _scroll->verticalScrollBar()->value();
    const bool pin = _header->isVisible() && scrolled > top;
    _pinned->setVisible(pin);
    if (pin) {
        // The viewport's geometry is relative to the scroll area, which is also the copy's parent,
        // so it can be used directly. The 16 px on each side make the copy 368 wide in a viewport
        // of 400.
        const QRect viewport = _scroll->viewport()->geometry();
        _pinned->setGeometry(viewport.left() + 16, viewport.top(), viewport.width() - 32, _header->height());
        // The copy and the viewport are siblings, so it must be on top to cover the rows passing
        // beneath it.
        _pinned->raise();
    }
}

void SpineSelectorScreen::addToArrows(int row)
{
    // This is a copy because shaft() returns a reference into the model. If the save leads to a
    // redraw(), the model's list is replaced and a reference would dangle before the last use.
    const RankedShaft shaft = _model->shaft(row);
    // The length and point fallbacks are the ones redraw() gives to rank(), so the saved arrow has
    // the same build as the row that was clicked.
    const double length = parseNum(_length->text(), 28);
    const double point = parseNum(_point->text(), 100);
    const QString title = shaft.arrow.brand + QLatin1Char(' ') + shaft.arrow.model;
    auto &profiles = _services.get<ProfileRepository>();
    // An arrow counts as the same when catalog id and spine are equal, the length is within 0.01
    // in and the point within 0.5 gr. So 28 and 28.005 in match, while 28 and 28.25 do not. A
    // saved arrow with no point weight is compared as 0. The insert is not compared, so a
    // different insert alone does not make a new arrow.
    for (const ArrowProfile &a : profiles.arrows()) {
        if (a.catalogId == shaft.arrow.id() && a.spine == shaft.match.spine && std::fabs(a.lengthIn - length) < 0.01
            && std::fabs(a.pointGrains.value_or(0) - point) < 0.5) {
            showMessageBar(this, title + QStringLiteral(" · ") + QString::number(shaft.match.spine)
                                     + QStringLiteral(" at this length and point weight is already in your arrows."));
            return;
        }
    }
    ArrowProfile arrow;
    arrow.name = title + QStringLiteral(" · ") + QString::number(shaft.match.spine);
    arrow.diameterIn = shaft.arrow.diameterIn;
    arrow.lengthIn = length;
    arrow.brand = shaft.arrow.brand;
    arrow.model = shaft.arrow.model;
    arrow.spine = shaft.match.spine;
    // If the catalog has no weight per inch for this spine, gpi stays unset and the total below
    // falls back to the one from the ranking.
    const auto gpi = shaft.arrow.gpiBySpine.find(shaft.match.spine);
    if (gpi != shaft.arrow.gpiBySpine.end())
        arrow.gpi = gpi->second;
    arrow.pointGrains = point;
    arrow.catalogId = shaft.arrow.id();
    // A blank insert is saved as the typical weight, which is also what the ranking counted. It is
    // set before the total because that is worked out from arrow.weightParts().
    arrow.insertGrains = parseNum(_insert->text(), ArrowWeightParts::typicalInsertGrains);
    // The total is worked out from the parts as the arrow's own estimate does it, in
    // whole grains, so that it goes on following them when the arrow is edited.
    arrow.totalWeightGrains = std::round(
        arrow.gpi ? ArrowProfile::estimateWeight(*arrow.gpi, length, point, arrow.weightParts()) : shaft.match.totalGrains);
    // Should the screen be destroyed during the save, this pointer turns null and the message
    // below is skipped; using the bare this there would touch a dead object.
    QPointer<SpineSelectorScreen> self(this);
    // An exception from the save ends the function here, so the "Added" message appears only after
    // saveArrow() has returned normally.
    try {
        profiles.saveArrow(arrow);
    } catch (const std::exception &) {
        return;
    }
    if (self)
        showMessageBar(self, QStringLiteral("Added ") + title + QStringLiteral(" to your arrows. Find it in Profile > Gear."));
}
