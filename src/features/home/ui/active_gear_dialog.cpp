/*
 * Lets the user change the bow and arrow an archer has in use. Both pickers write into one shared
 * working choice, and the archer's store receives that choice only through the Save handler, as a
 * set of changes. The picker callbacks hold the profile store and the registry by pointer or
 * reference, so both must outlive the dialog. The page that opened it is held weakly and checked
 * before each use.
 */
#include "features/home/ui/active_gear_dialog.h"

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/service_registry.h"
#include "support/sync_trigger.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/box_layouts.h"
#include "widgets/form_controls.h"
#include "widgets/option_picker.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using GearId = std::optional<qint64>;
using GearPicker = OptionPickerField<GearId>;

// The working choice of the open dialog.
struct GearChoice
{
    // Empty stands for "None", both as a starting value and as a choice to save.
    GearId bowId;
    GearId arrowId;
};

// Serves bows and arrows alike, as all it needs of a profile is its id. `nameOf` must also accept
// the empty id, because "None" is an ordinary option here, and `add` is given a callback to report
// the new profile's id.
template<class Profile>
GearPicker *gearPicker(const QString &label, const QList<Profile> &visible, const GearId &current,
                       std::function<QString(const GearId &)> nameOf, const QString &addLabel,
                       std::function<void(std::function<void(qint64)>)> add,
                       std::function<void(const GearId &)> chosen)
{
    GearPicker::Items items;
    // The empty id goes first, so two visible bows give three options.
    items.options.push_back(std::nullopt);
    for (const Profile &profile : visible)
        items.options.push_back(profile.id);
    items.labelOf = std::move(nameOf);
    items.value = current;
    items.addLabel = addLabel;
    // Adapts the id types: the add flow reports a plain id, while the picker expects an optional
    // one.
    items.onAdd = [add = std::move(add)](std::function<void(const GearId &)> added) {
        add([added = std::move(added)](qint64 id) { added(GearId(id)); });
    };
    // The value is an optional around an optional id. No value at all and the "None" option both
    // reach `chosen` as the empty id.
    items.onChanged = [chosen = std::move(chosen)](const std::optional<GearId> &value) {
        chosen(value.value_or(std::nullopt));
    };
    OptionPickerFieldBase::Options options;
    options.label = label;
    options.placeholder = QStringLiteral("None");
    auto *picker = new GearPicker(options, std::move(items));
    picker->setObjectName(label);
    return picker;
}

} // namespace

QDialog *pickActiveGear(QWidget *context, ServiceRegistry &services, const ArcherProfile &archer)
{
    const ProfileRepository &profiles = services.get<ProfileRepository>();
    // Shared, because the callbacks below still use it after this function has returned.
    auto choice = std::make_shared<GearChoice>();
    // The working ids, kept only while they name a loaded bow or arrow.
    if (profiles.bowById(archer.activeBowId))
        choice->bowId = archer.activeBowId;
    // An id whose profile is gone leaves the choice empty: the picker starts at "None", and Save
    // then clears the stored id as well.
    if (profiles.arrowById(archer.activeArrowId))
        choice->arrowId = archer.activeArrowId;

    // The parent is the window and not the page, so the dialog can outlive the page; hence the
    // weak pointer below.
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("activeGearDialog"));
    dialog->setWindowTitle(QStringLiteral("Active gear"));
    dialog->setMinimumWidth(380);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(0);
    column->addWidget(styledText(QStringLiteral("Active gear"), nullptr, 1.3, 600));
    column->addSpacing(16);

    const QPointer<QWidget> owner(context);
    const ProfileRepository *store = &profiles;
    column->addWidget(gearPicker<BowProfile>(
        QStringLiteral("Bow"), profiles.bows(), choice->bowId,
        [store](const GearId &id) {
            // Read from the store whenever a label is asked for, not from the list passed above.
            // An id the store cannot find reads "None".
            const std::optional<BowProfile> bow = id ? store->bowById(id) : std::nullopt;
            return bow ? bow->displayName() : QStringLiteral("None");
        },
        QStringLiteral("Add a new bow..."),
        [owner, &services](std::function<void(qint64)> added) {
            if (owner)
                addBowFromPicker(owner, services, std::move(added));
        },
        [choice](const GearId &id) { choice->bowId = id; }));
    column->addSpacing(12);
    column->addWidget(gearPicker<ArrowProfile>(
        QStringLiteral("Arrow"), profiles.arrows(), choice->arrowId,
        [store](const GearId &id) {
            const std::optional<ArrowProfile> arrow = id ? store->arrowById(id) : std::nullopt;
            return arrow ? arrow->displayName() : QStringLiteral("None");
        },
        QStringLiteral("Add a new arrow..."),
        [owner, &services](std::function<void(qint64)> added) {
            if (owner)
                addArrowFromPicker(owner, services, std::move(added));
        },
        [choice](const GearId &id) { choice->arrowId = id; }));
    column->addSpacing(20);

    auto *problem = new FormProblem;
    problem->setObjectName(QStringLiteral("gearProblem"));
    column->addWidget(problem);

    auto *buttons = new QDialogButtonBox;
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("gearCancel"));
    setButtonVariant(cancel, "destructiveText");
    QPushButton *save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("gearSave"));
    save->setDefault(true);
    // Only the gear goes to the archer as stored at Save: a rename or any other edit
    // pulled while the dialog was open stays. A failed save keeps the dialog open.
    const std::optional<qint64> archerId = archer.id;
    // The dialog is the connection's context, so the handler and its share of the choice go away
    // with it.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, problem, &services, archerId, choice] {
        ArcherProfileChanges changes;
        // An id and its clear flag are always opposites: bow 7 goes as id 7 with the flag off,
        // "None" as an empty id with the flag on.
        changes.activeBowId = choice->bowId;
        changes.clearActiveBow = !choice->bowId;
        changes.activeArrowId = choice->arrowId;
        changes.clearActiveArrow = !choice->arrowId;
        const bool saved = profiles::tryStore(QStringLiteral("Active gear"), problem, [&] {
            // Thrown inside the call that tryStore guards, so an archer without an id takes the
            // same path as a store failure.
            if (!archerId)
                throw StoreError(StoreError::Kind::Deleted, QStringLiteral("The archer was never stored"));
            services.get<ArcherRepository>().change(*archerId, changes);
        });
        if (saved)
            dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);

    // A page that was closed or hidden in the meantime asks for no sync, even after a successful
    // save.
    whenDialogFinishes(dialog, context, [&services, owner](int result) {
        if (result == QDialog::Accepted && owner && owner->isVisible())
            requestSyncNow(services);
    });
    dialog->open();
    return dialog;
}
