/*
 * Builds the form for a new or stored arrow and turns what its fields hold back into an
 * ArrowProfile. Measures live in _fields under their visible labels, while brand, shaft, spine,
 * vane settings and picked components are kept as members beside them. The finished weight has two
 * modes: typed by the user, or worked out from the parts, in which case followParts keeps the hint
 * or the written estimate current. Saving validates the fields, collects them with formArrow and
 * passes the result to store, which writes a new arrow whole and merges edits into a stored one.
 * The constructor fills the fields before it connects their signals and takes its snapshot last,
 * and edits are measured against that snapshot.
 */
#include "features/profiles/ui/forms/arrow_form.h"

#include "data/catalog/catalog_data.h"
#include "features/profiles/ui/forms/purchase_section.h"
#include "features/profiles/ui/pickers/catalog_pickers.h"
#include "features/profiles/ui/forms/arrow_builder_link.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/profiles/profile_rules.h"
#include "features/profiles/ui/forms/equipment_fields.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/error_log.h"
#include "support/form_rules.h"
#include "support/number_rules.h"
#include "support/service_registry.h"
#include "widgets/form_actions.h"
#include "widgets/form_controls.h"
#include "widgets/message_bar.h"
#include "widgets/option_picker.h"
#include "widgets/required_text_field.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace profiles;

namespace profiles {

// The empty key is the "Not set" choice. A helical key carries its degrees after the seven letters
// of "helical", which is why the functions below read them with mid(7). Plain "helical" is not in
// this list, though a stored arrow may have it.
QStringList vaneStyleKeys()
{
    return {QString(), QStringLiteral("straight"), QStringLiteral("offset"), QStringLiteral("helical1"),
            QStringLiteral("helical2"), QStringLiteral("helical3")};
}

// The exact match on "helical" has to come before the prefix match, or a helical style without
// degrees would read "Helical °". With degrees, "helical2" becomes "Helical 2°"; an empty or
// unknown key reads as "Not set".
QString vaneStyleLabel(const QString &key)
{
    if (key == QLatin1String("straight"))
        return QStringLiteral("Straight");
    if (key == QLatin1String("offset"))
        return QStringLiteral("Offset");
    if (key == QLatin1String("helical"))
        return QStringLiteral("Helical");
    if (key.startsWith(QLatin1String("helical")))
        return QStringLiteral("Helical ") + key.mid(7) + QStringLiteral("°");
    return QStringLiteral("Not set");
}

// Splits one picker key into the two entries an arrow stores: "helical2" becomes vaneStyle
// "helical" and helicalDegrees "2". The map is taken by value, so the caller's copy is unchanged,
// and its other entries, the picked component ids, pass through. An empty or unknown key leaves
// neither entry.
QMap<QString, QString> withVaneStyle(QMap<QString, QString> components, const QString &key)
{
    // Both entries go first, so that a change from helical to straight leaves no degrees behind.
    components.remove(QStringLiteral("vaneStyle"));
    components.remove(QStringLiteral("helicalDegrees"));
    if (key == QLatin1String("straight") || key == QLatin1String("offset") || key == QLatin1String("helical")) {
        components.insert(QStringLiteral("vaneStyle"), key);
    } else if (key.startsWith(QLatin1String("helical"))) {
        const int degrees = key.mid(7).toInt();
        components.insert(QStringLiteral("vaneStyle"), QStringLiteral("helical"));
        // A suffix that is not a number converts to 0, so it falls outside 1 to 3 and the style is
        // stored as plain helical without degrees.
        if (degrees >= 1 && degrees <= 3)
            components.insert(QStringLiteral("helicalDegrees"), QString::number(degrees));
    }
    return components;
}

// Joins the two stored entries back into a picker key, the reverse of withVaneStyle: "helical"
// with degrees "3" gives "helical3". Degrees are ignored for other styles, and a map without a
// style gives the empty key.
QString vaneStyleKeyOf(const QMap<QString, QString> &components)
{
    const QString style = components.value(QStringLiteral("vaneStyle"));
    const QString degrees = components.value(QStringLiteral("helicalDegrees"));
    if (style == QLatin1String("helical") && !degrees.isEmpty())
        return QStringLiteral("helical") + degrees;
    return style;
}

} // namespace profiles

namespace {

// The labels are also the names under which field() and _fields find these inputs, so a label
// changed here must change in estimateInputs and in each lookup by that text.
const std::vector<MeasureSpec> &shaftMeasures()
{
    static const std::vector<MeasureSpec> specs = {
        {"Diameter", "in", 0.05, 0.6, 3, true}, {"Length", "in", 10, 40, 2}, {"GPI", "gr/in", 1, 40, 1}};
    return specs;
}

// A point of 0 is no point and the field refuses it. The other parts take 0 for an
// arrow without that part, as the arrow builder and the spine selector do, and blank
// for one that counts at its typical weight (ArrowWeightParts).
const std::vector<MeasureSpec> &componentMeasures()
{
    // These labels must match the field names in componentSlots(), which the constructor uses to
    // pair each weight with its pick button.
    static const std::vector<MeasureSpec> specs = {{"Point", "gr", {}, {}, 1}, {"Insert", "gr", 0, {}, 1},
                                                   {"Collar", "gr", 0, {}, 1}, {"Nock", "gr", 0, {}, 1},
                                                   {"Vane (each)", "gr", 0, {}, 1}, {"Wrap", "gr", 0, {}, 1}};
    return specs;
}

// The length shows at least this many decimals, and more where it has them.
constexpr int lengthDecimals = 2;

// The point an estimate counts while the point field is blank.
constexpr double assumedPointGrains = ArrowParts::typicalPointGrains;

// The part fields an estimate reads: a change in any of them changes the estimate.
const char *const estimateInputs[] = {"GPI", "Length", "Point", "Insert", "Collar", "Nock", "Vane (each)", "Wrap"};

// An estimate as the weight field shows and stores it: whole grains.
QString weightText(double estimate)
{
    // Rounding happens in this one place because estimates are compared as text: followParts and
    // applyParts recognise an estimate by its exact characters, so 383.6 has to be "384" wherever
    // it appears.
    return fmt(estimate, 0);
}

} // namespace

// An arrow passed in without an id fills the form like a stored one, but it gets no delete action
// and no snapshot, so saving it goes through saveArrow as for a new arrow.
ArrowForm::ArrowForm(ServiceRegistry &services, std::optional<ArrowProfile> arrow, QWidget *parent)
    : QWidget(parent), _services(services), _arrow(std::move(arrow))
{
    const CatalogData &catalog = CatalogData::instance();
    if (_arrow) {
        _brand = _arrow->brand.isEmpty() ? std::nullopt : std::optional<QString>(_arrow->brand);
        _shaft = catalog.arrowCatalogById(_arrow->catalogId);
        _spine = _arrow->spine;
        // An arrow without a stored vane count opens with 3, the same count a new arrow's form
        // selects through _vaneCount.
        _vaneCount = _arrow->vaneCount.value_or(3);
        _components = _arrow->components;
        _vaneStyleKey = vaneStyleKeyOf(_components);
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);
    column->addWidget(titleLabel(_arrow ? QStringLiteral("Edit arrow") : QStringLiteral("New arrow")));
    _problem = new FormProblem;
    column->addWidget(_problem);
    _name = new RequiredTextField(requiredName(QStringLiteral("Name")));
    _name->setText(_arrow ? _arrow->name : QString());
    column->addWidget(_name);

    column->addWidget(new SectionHeader(QStringLiteral("Shaft")));
    auto *pickers = new QHBoxLayout;
    OptionPickerField<QString>::Items brands;
    // The empty string stands for "no catalog brand" in the picker, since its options are plain
    // strings; onChanged turns it back into an absent brand.
    brands.options.push_back(QString());
    for (const QString &brand : catalog.arrowBrands())
        brands.options.push_back(brand);
    brands.labelOf = [](const QString &brand) { return brand.isEmpty() ? QStringLiteral("Other / manual") : brand; };
    brands.value = _brand.value_or(QString());
    brands.onChanged = [this](const std::optional<QString> &brand) {
        setBrand(brand && !brand->isEmpty() ? brand : std::nullopt);
    };
    _brandField = new OptionPickerField<QString>(pickerOptions(QStringLiteral("Brand")), std::move(brands));
    pickers->addWidget(_brandField);

    OptionPickerField<QString>::Items shafts;
    // An id the catalog does not know is shown as it is, so the arrow's shaft is still named. An
    // asterisk marks catalog entries that are not flagged as verified.
    shafts.labelOf = [](const QString &id) {
        if (id.isEmpty())
            return QStringLiteral("—");
        const std::optional<CatalogArrow> entry = CatalogData::instance().arrowCatalogById(id);
        return entry ? entry->model + (entry->verified ? QString() : QStringLiteral(" *")) : id;
    };
    shafts.value = _shaft ? _shaft->id() : QString();
    // A newly picked shaft is applied without a spine, which makes _applyShaft choose the first
    // one that shaft lists.
    shafts.onChanged = [this](const std::optional<QString> &id) {
        _applyShaft(CatalogData::instance().arrowCatalogById(id && !id->isEmpty() ? id : std::nullopt), std::nullopt);
    };
    _shaftField = new OptionPickerField<QString>(pickerOptions(QStringLiteral("Shaft")), std::move(shafts));
    pickers->addWidget(_shaftField);

    OptionPickerField<int>::Items spines;
    // The label reads _shaft when it is asked for, not when the picker is built, so _shaft must be
    // set before the spine options or value are. A spine of 340 at 9.5 gr/in reads "340  (9.5
    // gpi)"; without a catalog GPI it is just the number.
    spines.labelOf = [this](int spine) {
        QString text = QString::number(spine);
        if (_shaft && _shaft->gpiBySpine.count(spine))
            text += QStringLiteral("  (") + fmt(_shaft->gpiBySpine.at(spine), 1) + QStringLiteral(" gpi)");
        return text;
    };
    spines.onChanged = [this](const std::optional<int> &spine) { _applyShaft(_shaft, spine); };
    _spineField = new OptionPickerField<int>(pickerOptions(QStringLiteral("Spine")), std::move(spines));
    pickers->addWidget(_spineField);
    column->addLayout(pickers);

    auto *shaftGrid = new QGridLayout;
    addMeasureFields(shaftGrid, shaftMeasures(), _fields);
    column->addLayout(shaftGrid);

    column->addWidget(new SectionHeader(QStringLiteral("Components")));
    {
        // This layout serves only to let addMeasureFields create the fields and register them in
        // _fields. A Qt layout does not own its widgets, so they outlive it and are placed in
        // componentGrid beside their buttons. A component measure without a slot would therefore
        // get no place in the form.
        QGridLayout made;
        addMeasureFields(&made, componentMeasures(), _fields, 1);
        auto *componentGrid = new QGridLayout;
        componentGrid->setColumnStretch(0, 1);
        int row = 0;
        for (const ComponentSlot &slot : componentSlots()) {
            auto *pick = new QPushButton;
            pick->setProperty("variant", QStringLiteral("outlined"));
            pick->setToolTip(slot.label);
            pick->setAccessibleName(slot.label);
            const QString key = slot.key;
            connect(pick, &QPushButton::clicked, this, [this, key] { _pickComponent(key); });
            _pickButtons.insert(slot.key, pick);
            // at() throws when the slot names a field that componentMeasures() did not create, so
            // a mismatch between the two tables shows as soon as the form is built.
            NumberField *weight = _fields.at(slot.field);
            weight->setFixedWidth(108);
            componentGrid->addWidget(pick, row, 0, Qt::AlignBottom);
            componentGrid->addWidget(weight, row, 1);
            ++row;
        }
        column->addLayout(componentGrid);
    }
    auto *vanes = new QHBoxLayout;
    // Segment indexes run from 0 while vane counts start at 2, hence the offset of 2 in both
    // directions: 3 vanes is index 1. applyParts relies on the same offset for the button ids.
    vanes->addWidget(segmentRow({QStringLiteral("2 vanes"), QStringLiteral("3 vanes"), QStringLiteral("4 vanes")},
                                _vaneCount - 2, [this](int index) {
                                    _vaneCount = index + 2;
                                    // The vane count is part of the estimate but not a text field,
                                    // so the textChanged connections below do not cover it.
                                    followParts();
                                    clearProblem();
                                }, &_vaneGroup));
    OptionPickerField<QString>::Items styles;
    for (const QString &key : vaneStyleKeys())
        styles.options.push_back(key);
    // A stored style that the list does not offer, such as helical without degrees, is added as an
    // option of its own, so that it can be shown and is not lost when the user changes something
    // else.
    if (!_vaneStyleKey.isEmpty() && !vaneStyleKeys().contains(_vaneStyleKey))
        styles.options.push_back(_vaneStyleKey);
    styles.labelOf = [](const QString &key) { return vaneStyleLabel(key); };
    styles.value = _vaneStyleKey;
    styles.onChanged = [this](const std::optional<QString> &key) {
        _vaneStyleKey = key.value_or(QString());
        clearProblem();
    };
    OptionPickerFieldBase::Options styleOptions;
    styleOptions.label = QStringLiteral("Vane style");
    styleOptions.helper = QStringLiteral("Helical and offset vanes spin the arrow");
    vanes->addWidget(new OptionPickerField<QString>(styleOptions, std::move(styles)), 1);
    column->addLayout(vanes);

    auto *weightGrid = new QGridLayout;
    // The range of 50 to 1500 gr also applies to a weight worked out from the parts: _save passes
    // the estimate through this field's check without writing it in.
    addMeasureFields(weightGrid, {{"Finished arrow weight", "gr", 50, 1500, 0, true, "Or leave blank to estimate it"}},
                     _fields);
    column->addLayout(weightGrid);
    auto *tools = new QHBoxLayout;
    auto *estimate = tonalButton(QStringLiteral("Estimate from the parts"));
    connect(estimate, &QPushButton::clicked, this, &ArrowForm::_estimate);
    tools->addWidget(estimate);
    _builderButton = textButton(QStringLiteral("Open in arrow builder"));
    connect(_builderButton, &QPushButton::clicked, this, &ArrowForm::_openBuilder);
    tools->addWidget(_builderButton);
    tools->addStretch();
    column->addLayout(tools);
    column->addWidget(mutedLabel(QStringLiteral(
        "Estimate equals GPI times length plus each part. Blank parts use typical values: 20 gr insert, 8 gr nock, 6 gr "
        "vanes. Leave total blank to calculate on save.")));

    if (_arrow) {
        const ArrowProfile &a = *_arrow;
        field(QStringLiteral("Diameter"))->setText(initialMeasure(a.diameterIn, 3));
        // Every part shows as stored, so that the form saves it again as it opened.
        field(QStringLiteral("Length"))->setText(ArrowParts::measureText(a.lengthIn, lengthDecimals));
        field(QStringLiteral("GPI"))->setText(ArrowParts::gpiText(a.gpi));
        field(QStringLiteral("Point"))->setText(ArrowWeightParts::text(a.pointGrains));
        setWeightParts(a.weightParts());
        // A worked-out weight opens as the estimate (the blank field's hint), so that it
        // goes on following its parts; a typed one opens as typed.
        if (!a.weightIsWorkedOut())
            field(QStringLiteral("Finished arrow weight"))->setText(initialMeasure(a.totalWeightGrains, 0));
    }
    // Connected after the stored values are in, so opening an arrow does not run followParts once
    // per field; the single call below sets the first hint. textChanged also fires for setText, so
    // shaft picks, component picks and numbers from the builder refresh the estimate just as
    // typing does.
    for (const char *label : estimateInputs)
        connect(field(QString::fromUtf8(label))->lineEdit(), &QLineEdit::textChanged, this, &ArrowForm::followParts);
    followParts();
    {
        // Gathers the retailers found on the stored bows, arrows and gear for the purchase
        // section. They are passed on as stored, blanks and repeats included.
        QStringList retailers;
        for (const BowProfile &bow : services.get<ProfileRepository>().bows())
            retailers << bow.retailer;
        for (const ArrowProfile &each : services.get<ProfileRepository>().arrows())
            retailers << each.retailer;
        for (const GearItem &item : services.get<ArcherRepository>().gear())
            retailers << item.retailer;
        PurchaseSection::Values purchase;
        if (_arrow)
            purchase = {_arrow->costUsd, _arrow->purchasedAt, _arrow->retailer};
        _purchase = new PurchaseSection(purchase, retailers, QStringLiteral("A pro shop, Lancaster, Amazon…"));
        column->addWidget(_purchase);
    }
    refreshComponentButtons();
    // Fills the shaft list for the arrow's brand, but also clears _shaft and _spine, so the block
    // below reads both from the arrow again. _applyShaft would not do there: it writes the
    // catalog's diameter and GPI over the ones stored with this arrow.
    setBrand(_brand);
    if (_arrow) {
        _shaft = catalog.arrowCatalogById(_arrow->catalogId);
        _spine = _arrow->spine;
        _shaftField->setValue(_shaft ? _shaft->id() : QString());
        _spineField->setValue(_spine);
    }
    _spineField->setVisible(_shaft.has_value());

    for (const auto &[label, numberField] : _fields)
        connect(numberField, &NumberField::edited, this, &ArrowForm::clearProblem);
    connect(_name, &RequiredTextField::edited, this, &ArrowForm::clearProblem);

    FormActionsOptions actions;
    actions.onSave = [this] { _save(); };
    // remove() dereferences the id without checking it, so the delete action exists only for an
    // arrow that has one.
    if (_arrow && _arrow->id) {
        actions.onDelete = [this] { remove(); };
        actions.deleteTitle = QStringLiteral("Delete this arrow?");
        actions.deleteMessage =
            _arrow->displayName() + QStringLiteral(" will be removed. Sight tapes made with it keep their marks.");
    }
    column->addWidget(new FormActions(actions));
    if (_arrow && _arrow->id) {
        // Taken last, when the fields hold their opening text. Because the snapshot is read
        // through the same fields as the later save, a value the form rounds for display is
        // rounded in both and does not count as an edit.
        _opened = formArrow();
        _openedWeight = typedWeight();
    }
}

void ArrowForm::clearProblem()
{
    if (_problem->message())
        _problem->setMessage(std::nullopt);
}

// Changing the brand drops the chosen shaft and spine, because they belong to the old brand's
// catalog. The measures stay as they are. The shaft list starts with an empty id for "no shaft",
// and without a brand that is its sole entry.
void ArrowForm::setBrand(const std::optional<QString> &brand)
{
    _brand = brand;
    _shaft.reset();
    _spine.reset();
    std::vector<QString> ids{QString()};
    if (_brand)
        for (const CatalogArrow &entry : CatalogData::instance().arrowCatalog())
            if (entry.brand == *_brand)
                ids.push_back(entry.id());
    _shaftField->setOptions(ids);
    _shaftField->setValue(QString());
    _spineField->setVisible(false);
    clearProblem();
}

// Serves both the shaft and the spine picker. Without a given spine it takes the first one listed,
// or none if the shaft lists none. With no shaft it clears the pickers' values and returns early,
// leaving brand, name and measures as the user has them.
void ArrowForm::_applyShaft(const std::optional<CatalogArrow> &shaft, std::optional<int> spine)
{
    // Set before the spine picker is updated, since that picker's labels look up the GPI in
    // _shaft.
    _shaft = shaft;
    const QList<int> spines = shaft ? shaft->spines() : QList<int>();
    _spine = spine ? spine : (spines.isEmpty() ? std::nullopt : std::optional<int>(spines.first()));
    _spineField->setOptions(std::vector<int>(spines.begin(), spines.end()));
    _spineField->setValue(_spine);
    _spineField->setVisible(shaft.has_value());
    _shaftField->setValue(shaft ? shaft->id() : QString());
    clearProblem();
    if (!shaft)
        return;
    _brand = shaft->brand;
    _brandField->setValue(shaft->brand);
    // A catalog diameter of 0 counts as unknown, so the field is emptied instead of showing 0.
    field(QStringLiteral("Diameter"))->setText(shaft->diameterIn > 0 ? fmt(shaft->diameterIn, 3) : QString());
    // The name is only suggested: one the user has entered stays, and the spine is added after the
    // model when there is one.
    if (_name->text().trimmed().isEmpty())
        _name->setText(shaft->model + (_spine ? QStringLiteral(" ") + QString::number(*_spine) : QString()));
    // Writing the GPI triggers followParts, so the estimate moves with the spine. A spine without
    // a catalog GPI leaves the field's present number in place.
    if (_spine && shaft->gpiBySpine.count(*_spine))
        field(QStringLiteral("GPI"))->setText(fmt(shaft->gpiBySpine.at(*_spine), 1));
}

// Needs a positive GPI and length and gives nothing otherwise, while blank parts are allowed. By
// the rule in the form's note, 8.5 gr/in over 28 in gives 238 gr, and a blank insert, nock and
// three vanes add 20, 8 and 18, so 284 gr before point, collar and wrap.
std::optional<double> ArrowForm::_estimatedWeight() const
{
    const double gpi = parseNum(field(QStringLiteral("GPI"))->text(), 0);
    const double length = parseNum(field(QStringLiteral("Length"))->text(), 0);
    if (gpi <= 0 || length <= 0)
        return std::nullopt;
    const double point = parseNum(field(QStringLiteral("Point"))->text(), assumedPointGrains);
    return ArrowProfile::estimateWeight(gpi, length, point, formParts());
}

// Read by the estimate, by formArrow and by currentParts, so all three see the same parts.
// parseDecimal keeps a blank field apart from 0, which matters because blank means a typical
// weight and 0 means the part is absent. The point is not included; callers read it themselves.
ArrowWeightParts ArrowForm::formParts() const
{
    const auto part = [this](const char *label) { return parseDecimal(field(QString::fromUtf8(label))->text()); };
    ArrowWeightParts parts;
    parts.insertGrains = part("Insert");
    parts.collarGrains = part("Collar");
    parts.nockGrains = part("Nock");
    parts.vaneGrains = part("Vane (each)");
    parts.vaneCount = _vaneCount;
    parts.wrapGrains = part("Wrap");
    return parts;
}

void ArrowForm::_estimate()
{
    const std::optional<double> estimate = _estimatedWeight();
    if (!estimate) {
        showMessageBar(this,
                       QStringLiteral("To estimate the weight, fill in GPI (grains per inch, from the shaft's spec) and "
                                      "the shaft length first."),
                       4000);
        return;
    }
    // The estimate has already counted the assumed point, so the field is filled to show it. From
    // here on it is an entered point and is saved as one, not as blank.
    if (field(QStringLiteral("Point"))->text().trimmed().isEmpty())
        field(QStringLiteral("Point"))->setText(fmt(assumedPointGrains, 0));
    // Remembering the exact text is what later tells this estimate from a weight the user typed:
    // followParts rewrites the field, and currentParts leaves out the weighed value, only while
    // the two match.
    _estimateShown = weightText(*estimate);
    field(QStringLiteral("Finished arrow weight"))->setText(_estimateShown);
}

// Runs when a part changes. If the button wrote 384 and the GPI goes from 8.5 to 9 on a 28 in
// shaft, the field moves to 398; had the user typed 390 over it, only the hint would move. If GPI
// or length becomes unusable, a followed estimate is emptied and the weight is back to being
// worked out on save.
void ArrowForm::followParts()
{
    const std::optional<double> estimate = _estimatedWeight();
    const QString text = estimate ? weightText(*estimate) : QString();
    NumberField *total = field(QStringLiteral("Finished arrow weight"));
    // A blank weight is worked out on save: its hint shows what that will be.
    total->setHint(text);
    // The estimate written by "Estimate from the parts" follows the parts until the
    // user types a weight of their own.
    if (!_estimateShown.isEmpty() && total->text() == _estimateShown) {
        // The remembered text and the field have to change together, or the next change of a part
        // would take the old estimate for a typed weight.
        _estimateShown = text;
        total->setText(text);
    }
}

// Blank, unreadable and 0 all mean "no weight given". An estimate written into the field by the
// button does count as given here, because this looks only at the field's number.
std::optional<double> ArrowForm::typedWeight() const
{
    const double typed = parseNum(field(QStringLiteral("Finished arrow weight"))->text(), 0);
    return typed > 0 ? std::optional<double>(typed) : std::nullopt;
}

// Starts from the arrow the form was opened with, so whatever the form does not show, the id
// included, is carried over. It changes nothing in the form and does not validate: the constructor
// uses it for the snapshot and _save for the result.
ArrowProfile ArrowForm::formArrow() const
{
    // A blank weight is worked out from the parts.
    const std::optional<double> typed = typedWeight();
    const std::optional<double> estimate = typed ? std::nullopt : _estimatedWeight();
    ArrowProfile arrow = _arrow.value_or(ArrowProfile{});
    const auto number = [this](const char *label) { return parseNum(field(QString::fromUtf8(label))->text(), 0); };
    const auto optional = [this](const char *label) { return parseDecimal(field(QString::fromUtf8(label))->text()); };
    arrow.name = _name->text().trimmed();
    // The estimate goes through its displayed text, so the stored number is the whole one the hint
    // showed. With neither a typed weight nor an estimate it is 0, which _save stops before
    // storing.
    arrow.totalWeightGrains = typed ? *typed : estimate ? parseNum(weightText(*estimate), 0) : 0;
    arrow.diameterIn = number("Diameter");
    arrow.lengthIn = number("Length");
    const PurchaseSection::Values purchase = _purchase->values();
    arrow.costUsd = purchase.costUsd;
    arrow.purchasedAt = purchase.purchasedAt;
    arrow.retailer = purchase.retailer;
    arrow.brand = _brand.value_or(QString());
    // The form has no input for the model, so without a catalog shaft the one the arrow came with
    // is kept.
    arrow.model = _shaft ? _shaft->model : (_arrow ? _arrow->model : QString());
    arrow.spine = _spine;
    arrow.catalogId = _shaft ? std::optional<QString>(_shaft->id()) : std::nullopt;
    arrow.gpi = optional("GPI");
    // A blank point stays blank: it counts at its typical weight wherever it is added up.
    arrow.pointGrains = optional("Point");
    const ArrowWeightParts parts = formParts();
    arrow.insertGrains = parts.insertGrains;
    arrow.collarGrains = parts.collarGrains;
    arrow.nockGrains = parts.nockGrains;
    arrow.vaneGrains = parts.vaneGrains;
    arrow.wrapGrains = parts.wrapGrains;
    arrow.vaneCount = parts.vaneCount;
    arrow.components = withVaneStyle(_components, _vaneStyleKey);
    return arrow;
}

// A new arrow is written whole. For a stored one, the difference between the opening snapshot and
// the present form is applied to the row as it is now, so changes made elsewhere meanwhile to
// fields left alone here survive.
void ArrowForm::store(const ArrowProfile &arrow)
{
    ProfileRepository &profiles = _services.get<ProfileRepository>();
    if (!_arrow || !_arrow->id || !_opened) {
        profiles.saveArrow(arrow);
        return;
    }
    // Only what the user changed here goes onto the arrow as stored now. The weight is
    // one field: typed over, it is the user's; left as it opened, it stays as stored,
    // typed or worked out, and a worked-out one follows the parts as they now are.
    const std::optional<double> typed = typedWeight();
    // Clearing a weight counts as an edit as much as typing one: opened with 400 and now blank, it
    // differs and the weight becomes worked out. Opened blank and still blank, it does not, and
    // the stored arrow decides.
    const bool weightEdited = typed != _openedWeight;
    profiles.changeArrow(*_arrow->id, RowEdit::between(*_opened, arrow),
                         [typed, weightEdited](ArrowProfile &merged, const ArrowProfile &stored) {
                             const bool workedOut = weightEdited ? !typed : stored.weightIsWorkedOut();
                             // Reading *typed is sound here: an edited weight that is not worked
                             // out is by definition one that was typed. If the weight is worked
                             // out but the merged parts give none, the total stays as the merge
                             // left it.
                             if (!workedOut)
                                 merged.totalWeightGrains = weightEdited ? *typed : stored.totalWeightGrains;
                             else if (const std::optional<double> weight = merged.workedOutWeight())
                                 merged.totalWeightGrains = *weight;
                         });
}

void ArrowForm::_save()
{
    NumberField *total = field(QStringLiteral("Finished arrow weight"));
    // A blank weight is worked out from the parts. The estimate is checked in the field's
    // place and never written into it: the field stays blank and shows the estimate as
    // its hint, so that the weight goes on following its parts.
    std::optional<double> estimate;
    // The message bar appears only when GPI or length is blank. If they are filled in but
    // unusable, the checks on the fields and the problem line below report it.
    if (parseNum(total->text(), 0) <= 0) {
        estimate = _estimatedWeight();
        if (!estimate
            && (field(QStringLiteral("GPI"))->text().trimmed().isEmpty()
                || field(QStringLiteral("Length"))->text().trimmed().isEmpty()))
            showMessageBar(this,
                           QStringLiteral("Enter the total arrow weight, or fill in GPI (grains per inch) and shaft "
                                          "length and it will be worked out for you."),
                           4000);
    }
    const QString totalText = estimate ? weightText(*estimate) : total->text();
    bool valid = _name->validate();
    // validate() stands before && so that it runs even after an earlier failure and the user sees
    // all the faulty fields at once. The total is skipped when an estimate takes its place, since
    // a blank required field would fail.
    for (const auto &[label, numberField] : _fields)
        if (numberField != total || !estimate)
            valid = numberField->validate() && valid;
    const std::optional<QString> estimateProblem = estimate ? total->problemWith(totalText) : std::nullopt;
    if (!valid || estimateProblem) {
        // Names just the entries a save cannot do without. When those are present and some other
        // field failed, the list is empty and the general message is used.
        QStringList missing;
        if (_name->text().trimmed().isEmpty())
            missing << QStringLiteral("a name");
        if (!parseDecimal(field(QStringLiteral("Diameter"))->text()))
            missing << QStringLiteral("the diameter");
        if (parseNum(totalText, 0) <= 0)
            missing << QStringLiteral("the total weight (or GPI and shaft length)");
        // If the fields passed, the estimate must be what failed, so estimateProblem has a value
        // here. Parts adding up to 1600 gr, above the field's limit of 1500, end up in this
        // branch.
        if (valid)
            _problem->setMessage(QStringLiteral("The parts add up to %1 gr. %2.").arg(totalText, *estimateProblem));
        else
            _problem->setMessage(stillNeeded(missing).value_or(QStringLiteral("Check the highlighted fields.")));
        return;
    }
    const ArrowProfile arrow = formArrow();
    // Storing can set off work that destroys this form, so the signal is sent only if the store
    // succeeded and the form still exists.
    QPointer<ArrowForm> self(this);
    if (tryStore(QStringLiteral("Save arrow"), _problem, [&] { store(arrow); }) && self)
        emit saved();
}

void ArrowForm::remove()
{
    QPointer<ArrowForm> self(this);
    if (tryStore(QStringLiteral("Delete arrow"), _problem,
                 [this] { _services.get<ProfileRepository>().deleteArrow(*_arrow->id); })
        && self)
        emit deleted();
}

// Ties together the names one component goes by: the key under which its id is kept in
// _components, the button's label, the catalog categories its picker offers, and the label of its
// weight field. A point can come from two categories. The table is static, so references to its
// slots stay valid.
const std::vector<ComponentSlot> &componentSlots()
{
    static const std::vector<ComponentSlot> table = {
        {QStringLiteral("point"), QStringLiteral("Point / broadhead"), {QStringLiteral("field point"), QStringLiteral("broadhead")}, QStringLiteral("Point")},
        {QStringLiteral("insert"), QStringLiteral("Insert / outsert"), {QStringLiteral("insert")}, QStringLiteral("Insert")},
        {QStringLiteral("collar"), QStringLiteral("Collar"), {QStringLiteral("collar")}, QStringLiteral("Collar")},
        {QStringLiteral("nock"), QStringLiteral("Nock"), {QStringLiteral("nock")}, QStringLiteral("Nock")},
        {QStringLiteral("vane"), QStringLiteral("Vane (each)"), {QStringLiteral("vane")}, QStringLiteral("Vane (each)")},
        {QStringLiteral("wrap"), QStringLiteral("Wrap"), {QStringLiteral("wrap")}, QStringLiteral("Wrap")}};
    return table;
}

// Custom components come from the active archer; without one that has an id, only the catalog is
// searched. Call this after _components changes, as the buttons do not follow it by themselves.
void ArrowForm::refreshComponentButtons()
{
    auto &archers = _services.get<ArcherRepository>();
    const std::optional<ArcherProfile> active = archers.active();
    const QList<CustomComponent> custom =
        active && active->id ? archers.customComponentsFor(*active->id) : QList<CustomComponent>();
    for (const ComponentSlot &slot : componentSlots()) {
        QPushButton *button = _pickButtons.value(slot.key);
        // An id that is not found shows "Pick…", the same as no choice, but stays in _components
        // and is saved again with the arrow.
        const std::optional<CatalogComponent> chosen =
            CatalogData::instance().componentById(_components.contains(slot.key)
                                                      ? std::optional<QString>(_components.value(slot.key))
                                                      : std::nullopt,
                                                  custom);
        const QString text = chosen ? chosen->label() : QStringLiteral("Pick…");
        // The component's name is cut at 220 pixels in the button's font, so a long one does not
        // widen the form.
        button->setText(slot.label + QStringLiteral(":  ")
                        + button->fontMetrics().elidedText(text, Qt::ElideRight, 220));
    }
}

// Returns what the button shows, slot label and any shortening included, not the component's plain
// name; an unknown key gives an empty string.
QString ArrowForm::componentText(const QString &slotKey) const
{
    const QPushButton *button = _pickButtons.value(slotKey);
    return button ? button->text() : QString();
}

// The callback holds its own copy of the key, so it can run after this call has returned. An
// unknown key opens nothing.
void ArrowForm::_pickComponent(const QString &slotKey)
{
    for (const ComponentSlot &slot : componentSlots()) {
        if (slot.key != slotKey)
            continue;
        openComponentPicker(this, _services, slot.categories, slot.label,
                            [this, slotKey](const CatalogComponent &picked) { applyComponent(slotKey, picked); });
        return;
    }
}

// Records the component's id and puts its weight in the slot's field, which refreshes the estimate
// through textChanged. The id and the weight are separate from then on: typing another weight does
// not drop the picked component.
void ArrowForm::applyComponent(const QString &slotKey, const CatalogComponent &component)
{
    for (const ComponentSlot &slot : componentSlots()) {
        if (slot.key != slotKey)
            continue;
        _components.insert(slotKey, component.id());
        field(slot.field)->setText(ArrowWeightParts::text(component.grains));
        refreshComponentButtons();
        clearProblem();
    }
}

// What the builder starts from. A blank weight field matches an empty _estimateShown, so an arrow
// without a weight is handed over without a weighed value, and so is one whose weight is still the
// written estimate.
ArrowParts ArrowForm::currentParts() const
{
    const auto read = [this](const char *label) { return parseDecimal(field(QString::fromUtf8(label))->text()); };
    ArrowParts parts{read("Length"), read("GPI"), read("Point"), formParts(), std::nullopt};
    // A weight typed here is the arrow as weighed; one the estimate wrote follows the parts.
    if (field(QStringLiteral("Finished arrow weight"))->text() != _estimateShown)
        parts.weighedGrains = typedWeight();
    return parts;
}

// The vane count is part of the argument but not set here, as it has no text field; the
// constructor and applyParts set _vaneCount themselves.
void ArrowForm::setWeightParts(const ArrowWeightParts &parts)
{
    field(QStringLiteral("Insert"))->setText(ArrowWeightParts::text(parts.insertGrains));
    field(QStringLiteral("Collar"))->setText(ArrowWeightParts::text(parts.collarGrains));
    field(QStringLiteral("Nock"))->setText(ArrowWeightParts::text(parts.nockGrains));
    field(QStringLiteral("Vane (each)"))->setText(ArrowWeightParts::text(parts.vaneGrains));
    field(QStringLiteral("Wrap"))->setText(ArrowWeightParts::text(parts.wrapGrains));
}

// Writes the parts first and the weight last. Each part's setText runs followParts, which may
// rewrite the total from a half-updated set of parts, and the final write replaces that.
void ArrowForm::applyParts(const ArrowParts &parts)
{
    // The parts come back as the builder holds them: what the user left alone there
    // reads here as it was handed over, blank parts blank.
    field(QStringLiteral("Length"))->setText(ArrowParts::measureText(parts.lengthIn, lengthDecimals));
    field(QStringLiteral("Point"))->setText(ArrowParts::measureText(parts.pointGrains));
    field(QStringLiteral("GPI"))->setText(ArrowParts::gpiText(parts.gpi));
    setWeightParts(parts.weights);
    _vaneCount = parts.weights.count();
    // A count that has no button, outside 2 to 4, leaves the selection as it was, while _vaneCount
    // still holds the builder's number.
    if (_vaneGroup && _vaneGroup->button(_vaneCount - 2))
        _vaneGroup->button(_vaneCount - 2)->setChecked(true);
    NumberField *weight = field(QStringLiteral("Finished arrow weight"));
    if (parts.weighedGrains) {
        // The parts the arrow was weighed with come back with that weight, as typed.
        _estimateShown.clear();
        // Compared as numbers, so a weight that comes back unchanged keeps the user's own
        // spelling, such as "410.0" for 410.
        if (parseDecimal(weight->text()) != parts.weighedGrains)
            weight->setText(exactText(parts.weighedGrains));
        clearProblem();
        return;
    }
    // The builder counts the parts as the estimate does, so its total is the estimate
    // of these parts: it goes on following them, as a worked-out weight does.
    const QString total = fmt(ArrowBuild::of(parts).totalGrains(), 0);
    // The total is marked as an estimate only if this form reaches the same whole number from the
    // same parts. Otherwise it stands like a typed weight and does not move when a part changes.
    const std::optional<double> estimate = _estimatedWeight();
    _estimateShown = estimate && weightText(*estimate) == total ? total : QString();
    weight->setText(total);
    clearProblem();
}

// Decided on each show, because in the constructor the form is not yet in its final window and the
// check depends on the sheet it sits in.
void ArrowForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opened over a dialog (the active gear's "Add a new arrow..."), the builder would
    // open behind it, out of reach.
    _builderButton->setVisible(canOpenArrowBuilder(this));
}

// The builder may outlast the form, so its answer is used only if the form still exists; an answer
// without parts changes nothing.
void ArrowForm::_openBuilder()
{
    QPointer<ArrowForm> self(this);
    openArrowBuilder(this, _services, currentParts(), [self](const std::optional<ArrowParts> &parts) {
        if (parts && self)
            self->applyParts(*parts);
    });
}
