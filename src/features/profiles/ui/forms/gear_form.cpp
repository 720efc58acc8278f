/*
 * Two editor forms, one for a gear item and one for a shooting partner, that work the same way.
 * The constructor fills the widgets from the optional stored record, and formItem() or
 * formPartner() reads them back into a record. For a record that already has an id, that result is
 * kept in _opened as the last step of the constructor. At save the difference between _opened and
 * the current result goes to the repository, while a new record is saved whole. Each form emits
 * done() only when the store succeeded and the form still exists.
 */
#include "features/profiles/ui/forms/gear_form.h"

#include "data/archer_repository.h"
#include "data/catalog/catalog_data.h"
#include "data/catalog/catalog_rules.h"
#include "data/profile_repository.h"
#include "features/profiles/ui/forms/purchase_section.h"
#include "features/profiles/ui/pickers/catalog_pickers.h"
#include "features/profiles/profile_rules.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/error_log.h"
#include "support/number_rules.h"
#include "support/service_registry.h"
#include "widgets/form_actions.h"
#include "widgets/form_controls.h"
#include "widgets/multi_line_field.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"
#include "widgets/photo_field.h"
#include "widgets/required_text_field.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace profiles;

namespace {

// An unknown key gets the same glyph as "box".
QString iconGlyph(const QString &key)
{
    static const QHash<QString, QString> glyphs = {
        {QStringLiteral("box"), QStringLiteral("▣")},      {QStringLiteral("wrench"), QStringLiteral("🔧")},
        {QStringLiteral("shield"), QStringLiteral("⛨")},   {QStringLiteral("bag"), QStringLiteral("💼")},
        {QStringLiteral("cable"), QStringLiteral("⌁")},    {QStringLiteral("extension"), QStringLiteral("🧩")},
        {QStringLiteral("category"), QStringLiteral("◆")}, {QStringLiteral("star"), QStringLiteral("☆")}};
    return glyphs.value(key, QStringLiteral("▣"));
}

// The weight field for the category and unit: a stabilizer's is the stack on its end.
NumberField *gearWeightField(const QString &category, bool grams)
{
    // The stabilizer test decides label, helper line and glossary term together, which is why
    // crossing that border in setCategory() needs a new field rather than a new text.
    const bool stabilizer = GearItem::isStabilizer(category);
    NumberFieldOptions options;
    options.label = stabilizer ? QStringLiteral("End weight") : QStringLiteral("Weight");
    options.unit = grams ? QStringLiteral("g") : QStringLiteral("oz");
    options.helper = stabilizer ? QStringLiteral("The stack on the end; change it in the Stabilizer weights tuning workflow")
                                : QStringLiteral("Feeds the rig-weight total on the bow page");
    if (stabilizer)
        options.helpTerm = QStringLiteral("stabilizer");
    return new NumberField(options);
}

QString gearNotesHint(const QString &category)
{
    return GearItem::isStabilizer(category) ? QStringLiteral("bar length, angle, dampener…")
                                            : QStringLiteral("settings, lens power…");
}

QLineEdit *lineEdit(const QString &placeholder, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    return edit;
}

} // namespace

GearForm::GearForm(ServiceRegistry &services, ArcherProfile archer, std::optional<qint64> defaultBowId,
                   std::optional<GearItem> item, QWidget *parent)
    : QWidget(parent), _services(services), _archer(std::move(archer)), _item(std::move(item))
{
    // An edited item keeps its own bow, even when it has none. Only a new item falls back, first
    // to the bow passed in and then to the archer's active bow.
    _bowId = _item ? _item->bowId : (defaultBowId ? defaultBowId : _archer.activeBowId);
    _category = _item ? _item->category : QStringLiteral("Sight");
    _icon = _item ? _item->icon : std::nullopt;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(titleLabel(_item ? QStringLiteral("Edit gear") : QStringLiteral("Add gear")), 1);
    _catalogButton = tonalButton(QStringLiteral("Pick from catalog"));
    connect(_catalogButton, &QPushButton::clicked, this, &GearForm::pickFromCatalog);
    head->addWidget(_catalogButton);
    column->addLayout(head);
    _problem = new FormProblem;
    column->addWidget(_problem);

    OptionPickerField<QString>::Items categories;
    for (const QString &category : gearCategories())
        categories.options.push_back(category);
    categories.labelOf = [](const QString &category) { return category; };
    categories.value = _category;
    // setCategory() reaches for the weight field, the notes and the icon row, which are created
    // further down; it must not run before the constructor has made them.
    categories.onChanged = [this](const std::optional<QString> &category) { setCategory(category.value_or(QString())); };
    column->addWidget(new OptionPickerField<QString>(pickerOptions(QStringLiteral("Type")), std::move(categories)));

    _iconRow = new QWidget;
    {
        auto *row = new QHBoxLayout(_iconRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new QLabel(QStringLiteral("Icon")));
        auto *group = new QButtonGroup(_iconRow);
        const QStringList keys = otherIconKeys();
        for (int i = 0; i < keys.size(); ++i) {
            auto *chip = new QPushButton(iconGlyph(keys[i]));
            chip->setProperty("variant", QStringLiteral("chip"));
            chip->setCheckable(true);
            chip->setToolTip(keys[i]);
            // An item without an icon shows "box" as checked, but _icon itself stays empty until a
            // chip is clicked or setIcon() is called.
            chip->setChecked(keys[i] == _icon.value_or(QStringLiteral("box")));
            // The button id is the index into keys, and the click handler below uses its own copy
            // of that list to turn the id back into a key.
            group->addButton(chip, i);
            row->addWidget(chip);
        }
        row->addStretch();
        connect(group, &QButtonGroup::idClicked, this, [this, keys](int id) { _icon = keys[id]; });
    }
    column->addWidget(_iconRow);

    auto *names = new QHBoxLayout;
    _brand = lineEdit(QStringLiteral("Brand"), _item ? _item->brand : QString());
    _model = lineEdit(QStringLiteral("Model"), _item ? _item->model : QString());
    names->addWidget(_brand);
    names->addWidget(_model);
    column->addLayout(names);

    OptionPickerField<qint64>::Items bows;
    // The id 0 stands for "no bow" in the picker only: labelOf gives it the "Any" text and
    // onChanged turns it back into an empty _bowId.
    bows.options.push_back(0);
    QStringList retailers;
    // One pass serves two lists: each bow adds its retailer to the suggestions, but only a bow
    // with an id can be offered as a choice.
    for (const BowProfile &bow : services.get<ProfileRepository>().bows()) {
        retailers << bow.retailer;
        if (bow.id)
            bows.options.push_back(*bow.id);
    }
    for (const GearItem &gear : services.get<ArcherRepository>().gear())
        retailers << gear.retailer;
    // The label callback keeps this pointer and looks the bow up when it is called, so the
    // repository must outlive the picker.
    ProfileRepository *profiles = &services.get<ProfileRepository>();
    bows.labelOf = [profiles](const qint64 &id) {
        const std::optional<BowProfile> bow = id ? profiles->bowById(id) : std::nullopt;
        return bow ? bow->displayName() : QStringLiteral("Any / not bow-specific");
    };
    // A bow id that the repository doesn't find leaves the picker on its placeholder. _bowId is
    // not touched by this; it changes when the user picks something.
    bows.value = _bowId && profiles->bowById(*_bowId) ? std::optional<qint64>(*_bowId) : std::nullopt;
    bows.onChanged = [this](const std::optional<qint64> &id) {
        _bowId = id && *id ? id : std::nullopt;
    };
    OptionPickerFieldBase::Options bowOptions = pickerOptions(QStringLiteral("On which bow"));
    bowOptions.placeholder = QStringLiteral("Any / not bow-specific");
    _bowField = new OptionPickerField<qint64>(bowOptions, std::move(bows));
    column->addWidget(_bowField);

    _weightRow = new QHBoxLayout;
    _weight = gearWeightField(_category, _grams);
    // The form opens in ounces, matching both the stored unit and the segment 0 selected below. A
    // weight of 0 means none is known and shows as an empty field.
    _weight->setText(_item && _item->weightOz > 0 ? fmt(_item->weightOz, 2) : QString());
    _weightRow->addWidget(_weight, 1);
    // Segment 0 is ounces and 1 is grams; setGrams() relies on the same numbers when it checks a
    // button of _unitGroup.
    _weightRow->addWidget(segmentRow({QStringLiteral("oz"), QStringLiteral("g")}, 0,
                                     [this](int index) { setGrams(index == 1); }, &_unitGroup));
    column->addLayout(_weightRow);

    _notes = new MultiLineField(_item ? _item->notes : QString());
    _notes->setTabChangesFocus(true);
    _notes->setPlaceholderText(gearNotesHint(_category));
    _notes->setFixedHeight(_notes->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(new QLabel(QStringLiteral("Notes")));
    column->addWidget(_notes);

    PurchaseSection::Values purchase;
    // Without an item the defaults of Values stay: cost 0, no date, no retailer, so the section
    // starts closed.
    if (_item)
        purchase = {_item->costUsd, _item->purchasedAt, _item->retailer};
    _purchase = new PurchaseSection(purchase, retailers, QStringLiteral("Lancaster, Amazon, a local shop…"));
    column->addWidget(_purchase);

    FormActionsOptions actions;
    actions.onSave = [this] { _save(); };
    // Only a stored item can be deleted. This condition is also what lets remove() read the id
    // without testing it.
    if (_item && _item->id) {
        actions.onDelete = [this] { remove(); };
        actions.deleteTitle = QStringLiteral("Delete this gear?");
        const QString label = _item->label();
        actions.deleteMessage = _item->category + (label.isEmpty() ? QString() : QStringLiteral(" · ") + label)
                                + QStringLiteral(" will be removed.");
    }
    column->addWidget(new FormActions(actions));
    refreshIcons();
    // Must come after all widgets are filled, because formItem() reads them. Taking the snapshot
    // from the widgets instead of copying _item means that a value altered merely by being
    // formatted, trimmed and read back is the same on both sides at save, and so doesn't count as
    // a change by the user.
    if (_item && _item->id)
        _opened = formItem();
}

// The old category is tested before it is overwritten. The weight field is rebuilt only when the
// change goes into or out of the stabilizer category; going from one other category to another
// leaves the widget as it is.
void GearForm::setCategory(const QString &category)
{
    const bool wasStabilizer = GearItem::isStabilizer(_category);
    _category = category;
    if (GearItem::isStabilizer(category) != wasStabilizer)
        replaceWeightField();
    _notes->setPlaceholderText(gearNotesHint(category));
    refreshIcons();
}

void GearForm::replaceWeightField()
{
    // Label, unit, helper line and glossary tip are the field's own: a new field takes the typed text.
    NumberField *weight = gearWeightField(_category, _grams);
    weight->setText(_weight->text());
    // replaceWidget() hands back the layout item of the old field, which the caller owns. Deleting
    // it frees the item only, not the widget.
    delete _weightRow->replaceWidget(_weight, weight);
    // The old field lives until the event loop deletes it, so it is hidden at once to keep it from
    // showing beside the new one. A pointer fetched earlier through weightField() is stale after
    // this and has to be fetched again.
    _weight->hide();
    _weight->deleteLater();
    _weight = weight;
}

void GearForm::refreshIcons()
{
    _iconRow->setVisible(_category == QLatin1String("Other"));
    // The button shows only for categories that map to a catalog category; pickFromCatalog() makes
    // the same test before it opens the picker.
    _catalogButton->setVisible(gearCatalogCategory(_category).has_value());
}

void GearForm::pickFromCatalog()
{
    const std::optional<QString> key = gearCatalogCategory(_category);
    if (!key)
        return;
    openGearPicker(this, *key, _category,
                   [this, key = *key](const CatalogGear &picked) { applyCatalogGear(key, picked); });
}

// Brand and model are always overwritten by the pick. Notes and weight count as the user's own:
// notes are filled only when blank, and a weight only when the field holds no number above 0.
void GearForm::applyCatalogGear(const QString &key, const CatalogGear &picked)
{
    _brand->setText(picked.brand);
    _model->setText(picked.model);
    if (key == QLatin1String("sight")) {
        // The picked entry carries no summary here, so the matching sight is searched by exact
        // brand and model, and the first match ends the search.
        for (const CatalogSight &sight : CatalogData::instance().sightCatalog()) {
            if (sight.brand != picked.brand || sight.model != picked.model)
                continue;
            if (_notes->toPlainText().trimmed().isEmpty())
                _notes->setPlainText(sight.summary());
            if (sight.weightOz && parseNum(_weight->text(), 0) <= 0) {
                // The unit is switched before the text is set. The other way round, setGrams()
                // would take the catalog's ounces for grams and convert them.
                setGrams(false);
                _weight->setText(fmt(*sight.weightOz, 1));
            }
            break;
        }
    }
    // Runs for sights too, but has no effect when the weight was just filled above, since
    // applyCatalogGrams() leaves a weight above 0 alone.
    if (picked.weightG)
        applyCatalogGrams(*picked.weightG);
}

// _grams is set before the button is checked, so if checking it calls back into setGrams(), that
// call ends at the first test and the text isn't converted twice. The text is converted before the
// field is replaced, because replaceWeightField() copies it over unchanged into a field that shows
// the new unit.
void GearForm::setGrams(bool grams)
{
    if (grams == _grams)
        return;
    _grams = grams;
    if (_unitGroup && _unitGroup->button(grams ? 1 : 0))
        _unitGroup->button(grams ? 1 : 0)->setChecked(true);
    _weight->setText(convertWeightText(_weight->text(), grams));
    replaceWeightField();
}

void GearForm::applyCatalogGrams(double grams)
{
    // Blank or unreadable text parses to the fallback 0 and is filled; a typed 12 is kept.
    if (parseNum(_weight->text(), 0) > 0)
        return;
    setGrams(false);
    _weight->setText(catalogGramsAsOunces(grams));
}

GearItem GearForm::formItem() const
{
    // Starts from the item as it was loaded, so that its id and whatever the form doesn't show are
    // carried along. The assignments below replace only what the form edits.
    GearItem item = _item.value_or(GearItem{});
    item.archerId = _archer.id.value_or(0);
    item.bowId = _bowId;
    item.category = _category;
    item.brand = _brand->text().trimmed();
    item.model = _model->text().trimmed();
    item.notes = _notes->toPlainText().trimmed();
    // The text is read in the unit currently selected, and the result is in ounces whichever unit
    // that is.
    item.weightOz = storedOunces(_weight->text(), _grams);
    const PurchaseSection::Values purchase = _purchase->values();
    item.costUsd = purchase.costUsd;
    item.purchasedAt = purchase.purchasedAt;
    item.retailer = purchase.retailer;
    item.icon = storedGearIcon(_category, _icon);
    return item;
}

void GearForm::_save()
{
    const GearItem item = formItem();
    // The form may be gone by the time the store returns, so self is tested before the signal is
    // emitted. On failure the form stays open and keeps its input.
    QPointer<GearForm> self(this);
    // An item edited here takes only what the user changed onto it as stored now.
    const bool ok = tryStore(QStringLiteral("Save gear"), _problem, [&] {
        ArcherRepository &archers = _services.get<ArcherRepository>();
        // A new item has neither an id nor a snapshot and is saved whole.
        if (_item && _item->id && _opened)
            archers.changeGear(*_item->id, RowEdit::between(*_opened, item));
        else
            archers.saveGear(item);
    });
    if (ok && self)
        emit done();
}

// Reached only through onDelete, which is set for items with an id. The left side of && runs the
// deletion first; self is then tested for whether the form outlived it.
void GearForm::remove()
{
    QPointer<GearForm> self(this);
    if (tryStore(QStringLiteral("Delete gear"), _problem, [this] { _services.get<ArcherRepository>().deleteGear(*_item->id); })
        && self)
        emit done();
}

FriendForm::FriendForm(ServiceRegistry &services, ArcherProfile archer, std::optional<RosterFriend> partner,
                       QWidget *parent)
    : QWidget(parent), _services(services), _archer(std::move(archer)), _partner(std::move(partner))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);
    column->addWidget(titleLabel(_partner ? QStringLiteral("Edit shooting partner")
                                          : QStringLiteral("Add a shooting partner")));
    _problem = new FormProblem;
    column->addWidget(_problem);
    _name = new RequiredTextField(requiredName(QStringLiteral("Name")));
    _name->setText(_partner ? _partner->name : QString());
    column->addWidget(_name);
    _photo = new PhotoField(_partner ? _partner->photo : std::nullopt, {QString(MediaFolder::friendPhotos), 120, 512, 512});
    column->addWidget(_photo);
    FormActionsOptions actions;
    actions.onSave = [this] { _save(); };
    // Deletion is offered only for a stored partner, so the id can be read in the callback without
    // a test.
    if (_partner && _partner->id) {
        actions.onDelete = [this] {
            QPointer<FriendForm> self(this);
            if (tryStore(QStringLiteral("Delete partner"), _problem,
                         [this] { _services.get<ArcherRepository>().deleteRosterFriend(*_partner->id); })
                && self)
                emit done();
        };
        actions.deleteTitle = QStringLiteral("Remove this shooting partner?");
        actions.deleteMessage =
            _partner->name + QStringLiteral(" will no longer show up when picking archers for a new round.");
    }
    column->addWidget(new FormActions(actions));
    // As in GearForm, the snapshot is read from the filled widgets and therefore has to be the
    // last step.
    if (_partner && _partner->id)
        _opened = formPartner();
}

RosterFriend FriendForm::formPartner() const
{
    // Starting from the loaded partner keeps its id and the members this form doesn't edit.
    RosterFriend partner = _partner.value_or(RosterFriend{});
    partner.archerId = _archer.id.value_or(0);
    partner.name = _name->text().trimmed();
    partner.photo = _photo->photo();
    return partner;
}

void FriendForm::_save()
{
    // A name that fails validation ends the save before anything is read or written.
    if (!_name->validate())
        return;
    const RosterFriend partner = formPartner();
    QPointer<FriendForm> self(this);
    // A partner edited here takes only what the user changed onto it as stored now.
    const bool ok = tryStore(QStringLiteral("Save partner"), _problem, [&] {
        ArcherRepository &archers = _services.get<ArcherRepository>();
        // The id decides between changing the stored row and adding a new one; the difference
        // passed on covers only what changed since the form opened.
        if (_partner && _partner->id && _opened)
            archers.changeRosterFriend(*_partner->id, RowEdit::between(*_opened, partner));
        else
            archers.saveRosterFriend(partner);
    });
    if (ok && self)
        emit done();
}
