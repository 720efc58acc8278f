/*
 * Shows one inner card at a time, the setup checklist or the tuning path, and replaces it as the
 * archer's data changes. load() reads the hidden setting into the flags, and rebuild() turns those
 * flags and the repositories' current data into a fresh inner card, or hides the widget.
 * Repository signals ask for a rebuild through _rebuildSoon, while a restore reloads the setting
 * first, as rebuild() does not read it. Hiding stores the setting before the flag changes.
 */
#include "features/onboarding/ui/getting_started_card.h"

#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "data/tuning_repository.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/box_layouts.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"
#include "widgets/placed_visibility.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shared by load(), hideCard() and bringBack(), which have to agree on the key and on "1" as the
// hidden value.
const QString hiddenKey = QStringLiteral("getting_started_hidden");

} // namespace

// Made on the first call and kept for the rest of the process, so cards created at different times
// connect to the same counter.
RestoreCounter &GettingStartedCard::restored()
{
    static RestoreCounter counter;
    return counter;
}

void GettingStartedCard::bringBack(AppDatabase &db)
{
    // Written before the counter goes up: the cards read the setting again when they hear the
    // signal, and if the write throws, no card is told.
    db.setSetting(hiddenKey, QStringLiteral("0"));
    restored().increment();
}

GettingStartedCard::GettingStartedCard(ServiceRegistry &services, std::optional<SetupChecklist::ChooseGear> chooseGear,
                                       QWidget *parent)
    : QWidget(parent)
    , _services(services)
    , _chooseGear(std::move(chooseGear))
    , _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("gettingStartedCard"));
    _layout->setContentsMargins(0, 0, 0, 0);
    const auto queue = [this] { _rebuildSoon.request(); };
    connect(&services.get<ArcherRepository>(), &Repository::changed, this, queue);
    connect(&services.get<ProfileRepository>(), &Repository::changed, this, queue);
    // The tuning repository may be absent; the other two are fetched with get() and are required.
    if (auto *tuning = services.find<TuningRepository>())
        connect(tuning, &Repository::changed, this, queue);
    connect(&restored(), &RestoreCounter::changed, this, [this] {
        load();
        rebuild();
    });
    load();
    rebuild();
}

// Without a database, or when the first read fails, _loaded stays false and rebuild() keeps the
// card out of sight. A setting that was never stored is an empty optional, which does not equal
// "1", so the card counts as not hidden.
void GettingStartedCard::load()
{
    AppDatabase *db = _services.find<AppDatabase>();
    if (!db)
        return;
    try {
        const std::optional<QString> value = db->getSetting(hiddenKey);
        _hidden = value == QStringLiteral("1");
        _loaded = true;
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Setup checklist"), error);
    }
}

void GettingStartedCard::rebuild()
{
    // A step done changes what this card shows: the keys that were on the old card, or
    // went with it, go on to the next step of the new one.
    const bool keysGoOn = _content && isVisible() && FocusLanding::keysLostOrInside(_content);
    if (_content) {
        // Hidden at once, so that it takes no room beside its successor, but deleted later,
        // because this call may come from a signal sent inside the old card. Clearing the pointer
        // keeps the next rebuild from touching it.
        _content->hide();
        _content->deleteLater();
        _content = nullptr;
    }
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    if (!_loaded || _hidden || !archer) {
        setVisible(false);
        return;
    }
    const auto &profiles = _services.get<ProfileRepository>();
    const SetupStatus status = SetupStatus::from(profiles.arrows(), profiles.bows(), archer);
    // Without an active bow the id is -1. tuningCard() gives null when the repository has no bow
    // of that id, and the whole widget is then hidden.
    _content = status.complete() ? tuningCard(archer->activeBowId.value_or(-1)) : setupCard(status);
    if (!_content) {
        setVisible(false);
        return;
    }
    _layout->addWidget(_content);
    setVisibleInPage(this, true);
    // Shown now, not from the queued show a layout gives a new child: a request to lay
    // it out that arrives while it is still hidden is dropped, and its rows would keep
    // the height they had before it grew.
    _content->show();
    if (!keysGoOn)
        return;
    // The search tells the two kinds of card apart: setupCard() puts a SetupChecklist inside its
    // frame.
    if (auto *checklist = _content->findChild<SetupChecklist *>())
        checklist->handKeysToNextStep();
    else
        FocusLanding::focusFirstControlSoon(_content); // the tuning path, once the setup is done
}

QWidget *GettingStartedCard::tuningCard(qint64 activeBowId)
{
    const std::optional<BowProfile> bow = _services.get<ProfileRepository>().bowById(activeBowId);
    if (!bow)
        return nullptr;
    // The callback is kept by the tuning card and may be called when this widget is gone, hence
    // the guarded pointer.
    QPointer<GettingStartedCard> self(this);
    // The callback receives a page it has to place: it goes to the navigation stack around this
    // card, or is deleted when there is none, since nobody else would free it.
    return PageBuilders::of(_services).makeTuningPathCard(*bow, [self](QWidget *page) {
        NavigationStack *stack = self ? NavigationStack::of(self) : nullptr;
        if (stack)
            stack->push(page);
        else
            delete page;
    });
}

// The frame is returned without a parent; rebuild() adds it to the layout, which gives it to this
// widget.
QWidget *GettingStartedCard::setupCard(const SetupStatus &status)
{
    auto *card = new QFrame;
    setStyleRole(card, "card");
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new StockIconBox(QStringLiteral("rocket_launch"), 22, &ColorScheme::primary));
    // With 1 step done out of 3 items the title reads "Get set up (1 of 3)". It needs no updating
    // in place, as a change of the data builds a new card.
    auto *title = styledText(QStringLiteral("Get set up (%1 of %2)").arg(status.doneCount()).arg(status.items().size()),
                             nullptr, 1.15, 600);
    title->setObjectName(QStringLiteral("gettingStartedTitle"));
    head->addWidget(title, 1);
    auto *hide = profiles::textButton(QStringLiteral("Hide"));
    hide->setObjectName(QStringLiteral("hideGettingStarted"));
    // Hiding rebuilds the card that holds this button, so it waits until the click has been fully
    // handled. With `this` as the context, the call is dropped if the widget goes first.
    connect(hide, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { hideCard(); }); });
    head->addWidget(hide);
    column->addLayout(head);
    column->addWidget(styledText(QStringLiteral("Your bow and arrows drive the tuning, coaching and speed tools -- every "
                                                "session is tied to the ones you pick. It takes a couple of minutes."),
                                 "muted", 0.9));
    column->addWidget(new SetupChecklist(_services, _chooseGear));
    return card;
}

void GettingStartedCard::hideCard()
{
    AppDatabase *db = _services.find<AppDatabase>();
    if (!db)
        return;
    // Looked up while the card is still in place, before rebuild() hides it, and guarded in case
    // the area goes away meanwhile.
    const QPointer<QWidget> messages = messageArea(this);
    try {
        // If the setting cannot be stored, the error is logged and the card stays, so it does not
        // vanish now just to return at the next start.
        db->setSetting(hiddenKey, QStringLiteral("1"));
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Setup checklist"), error);
        return;
    }
    _hidden = true;
    rebuild();
    if (messages)
        showMessageBar(messages, QStringLiteral("Hidden. You can bring the setup checklist back under Profile > About."),
                       4000);
}
