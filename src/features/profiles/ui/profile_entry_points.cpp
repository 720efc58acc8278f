/*
 * Opens the profile forms in sheets, leads to the bow page and builds two settings cards. A form
 * reports through its signals: saved or done closes the sheet with a value, deleted rejects it,
 * and the callers read the mere presence of a value as "saved". Most openers return at once;
 * showBowForm() waits for the sheet and returns the bow. The two "add from picker" functions also
 * work out the id of the new record once the sheet has closed, and hand it to their callback.
 */
#include "features/profiles/ui/profile_entry_points.h"

#include "data/app_database.h"
#include "data/profile_repository.h"
#include "features/onboarding/ui/getting_started_card.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/ui/bow/bow_detail_screen.h"
#include "features/profiles/ui/forms/arrow_form.h"
#include "features/profiles/ui/forms/bow_form.h"
#include "features/profiles/ui/forms/gear_form.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/error_log.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/message_bar.h"
#include "widgets/archer_avatar.h"
#include "widgets/brand/brand_marks.h"
#include "support/service_registry.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace profiles;

namespace {

AdaptiveSheetOptions formSheetOptions()
{
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    return options;
}

// Opens `form` (built inside the sheet) scrollable, with the drag handle, and returns
// at once: the control that asked may go while the sheet is open. `closed` gets whether
// the form closed the sheet (saved) unless `context` went first.
void openSheet(QWidget *context, const std::function<QWidget *(AdaptiveSheet &)> &form,
               std::function<void(bool saved)> closed = {})
{
    // `form` is captured by reference, so it has to run before this function returns, while
    // `closed` is moved into the callback because it runs later.
    openAdaptiveSheet([&form](AdaptiveSheet &sheet) -> QWidget * { return scrolling(form(sheet)); }, context,
                      [closed = std::move(closed)](const std::optional<QVariant> &value) {
                          // Only the presence of a value counts, not what it holds; the forms here
                          // close with true after saving.
                          if (closed)
                              closed(value.has_value());
                      },
                      formSheetOptions());
}

// The same, returning once the sheet has closed.
void runSheet(QWidget *context, const std::function<QWidget *(AdaptiveSheet &)> &form)
{
    // Because this waits for the sheet, callers may let their form callbacks write to local
    // variables.
    showAdaptiveSheet([&form](AdaptiveSheet &sheet) -> QWidget * { return scrolling(form(sheet)); }, context,
                      formSheetOptions());
}

// Finds the record added since `before` was taken. With ids 2 and 5 before and 2, 5, 6 and 8 now,
// the result is 8; when nothing is new it is empty. Items without an id are skipped.
template<class Model>
std::optional<qint64> largestNewId(const QList<Model> &items, const QSet<qint64> &before)
{
    std::optional<qint64> largest;
    for (const Model &item : items)
        if (item.id && !before.contains(*item.id) && (!largest || *item.id > *largest))
            largest = item.id;
    return largest;
}

// The snapshot that largestNewId() compares against, taken before a form opens.
template<class Model>
QSet<qint64> idsOf(const QList<Model> &items)
{
    QSet<qint64> ids;
    for (const Model &item : items)
        if (item.id)
            ids.insert(*item.id);
    return ids;
}

} // namespace

namespace {

// The bow form in `sheet`, which it closes once saved (handing the saved bow to
// `saved`) or deleted.
QWidget *bowFormIn(AdaptiveSheet &sheet, ServiceRegistry &services, const std::optional<BowProfile> &bow,
                   const std::function<void(const BowProfile &)> &saved)
{
    auto *form = new BowForm(services, bow);
    // The sheet is the connection's context, so the handler ends with it. `saved` runs before
    // closeWith(), so the stored bow is already noted when the closing callback looks for it.
    QObject::connect(form, &BowForm::saved, &sheet, [saved, &sheet](const BowProfile &stored) {
        if (saved)
            saved(stored);
        sheet.closeWith(QVariant(true));
    });
    // Deleting rejects the sheet, so callers do not take it for a save.
    QObject::connect(form, &BowForm::deleted, &sheet, [&sheet] { sheet.reject(); });
    return form;
}

} // namespace

// Returns the stored bow, or nothing when the sheet was dismissed or the bow deleted. The lambda
// writes to the local `result`, which works because runSheet() does not return before the sheet is
// closed; openSheet() could not be used here.
std::optional<BowProfile> showBowForm(QWidget *context, ServiceRegistry &services, const std::optional<BowProfile> &bow)
{
    std::optional<BowProfile> result;
    runSheet(context, [&](AdaptiveSheet &sheet) {
        return bowFormIn(sheet, services, bow, [&result](const BowProfile &saved) { result = saved; });
    });
    return result;
}

void openBowForm(QWidget *context, ServiceRegistry &services, const std::optional<BowProfile> &bow)
{
    openSheet(context, [&](AdaptiveSheet &sheet) { return bowFormIn(sheet, services, bow, {}); });
}

namespace {

// The arrow form in `sheet`, which it closes once saved or deleted.
QWidget *arrowFormIn(AdaptiveSheet &sheet, ServiceRegistry &services, const std::optional<ArrowProfile> &arrow)
{
    // The handler takes no record from the signal, so addArrowFromPicker() finds the new arrow by
    // comparing ids.
    auto *form = new ArrowForm(services, arrow);
    QObject::connect(form, &ArrowForm::saved, &sheet, [&sheet] { sheet.closeWith(QVariant(true)); });
    QObject::connect(form, &ArrowForm::deleted, &sheet, [&sheet] { sheet.reject(); });
    return form;
}

} // namespace

void showArrowForm(QWidget *context, ServiceRegistry &services, const std::optional<ArrowProfile> &arrow)
{
    openSheet(context, [&](AdaptiveSheet &sheet) { return arrowFormIn(sheet, services, arrow); });
}

void showGearForm(QWidget *context, ServiceRegistry &services, const ArcherProfile &archer,
                  const std::optional<GearItem> &item, std::optional<qint64> defaultBowId)
{
    // The arguments are captured by reference for building the form only; the handler that stays
    // connected holds nothing but the sheet.
    openSheet(context, [&](AdaptiveSheet &sheet) {
        auto *form = new GearForm(services, archer, defaultBowId, item);
        QObject::connect(form, &GearForm::done, &sheet, [&sheet] { sheet.closeWith(QVariant(true)); });
        return form;
    });
}

void showFriendForm(QWidget *context, ServiceRegistry &services, const ArcherProfile &archer,
                    const std::optional<RosterFriend> &partner)
{
    openSheet(context, [&](AdaptiveSheet &sheet) {
        auto *form = new FriendForm(services, archer, partner);
        QObject::connect(form, &FriendForm::done, &sheet, [&sheet] { sheet.closeWith(QVariant(true)); });
        return form;
    });
}

// `start` serves as a template: its values fill the form, but the copy loses its id, so saving
// does not address the original bow. `added` gets the new id, and is not called when the sheet
// closes unsaved or no id can be found.
void addBowFromPicker(QWidget *context, ServiceRegistry &services, std::function<void(qint64 id)> added,
                      const std::optional<BowProfile> &start)
{
    ProfileRepository *profiles = &services.get<ProfileRepository>();
    std::optional<BowProfile> draft = start;
    if (draft)
        draft->id.reset();
    // The saved bow names its id; a form that closed saved without one left the new row
    // to be found among the bows.
    auto savedId = std::make_shared<std::optional<qint64>>();
    openSheet(
        context,
        [&](AdaptiveSheet &sheet) {
            return bowFormIn(sheet, services, draft, [savedId](const BowProfile &saved) { *savedId = saved.id; });
        },
        [profiles, savedId, before = idsOf(profiles->bows()), added = std::move(added)](bool saved) {
            if (!saved)
                return;
            std::optional<qint64> id = *savedId;
            if (!id) {
                // The list is reloaded first, so the search runs on the stored bows and not on an
                // earlier state.
                profiles->load();
                id = largestNewId(profiles->bows(), before);
            }
            if (id && added)
                added(*id);
        });
}

void addArrowFromPicker(QWidget *context, ServiceRegistry &services, std::function<void(qint64 id)> added)
{
    ProfileRepository *profiles = &services.get<ProfileRepository>();
    openSheet(
        context, [&](AdaptiveSheet &sheet) { return arrowFormIn(sheet, services, std::nullopt); },
        [profiles, before = idsOf(profiles->arrows()), added = std::move(added)](bool saved) {
            if (!saved)
                return;
            if (const std::optional<qint64> id = largestNewId(profiles->arrows(), before); id && added)
                added(*id);
        });
}

// The page is built from the id alone, so a bow that was never stored opens nothing.
void openBowPage(QWidget *context, ServiceRegistry &services, const BowProfile &bow)
{
    if (bow.id)
        openDetail(context, new BowDetailScreen(services, *bow.id));
}

// The box reflects the SharingLink service. When none is registered it is unchecked and disabled,
// so the setting cannot be changed.
QWidget *makeAnalysisSharingCard(ServiceRegistry &services)
{
    auto *card = new QFrame;
    card->setProperty("role", QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    auto *toggle = new QCheckBox(QStringLiteral("Help improve the analyses"));
    SharingLink *sharing = services.find<SharingLink>();
    toggle->setChecked(sharing && sharing->sharing());
    toggle->setEnabled(sharing != nullptr);
    // Connected after setChecked(), so showing the current state does not write it back through
    // setSharing().
    QObject::connect(toggle, &QCheckBox::toggled, card, [sharing](bool on) {
        if (sharing)
            sharing->setSharing(on);
    });
    column->addWidget(toggle);
    return card;
}

// The buttons keep a reference to `services`, which must outlive the card. The card is the context
// of their connections, so they end with it.
QWidget *makeAboutCard(ServiceRegistry &services)
{
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    auto *head = new QHBoxLayout;
    head->addWidget(new BrandMark(36));
    auto *names = new QVBoxLayout;
    names->addWidget(titleLabel(QStringLiteral("Quivora"), 1.15));
    names->addWidget(mutedLabel(QStringLiteral("Version 1.82.0")));
    head->addLayout(names, 1);
    column->addLayout(head);
    auto *tour = textButton(QStringLiteral("Take the app tour"));
    tour->setIcon(stockIcon(QStringLiteral("timeline"), QPalette::Highlight));
    tour->setIconSize(QSize(18, 18));
    QObject::connect(tour, &QPushButton::clicked, card, [card, &services] { WalkthroughScreen::show(card, services); });
    column->addWidget(tour, 0, Qt::AlignLeft);
    auto *checklist = textButton(QStringLiteral("Show the setup checklist on Home"));
    checklist->setIcon(stockIcon(QStringLiteral("checklist"), QPalette::Highlight));
    checklist->setIconSize(QSize(18, 18));
    QObject::connect(checklist, &QPushButton::clicked, card, [card, &services] {
        if (AppDatabase *db = services.find<AppDatabase>()) {
            try {
                GettingStartedCard::bringBack(*db);
            } catch (const std::exception &error) {
                // A failure is logged and ends the handler, so the message that the checklist is
                // back does not appear after an error.
                ErrorLog::record(QStringLiteral("Setup checklist"), error);
                return;
            }
        }
        showMessageBar(card, QStringLiteral(
            "The setup checklist is back on Home (once there is still something to set up or tune)."), 4000);
    });
    column->addWidget(checklist, 0, Qt::AlignLeft);
    column->addWidget(mutedLabel(QStringLiteral(
        "Everything for your season in one place: score your rounds, dial in a sight tape, tune your bow and track your "
        "groups over time -- with a form check that gives you real feedback on your shot.")));
    column->addWidget(titleLabel(QStringLiteral("What's new in 1.82.0"), 1.0));
    for (const char *note : {"Profiles for every archer you shoot for, each with their own bows and arrows.",
                             "Bow and arrow forms that fill in from the built-in catalogs.",
                             "Light and dark themes that follow your system."})
        column->addWidget(plainLabel(QStringLiteral("·  ") + QString::fromUtf8(note)));
    auto *privacy = textButton(QStringLiteral("Privacy Policy"));
    QObject::connect(privacy, &QPushButton::clicked, card, [] {
        const QUrl url(privacyPageAddress());
        // The address goes to the desktop only as a web page; with another scheme, or none, the
        // button does nothing.
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
            QDesktopServices::openUrl(url);
    });
    column->addWidget(privacy, 0, Qt::AlignLeft);
    return card;
}
