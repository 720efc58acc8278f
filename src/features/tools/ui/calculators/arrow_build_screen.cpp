/*
 * Runs the page on which an arrow is put together from its parts while the figures follow the
 * typing. The constructor makes the inputs and the containers once; rebuild then runs after edits,
 * picks and repository changes, and replaces the pickers, result card, point table and buttons
 * from the current state. parts() turns the input text into numbers, and usable() gates the
 * result, the table and the buttons that act on it. _handed keeps the parts the page was last
 * filled from, so that a weighed arrow keeps its weight while its parts still match.
 */
#include "features/tools/ui/calculators/arrow_build_screen.h"

#include "data/archer_repository.h"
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
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/layout_now.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indexed by ArrowBuildScreen::Field, so the order of the rows matters: the constructor pairs row
// i with _fields[i], and rebuild reads the balance row's upper limit. The two numbers in a row are
// its lowest and highest accepted value.
const tool_parts::CalcField fields[] = {
    {QStringLiteral("Length"), QStringLiteral("in"), QStringLiteral("Nock to shaft end"), true, 10, 40,
     QStringLiteral("arrow length")},
    {QStringLiteral("Shaft weight"), QStringLiteral("gr/in"), QStringLiteral("Grains per inch of shaft"), true, 1, 30,
     QStringLiteral("gpi")},
    {QStringLiteral("Point"), QStringLiteral("gr"), {}, false, 20, 500, QStringLiteral("point weight")},
    {QStringLiteral("Insert"), QStringLiteral("gr"), {}, false, 0, 200, QStringLiteral("insert")},
    {QStringLiteral("Collar"), QStringLiteral("gr"), {}, false, 0, 50, QStringLiteral("collar weight")},
    {QStringLiteral("Nock"), QStringLiteral("gr"), {}, false, 0, 50, QStringLiteral("nock weight")},
    {QStringLiteral("Each vane"), QStringLiteral("gr"), {}, false, 0, 30, QStringLiteral("vane weight")},
    {QStringLiteral("Wrap"), QStringLiteral("gr"), {}, false, 0, 30, QStringLiteral("arrow wrap")},
    {QStringLiteral("Balance point"), QStringLiteral("in"), QStringLiteral("From the nock groove"), false, 5, 40,
     QStringLiteral("balance point")},
};

// The parts that count at a typical weight while they are blank (ArrowWeightParts).
struct TypicalPart
{
    ArrowBuildScreen::Field field;
    // A pointer to member lets one loop test a different part on each pass, as assumedText does.
    std::optional<double> ArrowWeightParts::*grains;
    double typical;
    const char *name;
};
// Collar and wrap are not listed, so leaving them blank brings no hint and no mention in the
// assumed text. The point is handled apart because its weight lies in ArrowParts, not in
// ArrowWeightParts.
const TypicalPart typicalParts[] = {
    {ArrowBuildScreen::insert, &ArrowWeightParts::insertGrains, ArrowWeightParts::typicalInsertGrains, "insert"},
    {ArrowBuildScreen::nock, &ArrowWeightParts::nockGrains, ArrowWeightParts::typicalNockGrains, "nock"},
    {ArrowBuildScreen::vane, &ArrowWeightParts::vaneGrains, ArrowWeightParts::typicalVaneGrains, "each vane"},
};

// The result card of these lines, the first one large.
QFrame *arrowResultCard(const QStringList &lines)
{
    // Both the visible card and the hidden one used for measuring are made here, so a change of
    // style reaches both and the reserved height keeps matching.
    QFrame *card = tool_parts::card(nullptr, true);
    for (int i = 0; i < lines.size(); ++i) {
        QLabel *line = tool_parts::text(lines[i]);
        if (i == 0)
            tool_parts::styleText(line, QFont::DemiBold, 1.6);
        card->layout()->addWidget(line);
    }
    return card;
}

} // namespace

// The place of the result card: at least as tall as the tallest card the page can
// show at its width, so that the fields under it stay put while the user types.
class ArrowResultSlot : public QWidget
{
public:
    explicit ArrowResultSlot(QWidget *parent = nullptr) : QWidget(parent), _column(new QVBoxLayout(this))
    {
        _column->setContentsMargins(0, 0, 0, 0);
    }

    // Shows `content` (the result card or the fill-in note) at the top of the slot.
    void setContent(QWidget *content)
    {
        // Only the layout's content goes. The measuring card is a child of the slot but not in
        // this layout, so it stays.
        tool_parts::clear(_column);
        _column->addWidget(content);
        // Takes up the spare height when the content is shorter than the reserved room.
        _column->addStretch(1);
    }

    // Keeps room for a card of these lines; the card is only measured, never shown.
    void reserveFor(const QStringList &lines)
    {
        // rebuild calls this on each edit, so unchanged lines keep the card already measured.
        if (_reserve && lines == _reservedLines)
            return;
        delete _reserve;
        _reservedLines = lines;
        _reserve = arrowResultCard(lines);
        // As a child the card takes on the style sheets that apply to the slot, and it is
        // destroyed with the slot.
        _reserve->setParent(this);
        // An explicit hide keeps the card hidden when the slot itself is shown.
        _reserve->hide();
        // The lines of a card that never shows count in its height all the same.
        for (QWidget *line : _reserve->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            QSizePolicy policy = line->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            line->setSizePolicy(policy);
        }
        // A widget is normally polished when it is first shown, which never happens to this one,
        // so its style has to be applied before it is measured.
        _reserve->ensurePolished();
        fitReserve();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // In a narrower slot the lines wrap more and the card grows taller, so the height depends
        // on each new width.
        fitReserve();
    }

private:
    void fitReserve()
    {
        const int needed = _reserve ? _reserve->heightForWidth(width()) : 0;
        // This also runs from resizeEvent, so an unchanged height is not set again and causes no
        // further layout.
        if (needed != minimumHeight())
            setMinimumHeight(needed);
    }

    QVBoxLayout *_column;
    // Null until the first reserveFor call; until then the slot asks for no height.
    QWidget *_reserve = nullptr;
    // The lines _reserve was made from.
    QStringList _reservedLines;
};

// The order of steps counts: the fields must exist before applyArrow or applyParts writes to them,
// and the containers before rebuild fills them at the end.
ArrowBuildScreen::ArrowBuildScreen(ServiceRegistry &services, std::optional<ArrowProfile> initialArrow,
                                   std::optional<ArrowParts> initialParts, bool returnBuild, QWidget *parent)
    : QWidget(parent), _services(services), _returnBuild(returnBuild)
{
    BrandAppBar::Options bar =
        ToolPage::barOptions(QStringLiteral("Arrow builder"), QStringLiteral("construction"), ToolPage::BarHelp::helpAndTutorial);
    const tool_parts::PageFrame page = tool_parts::makePage(this, bar);
    _scroll = page.scroll;
    QVBoxLayout *column = page.column;
    column->addWidget(new TutorialCard(QStringLiteral("Arrow builder")));

    for (int i = 0; i < fieldCount; ++i) {
        _fields[size_t(i)] = tool_parts::calcField(fields[i]);
        // A required field cleared while typing says so without moving the fields under it.
        if (fields[i].required)
            _fields[size_t(i)]->keepMessageRoom();
    }
    // A blank part shows the weight it counts at.
    field(point)->setHint(ArrowWeightParts::text(ArrowParts::typicalPointGrains));
    for (const TypicalPart &part : typicalParts)
        field(part.field)->setHint(ArrowWeightParts::text(part.typical));
    // An arrow wins over loose parts when both are given, and only an arrow sets the id that
    // saving needs.
    if (initialArrow)
        applyArrow(*initialArrow);
    else if (initialParts)
        applyParts(*initialParts);
    // The page opens on the active archer's bow; without an active archer no bow is chosen.
    const auto active = services.get<ArcherRepository>().active();
    _bowId = active ? active->activeBowId : std::nullopt;

    // What rebuild replaces lives in containers of its own, here and in _after. The input fields
    // stay outside them, so their text and the cursor survive a rebuild.
    auto *pickers = new QWidget;
    _pickers = new QVBoxLayout(pickers);
    _pickers->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pickers);
    _result = new ArrowResultSlot;
    column->addWidget(_result);

    // The vane count: two segments "3" and "4"; an arrow with another count selects neither.
    _vaneSegments = new QWidget;
    auto *segRow = new QHBoxLayout(_vaneSegments);
    segRow->setContentsMargins(0, 0, 0, 0);
    segRow->setSpacing(0);
    auto *group = new QButtonGroup(_vaneSegments);
    // An exclusive group would not let its checked button be unchecked, and rebuild has to switch
    // both off for a count such as 2.
    group->setExclusive(false);
    for (int count : {3, 4}) {
        auto *b = new QPushButton(QString::number(count), _vaneSegments);
        b->setObjectName(QStringLiteral("vanes%1").arg(count));
        b->setProperty("variant", QStringLiteral("segment"));
        b->setCheckable(true);
        group->addButton(b, count);
        // Uses clicked, not toggled: rebuild calls setChecked, which emits toggled, and that would
        // lead straight back into rebuild.
        connect(b, &QPushButton::clicked, this, [this, count] { setVaneCount(count); });
        segRow->addWidget(b, 1);
    }
    auto *vaneBox = new QWidget;
    auto *vaneColumn = new QVBoxLayout(vaneBox);
    vaneColumn->setContentsMargins(0, 0, 0, 0);
    vaneColumn->addWidget(new HelpLabel(QStringLiteral("Number of vanes"), QStringLiteral("vane count")));
    vaneColumn->addWidget(_vaneSegments);

    auto *parts = new QWidget;
    auto *partsColumn = new QVBoxLayout(parts);
    partsColumn->setContentsMargins(0, 0, 0, 0);
    partsColumn->addWidget(new FieldGrid({field(length), field(gpi)}, 170));
    partsColumn->addWidget(new FieldGrid({field(point), field(insert)}, 170));
    partsColumn->addWidget(new FieldGrid({field(collar), field(nock)}, 170));
    partsColumn->addWidget(new FieldGrid({field(vane), vaneBox}, 156));
    partsColumn->addWidget(new FieldGrid({field(wrap), field(balance)}, 170));
    // Starts empty; rebuild sets the text and hides the label while no part is assumed.
    _assumed = tool_parts::text(QString(), true, true);
    _assumed->setObjectName(QStringLiteral("assumedParts"));
    partsColumn->addWidget(_assumed);
    partsColumn->addWidget(tool_parts::text(
        QStringLiteral("Length is measured from the nock groove to the end of the shaft, not counting the point. For the "
                       "balance point, balance the finished arrow on a finger and measure from the nock groove: it is "
                       "more exact than working it out from the parts."),
        true, true));
    auto *section = new CollapsibleSection(QStringLiteral("Arrow parts"),
                                           QStringLiteral("Length, shaft, point, insert, vanes, wrap"), {parts}, true);
    section->setObjectName(QStringLiteral("arrowParts"));
    column->addWidget(section);

    auto *after = new QWidget;
    _after = new QVBoxLayout(after);
    _after->setContentsMargins(0, 0, 0, 0);
    _after->setSpacing(10);
    column->addWidget(after);
    column->addStretch(1);

    // Connected only now that the fields are filled and the containers exist, because rebuild
    // touches all of them.
    for (NumberField *f : _fields)
        connect(f, &NumberField::edited, this, &ArrowBuildScreen::rebuild);
    connect(&services.get<ArcherRepository>(), &ArcherRepository::changed, this, &ArrowBuildScreen::rebuild);
    connect(&services.get<ProfileRepository>(), &ProfileRepository::changed, this, &ArrowBuildScreen::rebuild);
    // The arrow picker is offered only when the page neither returns a build nor was opened on
    // loose parts. Null makes rebuild leave it out.
    _startFrom = (!returnBuild && !initialParts) ? pickers : nullptr;
    // The first run fills the containers, which are still empty up to here.
    rebuild();
}

ArrowParts ArrowBuildScreen::parts() const
{
    // A field without a readable number gives nothing, which is kept apart from a typed 0: a blank
    // insert counts at its typical weight, an insert of 0 does not.
    const auto read = [this](Field f) { return parseDecimal(field(f)->text()); };
    // No ranges are checked here, so a value beyond its field's limits comes through; code that
    // acts on the parts has to ask usable() as well.
    ArrowParts p;
    p.lengthIn = read(length);
    p.gpi = read(gpi);
    p.pointGrains = read(point);
    p.weights.insertGrains = read(insert);
    p.weights.collarGrains = read(collar);
    p.weights.nockGrains = read(nock);
    p.weights.vaneGrains = read(vane);
    // The count comes from the segments' state, not from a text field, so it can hold a value that
    // neither segment offers.
    p.weights.vaneCount = _vaneCount;
    p.weights.wrapGrains = read(wrap);
    p.balancePointIn = read(balance);
    // The weight the arrow was weighed at holds while its parts are those it was weighed with.
    if (_handed && _handed->weighedGrains && ArrowBuild::of(p).sameParts(ArrowBuild::of(*_handed)))
        p.weighedGrains = _handed->weighedGrains;
    return p;
}

QString ArrowBuildScreen::assumedText() const
{
    const ArrowParts given = parts();
    const ArrowWeightParts &weights = given.weights;
    QStringList assumed;
    if (!given.pointGrains)
        assumed << ArrowWeightParts::text(ArrowParts::typicalPointGrains) + QStringLiteral(" gr point");
    // Tests for absence, not for zero, so a part typed as 0 is not listed as assumed.
    for (const TypicalPart &part : typicalParts)
        if (!(weights.*part.grains))
            assumed << ArrowWeightParts::text(part.typical) + QStringLiteral(" gr ") + QString::fromUtf8(part.name);
    if (assumed.isEmpty())
        return {};
    // The last entry is taken off to follow the "and": three blanks read "a, b and c", a single
    // one stands alone.
    const QString last = assumed.takeLast();
    return QStringLiteral("Blank parts count at typical weights: ")
           + (assumed.isEmpty() ? last : assumed.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last)
           + QLatin1Char('.');
}

bool ArrowBuildScreen::usable() const
{
    // Two different tests: the first looks at the build as a whole, the second at each field. A
    // collar of 60 gr, above its limit of 50, therefore blocks the result although the collar is
    // optional.
    return arrow_builder::complete(build())
           && std::all_of(_fields.begin(), _fields.end(), [](const NumberField *f) { return f->acceptable(); });
}

void ArrowBuildScreen::applyArrow(const ArrowProfile &arrow)
{
    // Kept as an id, not as a copy, so that reference, actions and save each look up the arrow as
    // it is stored at that moment.
    _startArrowId = arrow.id;
    applyParts(arrow.parts());
}

// Does not refresh the page itself; the constructor and chooseStartArrow call rebuild once
// afterwards.
void ArrowBuildScreen::applyParts(const ArrowParts &p)
{
    // Each input shows its part so that it reads back as given: what the user does not
    // change keeps its value, a blank part stays blank, and a weighed arrow keeps its
    // weight until its parts change.
    _handed = p;
    field(length)->setText(ArrowParts::measureText(p.lengthIn));
    field(gpi)->setText(ArrowParts::gpiText(p.gpi));
    field(point)->setText(ArrowParts::measureText(p.pointGrains));
    field(insert)->setText(ArrowWeightParts::text(p.weights.insertGrains));
    field(collar)->setText(ArrowWeightParts::text(p.weights.collarGrains));
    field(nock)->setText(ArrowWeightParts::text(p.weights.nockGrains));
    field(vane)->setText(ArrowWeightParts::text(p.weights.vaneGrains));
    field(wrap)->setText(ArrowWeightParts::text(p.weights.wrapGrains));
    // The count has no field to write to; the segments follow in the next rebuild.
    _vaneCount = p.weights.vaneCount;
    field(balance)->setText(ArrowParts::measureText(p.balancePointIn));
}

void ArrowBuildScreen::chooseStartArrow(std::optional<qint64> arrowId)
{
    // The list is held in a local so that the iterator found in it stays valid while the arrow is
    // applied.
    const QList<ArrowProfile> arrows = _services.get<ProfileRepository>().arrows();
    // Two empty optionals compare equal, so without the test of arrowId "Manual entry" would match
    // an arrow that has no id.
    const auto found = std::find_if(arrows.begin(), arrows.end(), [&](const ArrowProfile &a) { return arrowId && a.id == arrowId; });
    if (found == arrows.end()) {
        // "Manual entry" keeps the inputs, as a build of parts: no arrow was weighed.
        _startArrowId.reset();
        _handed.reset();
    } else {
        applyArrow(*found);
    }
    rebuild();
}

void ArrowBuildScreen::chooseBow(std::optional<qint64> bowId)
{
    _bowId = bowId;
    rebuild();
}

void ArrowBuildScreen::setVaneCount(int count)
{
    // A click on the segment already chosen unchecks that button; rebuild checks it again from
    // this value.
    _vaneCount = count;
    rebuild();
}

// Gathers what the speed estimates start from: the chosen bow's recorded speed and a saved arrow
// with its weight. Whatever cannot be found is left at its default.
BuildReference ArrowBuildScreen::reference() const
{
    const auto &profiles = _services.get<ProfileRepository>();
    BuildReference ref;
    if (const auto bow = _bowId ? profiles.bowById(_bowId) : std::nullopt)
        ref.bowSpeedFps = bow->arrowSpeedFps;
    std::optional<ArrowProfile> arrow;
    const QList<ArrowProfile> arrows = profiles.arrows();
    for (const ArrowProfile &a : arrows)
        if (_startArrowId && a.id == _startArrowId)
            arrow = a;
    // The start arrow comes first and the archer's active arrow second. An id that is no longer in
    // the list also ends up here.
    if (!arrow) {
        const auto active = _services.get<ArcherRepository>().active();
        arrow = profiles.arrowById(active ? active->activeArrowId : std::nullopt);
    }
    if (arrow) {
        // Read from the saved profile, not from the inputs, so the reference stays fixed while the
        // user changes parts.
        ref.arrowGrains = arrow->totalWeightGrains;
        ref.arrowName = arrow->displayName();
    }
    return ref;
}

// The order matters in the second half: the balance limit has to be set before usable() is asked,
// since it decides whether that field is acceptable, and the room is reserved before the card is
// swapped.
void ArrowBuildScreen::rebuild()
{
    const auto &profiles = _services.get<ProfileRepository>();
    const ArrowBuild b = build();
    const BuildReference ref = reference();

    const QList<QAbstractButton *> segments = _vaneSegments->findChildren<QAbstractButton *>();
    for (QAbstractButton *s : segments)
        s->setChecked(s->text() == QString::number(vaneCount()));

    // The pickers are made anew each time, so their choices follow arrows and bows that were
    // added, renamed or removed.
    tool_parts::clear(_pickers);
    if (_startFrom) {
        tool_parts::IdPickerOptions o;
        o.label = QStringLiteral("Start from");
        o.placeholder = o.noneLabel = QStringLiteral("Manual entry");
        // An arrow without an id could not be looked up again after a pick, so it is not offered.
        for (const ArrowProfile &a : profiles.arrows())
            if (a.id)
                o.choices.append({*a.id, a.displayName()});
        o.value = _startArrowId;
        o.onChanged = [this](std::optional<qint64> id) { chooseStartArrow(id); };
        auto *picker = tool_parts::idPicker(o);
        picker->setObjectName(QStringLiteral("startFrom"));
        _pickers->addWidget(picker);
    }
    const QList<BowProfile> bows = profiles.bows();
    if (!bows.isEmpty()) {
        tool_parts::IdPickerOptions o;
        o.label = QStringLiteral("Bow");
        o.placeholder = o.noneLabel = QStringLiteral("None");
        for (const BowProfile &bow : bows)
            if (bow.id)
                o.choices.append({*bow.id, bow.displayName()});
        o.value = _bowId;
        o.onChanged = [this](std::optional<qint64> id) { chooseBow(id); };
        auto *picker = tool_parts::idPicker(o);
        picker->setObjectName(QStringLiteral("bow"));
        _pickers->addWidget(picker);
    }

    const QString assumed = assumedText();
    _assumed->setText(assumed);
    _assumed->setVisible(!assumed.isEmpty());

    tool_parts::clear(_after);
    // These keep as text what the card and the table show. They are emptied even when no result
    // follows, or they would still describe the previous build.
    _resultLines.clear();
    _table.clear();
    const auto bow = _bowId ? profiles.bowById(_bowId) : std::nullopt;
    // The spelled-out type gives both arms of the conditional a common type.
    const std::optional<double> drawWeight = bow ? std::optional<double>(bow->drawWeightLbs) : std::nullopt;
    // The card at its tallest, with the weighed line of the arrow as it was handed over.
    ArrowBuild tallest = b;
    // parts() drops the weighed weight once a part differs from _handed. It is put back for
    // measuring only, so the reserved height does not shrink at the first edit.
    if (_handed && _handed->weighedGrains)
        tallest.weighedGrains = _handed->weighedGrains;
    _result->reserveFor(arrow_builder::tallestResultLines(tallest, drawWeight, ref));
    // The balance point lies within the arrow: past its length the field says so.
    const double balanceMax = fields[balance].max;
    // A length of 28.5 in lowers the limit to 28.5; with a length of 0, or one beyond 40, the
    // table's 40 stays.
    field(balance)->setMax(b.lengthIn > 0 ? std::min(balanceMax, b.lengthIn) : balanceMax);
    // A typed part out of its range says why there is no result, also before it was edited.
    for (NumberField *f : _fields)
        if (!f->acceptable() && !f->text().trimmed().isEmpty())
            f->validate();
    // Asked once here, so the card and the point table are always shown or left out together.
    const bool complete = usable();
    if (complete) {
        _resultLines = arrow_builder::resultLines(b, drawWeight, ref);
        QFrame *card = arrowResultCard(_resultLines);
        card->setObjectName(QStringLiteral("result"));
        _result->setContent(card);
    } else {
        // With all needed parts present, the obstacle must be a field outside its limits, so the
        // note asks for a correction; otherwise it asks for the missing parts.
        auto *note = new SectionNote(arrow_builder::complete(b) ? arrow_builder::fixFieldsNote : arrow_builder::fillInNote);
        note->setObjectName(QStringLiteral("fillIn"));
        _result->setContent(note);
    }
    if (complete)
        _after->addWidget(pointSection(b, ref));
    // Added in either case: without a usable build the buttons still show, but those that use the
    // numbers are disabled.
    _after->addWidget(actions());
    // The fields stay where they are while the card and the parts around them change.
    layOutPageNow(_scroll);
}

// Makes a table with one row per point weight, all other parts unchanged, and records the same
// cells in _table.
QWidget *ArrowBuildScreen::pointSection(const ArrowBuild &b, const BuildReference &ref)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    const QStringList heads{QStringLiteral("Point"), QStringLiteral("Weight"), QStringLiteral("FOC"),
                            QStringLiteral("Speed"), QStringLiteral("Energy"), QStringLiteral("Mom.")};
    // One share of the width per heading; the loop below runs over the headings, so a new one
    // needs an entry here too.
    const int stretch[] = {11, 12, 10, 10, 10, 11};
    for (int c = 0; c < heads.size(); ++c) {
        QLabel *head = tool_parts::text(heads[c], true, true);
        grid->addWidget(head, 0, c);
        grid->setColumnStretch(c, stretch[c]);
    }
    // Row 0 holds the headings.
    int r = 1;
    for (double p : arrow_builder::pointWeights(b.pointGrains)) {
        // Each row is a full build of its own, so weight, FOC and the estimates in it all belong
        // to the same point.
        const ArrowBuild row = b.withPoint(p);
        // FOC is worked out from the parts here, because a balance point measured on the finished
        // arrow holds for one point weight only.
        const QStringList cells{calc::fixed(p, 0) + QStringLiteral(" gr"), calc::whole(row.totalGrains()) + QStringLiteral(" gr"),
                                calc::fixed(row.focFromParts(), 1) + QLatin1Char('%'), arrow_builder::speedText(row, ref),
                                arrow_builder::energyText(row, ref), arrow_builder::momentumText(row, ref)};
        // An exact comparison: the row stands out only if pointWeights hands back the build's own
        // weight unrounded.
        const bool bold = p == b.pointGrains;
        _table.append({cells, bold});
        for (int c = 0; c < cells.size(); ++c) {
            QLabel *cell = tool_parts::text(cells[c]);
            cell->setWordWrap(false);
            if (bold)
                tool_parts::styleText(cell, QFont::Bold);
            grid->addWidget(cell, r, c);
        }
        ++r;
    }
    column->addLayout(grid);
    // Without a reference there are no estimates to explain, so the note is left out.
    if (ref.available())
        column->addWidget(tool_parts::text(QStringLiteral("Speed, energy (ft-lb) and momentum (lb-s) are estimates from "
                                                          "your bow's recorded speed; a chronograph reading of the real "
                                                          "arrow is better."),
                                           true, true));
    auto *section = new CollapsibleSection(QStringLiteral("What a different point does"),
                                           QStringLiteral("Weight, FOC and speed for other point weights"), {body}, true);
    section->setObjectName(QStringLiteral("pointTable"));
    return section;
}

// Makes one of three rows: a button that hands the build back, a note on how to keep it, or the
// buttons for the saved arrow.
QWidget *ArrowBuildScreen::actions()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 0);
    const bool complete = usable();
    // The earlier buttons went with the cleared container, so the pointers are reset first; at
    // most one of them is set again below.
    _use = nullptr;
    _update = nullptr;
    // This mode ends with its own return, so a page that hands a build back never offers to update
    // a saved arrow.
    if (_returnBuild) {
        _use = new QPushButton(stockIcon(QStringLiteral("check")), QStringLiteral("Use these numbers"), box);
        _use->setObjectName(QStringLiteral("useNumbers"));
        _use->setDefault(true);
        _use->setEnabled(complete);
        connect(_use, &QPushButton::clicked, this, &ArrowBuildScreen::useNumbers);
        row->addWidget(_use);
        row->addStretch(1);
        return box;
    }
    const auto arrow = _services.get<ProfileRepository>().arrowById(_startArrowId);
    // An arrow removed from the store after it was picked also ends here, as its id no longer
    // leads to a profile.
    if (!_startArrowId || !arrow) {
        row->addWidget(new SectionNote(QStringLiteral("To keep this build, add the arrow under Profile > Gear, then pick "
                                                      "it above and update it from here.")),
                       1);
        return box;
    }
    _update = new QPushButton(stockIcon(QStringLiteral("save")), QStringLiteral("Update ") + arrow->name, box);
    _update->setObjectName(QStringLiteral("update"));
    _update->setDefault(true);
    // Follows the state at the last rebuild; save checks again when it is clicked.
    _update->setEnabled(complete);
    connect(_update, &QPushButton::clicked, this, &ArrowBuildScreen::save);
    auto *open = new QPushButton(stockIcon(QStringLiteral("edit")), QStringLiteral("Open in Gear"), box);
    open->setObjectName(QStringLiteral("openInGear"));
    open->setProperty("variant", QStringLiteral("outlined"));
    ServiceRegistry *services = &_services;
    // The arrow is captured as a copy, so the form opens on the profile as it was at the last
    // rebuild; a repository change makes a new button with a new copy.
    connect(open, &QPushButton::clicked, this, [this, services, arrow] { showArrowForm(this, *services, arrow); });
    row->addWidget(_update);
    row->addWidget(open);
    row->addStretch(1);
    return box;
}

void ArrowBuildScreen::save()
{
    auto &profiles = _services.get<ProfileRepository>();
    // Looked up again at the click, so the parts are applied to the profile as it is stored now,
    // not to an older copy.
    const auto arrow = profiles.arrowById(_startArrowId);
    if (!arrow || !usable())
        return;
    // Notices if the page is destroyed during the save; the message is shown only while the page
    // still exists.
    QPointer<ArrowBuildScreen> self(this);
    try {
        const ArrowProfile saved = profiles.saveArrow(arrow_builder::applied(*arrow, parts()));
        if (self)
            showMessageBar(self, QStringLiteral("Updated ") + saved.name + QLatin1Char('.'));
    } catch (const std::exception &) {
        // The store reports its own failures; no message here.
    }
}

void ArrowBuildScreen::useNumbers()
{
    // Read before the callback runs, so the numbers passed on are those on the page at the click.
    const ArrowParts given = parts();
    if (!_returnBuild || !usable())
        return;
    // The callback comes before the pop, so the receiver has the numbers when it is back on top.
    if (_onUse)
        _onUse(given);
    // Pops only while this page is on top and has one below it; a page that the callback opened
    // over it is left alone.
    if (NavigationStack *stack = NavigationStack::of(this); stack && stack->canPop() && stack->top() == this)
        stack->pop();
}
