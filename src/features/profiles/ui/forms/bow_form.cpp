/*
 * Builds the form for creating or editing a bow, fills it from an optional BowProfile and reads it
 * back into one on Save. Text fields hold most of the values, while the finish, the catalog id and
 * the starting bow live in members that formBow() combines with the fields. A catalog pick writes
 * into the same fields, so picked and typed values take one path to the repository. For a stored
 * bow the constructor ends by keeping a formBow() snapshot, which _save() compares with the form's
 * later state to find the user's changes. That snapshot has to come after every field is filled.
 */
#include "features/profiles/ui/forms/bow_form.h"

#include "data/archer_repository.h"
#include "data/catalog/catalog_data.h"
#include "features/profiles/ui/pickers/catalog_pickers.h"
#include "data/profile_repository.h"
#include "features/profiles/profile_rules.h"
#include "features/profiles/ui/forms/equipment_fields.h"
#include "features/profiles/ui/forms/purchase_section.h"
#include "widgets/kit/finish_swatch.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/error_log.h"
#include "support/number_rules.h"
#include "support/service_registry.h"
#include "widgets/form_actions.h"
#include "widgets/form_controls.h"
#include "widgets/option_picker.h"
#include "widgets/required_text_field.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace profiles;

namespace {

const std::vector<MeasureSpec> &bowMeasures()
{
    // The labels double as lookup keys: the constructor, applyCatalogBow() and formBow() find the
    // fields by these exact texts, so a renamed label must change there too. The third number in
    // each row matches the decimals used when the constructor fills that field, such as 3 for
    // brace height.
    static const std::vector<MeasureSpec> specs = {
        {"Axle to axle", "in", 10, 60, 2},          {"Brace height", "in", 3, 15, 3},
        {"Draw weight", "lb", 5, 150, 0},           {"Draw length", "in", 10, 40, 1},
        {"Sight radius", "in", 5, 80, 2},           {"Peep height", "in", 0.1, 15, 2},
        {"Click value", "in/click", 0.001, 1, 4, false, "Leave blank to assume 1/64 in"},
        {"Arrow speed", "fps", 50, 600, 0, false, ""},
    };
    return specs;
}

} // namespace

BowForm::BowForm(ServiceRegistry &services, std::optional<BowProfile> bow, QWidget *parent)
    : QWidget(parent), _services(services), _bow(std::move(bow))
{
    _catalogId = _bow ? _bow->catalogId : std::nullopt;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    // A bow without an id is a new one, started from details given elsewhere.
    const bool editing = _bow && _bow->id;
    head->addWidget(titleLabel(editing ? QStringLiteral("Edit bow") : QStringLiteral("New bow")), 1);
    _catalogButton = tonalButton(_catalogId ? QStringLiteral("Change model") : QStringLiteral("Pick from catalog"));
    connect(_catalogButton, &QPushButton::clicked, this, [this] {
        openCatalogPicker(this, [this](const CatalogBow &entry) { applyCatalogBow(entry); });
    });
    head->addWidget(_catalogButton);
    column->addLayout(head);

    _problem = new FormProblem;
    column->addWidget(_problem);

    _name = new RequiredTextField(requiredName(QStringLiteral("Name")));
    _name->setText(_bow ? _bow->name : QString());
    column->addWidget(_name);

    // Suggestions come from what is already saved. Retailers are gathered from gear as well as
    // bows, so a shop used only for an accessory is offered here too.
    QStringList makes, models, retailers;
    for (const BowProfile &each : services.get<ProfileRepository>().bows()) {
        makes << each.make;
        models << each.model;
        retailers << each.retailer;
    }
    for (const GearItem &item : services.get<ArcherRepository>().gear())
        retailers << item.retailer;
    auto *names = new QHBoxLayout;
    _make = new AutocompleteTextField(QStringLiteral("Make"), distinctSorted(makes));
    _model = new AutocompleteTextField(QStringLiteral("Model"), distinctSorted(models));
    _make->setText(_bow ? _bow->make : QString());
    _model->setText(_bow ? _bow->model : QString());
    names->addWidget(_make);
    names->addWidget(_model);
    column->addLayout(names);

    _finish = _bow ? _bow->finish : std::nullopt;
    OptionPickerFieldBase::Options finishOptions;
    finishOptions.label = QStringLiteral("Riser finish");
    finishOptions.placeholder = QStringLiteral("Default");
    OptionPickerField<QString>::Items finishItems;
    // The empty string is the picker's entry for "Default". onChanged turns it into nullopt, so
    // choosing "Default" leaves the bow with no finish rather than an empty name.
    finishItems.labelOf = [](const QString &name) { return name.isEmpty() ? QStringLiteral("Default") : name; };
    finishItems.onChanged = [this](const std::optional<QString> &name) {
        _finish = name && !name->isEmpty() ? name : std::nullopt;
    };
    // Looks in _finishes when called, so the swatches follow the current make and model. "Default"
    // matches no listed finish and gets none.
    finishItems.trailingOf = [this](const QString &name) -> QWidget * {
        for (const BowFinish &finish : _finishes)
            if (finish.name == name)
                return new FinishSwatch(finish, QSize(28, 18));
        return nullptr;
    };
    finishItems.owner = this;
    _finishField = new OptionPickerField<QString>(finishOptions, std::move(finishItems));
    _finishField->setObjectName(QStringLiteral("finish"));
    // editingFinished fires when the user leaves the field or presses Enter, not on setText(), so
    // code that fills make or model must call refreshFinishes() itself.
    connect(_make, &QLineEdit::editingFinished, this, &BowForm::refreshFinishes);
    connect(_model, &QLineEdit::editingFinished, this, &BowForm::refreshFinishes);
    column->addWidget(_finishField);
    refreshFinishes();

    auto *grid = new QGridLayout;
    // Fills _fields, so it must run before any lookup by label below.
    addMeasureFields(grid, bowMeasures(), _fields);
    column->addLayout(grid);
    PurchaseSection::Values purchase;
    if (_bow)
        purchase = {_bow->costUsd, _bow->purchasedAt, _bow->retailer};
    _purchase = new PurchaseSection(purchase, retailers, QStringLiteral("A pro shop, Lancaster, Amazon…"));
    column->addWidget(_purchase);

    if (_bow) {
        const BowProfile &b = *_bow;
        const std::pair<const char *, std::pair<double, int>> values[] = {
            {"Axle to axle", {b.axleToAxleIn, 2}}, {"Brace height", {b.braceHeightIn, 3}},
            {"Draw weight", {b.drawWeightLbs, 0}}, {"Draw length", {b.drawLengthIn, 1}},
            {"Sight radius", {b.sightRadiusIn, 2}}, {"Peep height", {b.peepHeightIn, 2}},
            {"Arrow speed", {b.arrowSpeedFps, 0}}};
        // A stored bow shows its measurements as the form writes them; the details a new
        // bow starts from show as they were typed.
        for (const auto &[label, value] : values)
            _fields.at(QString::fromUtf8(label))
                ->setText(editing || value.first == 0 ? initialMeasure(value.first, value.second)
                                                      : exactText(value.first, value.second));
        // Set apart from the table above because the click value is optional: an unset one leaves
        // the field blank.
        _fields.at(QStringLiteral("Click value"))->setText(b.clickValueIn ? fmt(*b.clickValueIn, 4) : QString());
    }

    FormActionsOptions actions;
    actions.onSave = [this] { _save(); };
    // Only a bow with an id gets a Delete action; remove() relies on this when it dereferences the
    // id.
    if (_bow && _bow->id) {
        actions.onDelete = [this] { remove(); };
        actions.deleteTitle = QStringLiteral("Delete this bow?");
        actions.deleteMessage = _bow->displayName()
                                + QStringLiteral(" and everything saved for it will be removed: its sight tapes, sight "
                                                 "marks, speed readings, reminders and tuning history. Your accessories "
                                                 "stay, unassigned.");
    }
    column->addWidget(new FormActions(actions));
    // Taken from the fields rather than from *_bow, so rounding for display does not count as an
    // edit. If a stored draw weight of 60.4 shows as 60, both the snapshot and the saved form read
    // 60 and no change is seen.
    if (_bow && _bow->id)
        _opened = formBow();
}

// Make and model are always replaced, and the model gains its year, as in "Model (2024)". The name
// takes the plain model, and only when blank, so a name the user chose survives.
void BowForm::applyCatalogBow(const CatalogBow &entry)
{
    _catalogId = entry.id();
    _catalogButton->setText(QStringLiteral("Change model"));
    _make->setText(entry.brand);
    _model->setText(entry.model + QStringLiteral(" (") + QString::number(entry.year) + QStringLiteral(")"));
    if (_name->text().trimmed().isEmpty())
        _name->setText(entry.model);
    // A measurement the entry lacks leaves its field as it was.
    if (entry.ataIn)
        _fields.at(QStringLiteral("Axle to axle"))->setText(fmt(*entry.ataIn, 2));
    if (entry.braceIn)
        _fields.at(QStringLiteral("Brace height"))->setText(fmt(*entry.braceIn, 3));
    // Unlike the two lengths above, a speed already entered wins over the catalog's figure.
    NumberField *speed = _fields.at(QStringLiteral("Arrow speed"));
    if (entry.speedFps && speed->text().trimmed().isEmpty())
        speed->setText(fmt(*entry.speedFps, 0));
    refreshFinishes();
}

// Needs _make, _model and _finishField to exist. It reads _finish only to choose what to show,
// comparing names exactly.
void BowForm::refreshFinishes()
{
    _finishes = CatalogData::instance().finishesFor(_make->text(), _model->text());
    std::vector<QString> names{QString()};
    bool listed = false;
    for (const BowFinish &finish : _finishes) {
        names.push_back(finish.name);
        listed = listed || (_finish && finish.name == *_finish);
    }
    _finishField->setOptions(std::move(names));
    // A finish the make does not list shows as "Default", and is kept.
    _finishField->setValue(listed ? *_finish : QString());
}

// Gives the names in the picker's order, with "Default" spelled out where the picker holds an
// empty string.
QStringList BowForm::finishNames() const
{
    QStringList names{QStringLiteral("Default")};
    for (const BowFinish &finish : _finishes)
        names << finish.name;
    return names;
}

BowProfile BowForm::formBow() const
{
    // Starting from the original bow carries over its id and whatever else has no field here.
    BowProfile bow = _bow.value_or(BowProfile{});
    const auto number = [this](const char *label) { return parseNum(_fields.at(QString::fromUtf8(label))->text(), 0); };
    bow.name = _name->text().trimmed();
    bow.make = _make->text().trimmed();
    bow.model = _model->text().trimmed();
    const PurchaseSection::Values purchase = _purchase->values();
    bow.retailer = purchase.retailer;
    bow.costUsd = purchase.costUsd;
    bow.purchasedAt = purchase.purchasedAt;
    // Read from the member, not the picker, so a finish shown as "Default" because the make does
    // not list it is still saved.
    bow.finish = _finish;
    bow.axleToAxleIn = number("Axle to axle");
    bow.braceHeightIn = number("Brace height");
    bow.drawWeightLbs = number("Draw weight");
    bow.drawLengthIn = number("Draw length");
    bow.sightRadiusIn = number("Sight radius");
    bow.peepHeightIn = number("Peep height");
    bow.arrowSpeedFps = number("Arrow speed");
    // A blank click value stays nullopt, which keeps "not given" distinct from a number.
    const QString click = _fields.at(QStringLiteral("Click value"))->text().trimmed();
    bow.clickValueIn = click.isEmpty() ? std::nullopt : parseDecimal(click);
    bow.catalogId = _catalogId;
    return bow;
}

void BowForm::_save()
{
    bool valid = _name->validate();
    // validateAll() stands left of && so that it runs even when the name has failed, and the
    // measurements are checked in the same pass.
    valid = validateAll(_fields) && valid;
    if (!valid)
        return;
    const BowProfile bow = formBow();
    // Turns null if the form is destroyed while storing, in which case no signal may be emitted
    // from it.
    QPointer<BowForm> self(this);
    BowProfile stored;
    const bool ok = tryStore(QStringLiteral("Save bow"), _problem, [&] {
        // Only what the user changed here goes onto the bow as stored now: its colours and
        // photo, and what another device synced meanwhile, stay.
        if (_bow && _bow->id && _opened)
            stored = _services.get<ProfileRepository>().changeBow(*_bow->id, RowEdit::between(*_opened, bow));
        else
            stored = _services.get<ProfileRepository>().saveBow(bow);
    });
    // Passes on the bow the repository returned, not the one read from the form. A failed store
    // emits nothing.
    if (ok && self)
        emit saved(stored);
}

// Requires a bow with an id. The deleted signal follows only a successful delete, and only if the
// form still exists.
void BowForm::remove()
{
    QPointer<BowForm> self(this);
    if (tryStore(QStringLiteral("Delete bow"), _problem, [this] { _services.get<ProfileRepository>().deleteBow(*_bow->id); })
        && self)
        emit deleted();
}
