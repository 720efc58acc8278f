/*
 * Runs the catalog sheets of the equipment forms and the dialog for an archer's own component.
 * Each opener prepares a CatalogSheet::Setup and passes it to the local openSheet; a tapped row
 * closes the sheet with an index into the opener's source list, and the closing callback checks
 * the range before it hands the entry to `picked`. The component picker also uses the index -1 for
 * an entry just made in AddCustomComponentDialog, which travels through a shared optional. The
 * openers return while the sheet is still up, so nothing its callbacks use later may live on an
 * opener's stack.
 */
#include "features/profiles/ui/pickers/catalog_pickers.h"

#include "data/archer_repository.h"
#include "data/catalog/catalog_data.h"
#include "features/profiles/catalog_choices.h"
#include "features/profiles/ui/pickers/catalog_sheet.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/error_log.h"
#include "support/number_rules.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/kit/gear_popups.h"
#include "widgets/option_picker.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace profiles;

namespace {

AdaptiveSheetOptions sheetOptions()
{
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    return options;
}

// Opens the sheet and returns; `chosen` gets the index the sheet closed with, unless
// it was dismissed or `context` went first.
void openSheet(QWidget *context, const std::function<CatalogSheet::Setup(AdaptiveSheet &)> &setup,
               std::function<void(int index)> chosen)
{
    // `setup` is captured by reference, so the content has to be built before this function
    // returns. `chosen` is moved into the closing callback, which runs later.
    openAdaptiveSheet(
        [&setup](AdaptiveSheet &sheet) {
            // The setup is made from the sheet it will sit in, so its callbacks can close that
            // very sheet.
            auto *content = new CatalogSheet(setup(sheet));
            content->setMinimumHeight(480);
            return content;
        },
        context,
        [chosen = std::move(chosen)](const std::optional<QVariant> &value) {
            // A closing value that does not convert to int is dropped just like a missing one.
            if (value && value->canConvert<int>())
                chosen(value->toInt());
        },
        sheetOptions());
}

QLineEdit *labelledEdit(QVBoxLayout *column, const QString &label, const QString &hint = QString())
{
    column->addWidget(new QLabel(label));
    auto *edit = new QLineEdit;
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    column->addWidget(edit);
    return edit;
}

QLabel *errorLine(QVBoxLayout *column)
{
    auto *label = new QLabel;
    label->setProperty("role", QStringLiteral("errorText"));
    label->hide();
    column->addWidget(label);
    return label;
}

// An empty optional blanks the label as well as hiding it. modelError() and grainsError() depend
// on that, because they read the label's text back.
void showError(QLabel *label, const std::optional<QString> &message)
{
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

// Raises a letter at the start or after a space and leaves the rest as typed: "carbon one" becomes
// "Carbon One", "big-bore" becomes "Big-bore", and "3d" stays, since its letter follows a digit.
// The length does not change, so a cursor position taken before is still valid after.
QString capitalisedWords(const QString &text)
{
    QString out = text;
    for (int i = 0; i < out.size(); ++i)
        if (out.at(i).isLetter() && (i == 0 || out.at(i - 1).isSpace()))
            out[i] = out.at(i).toUpper();
    return out;
}

} // namespace

void openCatalogPicker(QWidget *context, std::function<void(const CatalogBow &)> picked)
{
    const CatalogData &catalog = CatalogData::instance();
    // The sheet's index counts in bowCatalog() itself, not in the filtered rows, so the closing
    // callback can look the bow up directly.
    openSheet(
        context,
        [&catalog](AdaptiveSheet &sheet) { return bowSheetSetup(catalog, [&sheet](int i) { sheet.closeWith(i); }); },
        [&catalog, picked = std::move(picked)](int index) {
            if (index >= 0 && index < catalog.bowCatalog().size())
                picked(catalog.bowCatalog().at(index));
        });
}

void openComponentPicker(QWidget *context, ServiceRegistry &services, const QStringList &categories,
                         const QString &label, std::function<void(const CatalogComponent &)> picked)
{
    auto &archers = services.get<ArcherRepository>();
    const std::optional<ArcherProfile> active = archers.active();
    // Without an active archer, or with one that has no id, the list holds no own components and
    // the add button is left out.
    const std::optional<qint64> archerId = active ? active->id : std::nullopt;
    // Built once and copied into the closing callback, so an index from the sheet refers to the
    // same list even if the stored components change meanwhile.
    const QList<CatalogComponent> choices = componentChoices(
        CatalogData::instance(), archerId ? archers.customComponentsFor(*archerId) : QList<CustomComponent>(), categories);
    // Shared by the add callback, which fills it, and the closing callback, which reads it; both
    // run after this function has returned.
    auto custom = std::make_shared<std::optional<CatalogComponent>>();
    // Captures by reference because it runs during the openSheet call. The callbacks it stores in
    // the setup outlive this frame and therefore capture copies, apart from the sheet itself.
    const auto setupIn = [&](AdaptiveSheet &sheet) {
        CatalogSheet::Setup setup;
        setup.title = label;
        setup.hint = QStringLiteral("Search brand or model");
        const QList<SearchEntry> entries = componentEntries(choices);
        setup.brands = searchBrands(entries);
        setup.candidates = [entries](const QString &query, const std::optional<QString> &brand) {
            return filterSearchEntries(entries, query, brand);
        };
        setup.onPick = [&sheet](int i) { sheet.closeWith(i); };
        if (archerId) {
            setup.addLabel = QStringLiteral("Add your own ") + label;
            ArcherRepository *store = &archers;
            const qint64 id = *archerId;
            // The sheet can be destroyed while the dialog is open; the guarded pointer then turns
            // null and the result is dropped.
            QPointer<AdaptiveSheet> guard(&sheet);
            setup.onAdd = [store, id, categories, custom, guard](QWidget *from) {
                auto *dialog = new AddCustomComponentDialog(*store, id, categories, from->window());
                // `custom` has to be filled before the sheet is closed with -1, because closing
                // leads to the callback that reads it.
                whenDialogFinishes(dialog, from, [dialog, custom, guard](int result) {
                    if (result != QDialog::Accepted || !dialog->added() || !guard)
                        return;
                    *custom = dialog->added();
                    guard->closeWith(-1);
                });
                // open() does not block, so the result arrives through the handler registered just
                // above.
                dialog->open();
            };
        }
        return setup;
    };
    // -1 counts only when an own component was saved; other values must lie within `choices`.
    openSheet(context, setupIn, [choices, custom, picked = std::move(picked)](int index) {
        if (index == -1 && *custom)
            picked(**custom);
        else if (index >= 0 && index < choices.size())
            picked(choices.at(index));
    });
}

void openGearPicker(QWidget *context, const QString &category, const QString &title,
                    std::function<void(const CatalogGear &)> picked)
{
    const CatalogData &catalog = CatalogData::instance();
    const QList<CatalogGear> choices = gearChoices(catalog, category);
    const auto setupIn = [&](AdaptiveSheet &sheet) {
        CatalogSheet::Setup setup;
        setup.title = title;
        setup.hint = QStringLiteral("Search brand or model");
        const QList<SearchEntry> entries = gearEntries(choices, catalog);
        setup.brands = searchBrands(entries);
        setup.photos = true;
        setup.candidates = [entries](const QString &query, const std::optional<QString> &brand) {
            return filterSearchEntries(entries, query, brand);
        };
        // `i` is the entry's index in `choices`, not its position on screen, so the entry is found
        // by comparing `index`. Notes and link are filled in only when the entry has them.
        setup.onPhoto = [entries](QWidget *from, int i) {
            for (const SearchEntry &entry : entries) {
                if (entry.index != i)
                    continue;
                GearDetails details;
                details.title = entry.title;
                details.subtitle = entry.brand;
                details.photoUrl = entry.photo;
                if (!entry.subtitle.isEmpty())
                    details.notes = entry.subtitle;
                if (!entry.link.isEmpty())
                    details.infoUrl = entry.link;
                showGearDetailsPopup(from, details);
            }
        };
        setup.onPick = [&sheet](int i) { sheet.closeWith(i); };
        return setup;
    };
    openSheet(context, setupIn, [choices, picked = std::move(picked)](int index) {
        if (index >= 0 && index < choices.size())
            picked(choices.at(index));
    });
}

// The first category is preselected, or an empty string when the list is empty. The type field
// appears from two categories on; with one there is nothing to choose.
AddCustomComponentDialog::AddCustomComponentDialog(ArcherRepository &archers, qint64 archerId,
                                                   const QStringList &categories, QWidget *parent)
    : QDialog(parent), _archers(archers), _archerId(archerId), _category(categories.value(0))
{
    setObjectName(QStringLiteral("addCustomComponent"));
    setWindowTitle(QStringLiteral("Add your own"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(titleLabel(QStringLiteral("Add your own"), 1.2));
    _problem = new FormProblem;
    column->addWidget(_problem);
    if (categories.size() >= 2) {
        OptionPickerField<QString>::Items items;
        for (const QString &category : categories)
            items.options.push_back(category);
        items.labelOf = [](const QString &category) { return category; };
        items.value = _category;
        // A cleared choice keeps the previous category, so submit() still has one to save.
        items.onChanged = [this](const std::optional<QString> &category) {
            if (category)
                _category = *category;
        };
        _type = new OptionPickerField<QString>(pickerOptions(QStringLiteral("Type")), std::move(items));
        column->addWidget(_type);
    }
    _brand = labelledEdit(column, QStringLiteral("Brand"));
    _model = labelledEdit(column, QStringLiteral("Model"));
    _modelError = errorLine(column);
    _grains = labelledEdit(column, QStringLiteral("Weight (gr)"), QStringLiteral("gr"));
    _grainsError = errorLine(column);
    // textEdited fires for user input but not for setText(), so the rewrite does not call itself
    // again. setText() moves the cursor to the end, hence the saved position: without it, typing
    // in the middle of a word would jump.
    for (QLineEdit *edit : {_brand, _model})
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
            const int at = edit->cursorPosition();
            edit->setText(capitalisedWords(text));
            edit->setCursorPosition(at);
        });
    connect(_grains, &QLineEdit::textEdited, _grains, [this](const QString &text) {
        const QString kept = filterDecimalInput(text, false);
        // Rewritten only when the filter removed something, so ordinary typing leaves the cursor
        // alone.
        if (kept != text)
            _grains->setText(kept);
    });

    auto *buttons = new QDialogButtonBox;
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    setButtonVariant(cancel, "destructiveText");
    // ActionRole leaves closing to submit(), which accepts the dialog only after a successful
    // save.
    QPushButton *add = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::ActionRole);
    add->setObjectName(QStringLiteral("addCustom"));
    add->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &AddCustomComponentDialog::submit);
    column->addWidget(buttons);
    setMinimumWidth(360);
}

// The label is the only place the message is kept; an empty text means no error.
std::optional<QString> AddCustomComponentDialog::modelError() const
{
    return _modelError->text().isEmpty() ? std::nullopt : std::optional<QString>(_modelError->text());
}

std::optional<QString> AddCustomComponentDialog::grainsError() const
{
    return _grainsError->text().isEmpty() ? std::nullopt : std::optional<QString>(_grainsError->text());
}

// Checks both fields before returning, so two mistakes show together and a corrected field loses
// its old message.
void AddCustomComponentDialog::submit()
{
    const std::optional<QString> modelProblem = customModelProblem(_model->text());
    const std::optional<QString> grainsProblem = customGrainsProblem(_grains->text());
    showError(_modelError, modelProblem);
    showError(_grainsError, grainsProblem);
    if (modelProblem || grainsProblem)
        return;
    CustomComponent component;
    component.archerId = _archerId;
    component.category = _category;
    component.brand = _brand->text().trimmed();
    component.model = _model->text().trimmed();
    component.grains = parseNum(_grains->text(), 0);
    CustomComponent saved;
    // When storing fails the dialog stays open with its input and `_added` remains empty.
    if (!tryStore(QStringLiteral("Add your own component"), _problem,
                  [&] { saved = _archers.saveCustomComponent(component); }))
        return;
    // Taken from the record the repository returned, not from the typed one. It is set before
    // accept(), because the finish handler in openComponentPicker reads added().
    _added = componentFromCustom(saved);
    accept();
}
