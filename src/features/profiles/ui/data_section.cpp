/*
 * Turns the state of catalogs, tournament schedules and sync into a section of rows with start
 * buttons. DataSectionState::read() takes a snapshot from the services, the constructor builds the
 * rows, and showState() writes a snapshot into them as often as needed. A button starts work but
 * changes no text here; progress appears when the owner reads a new state and passes it in. Each
 * service is optional and is looked up at the moment it is needed.
 */
#include "features/profiles/ui/data_section.h"

#include "data/catalog/catalog_store.h"
#include "features/profiles/profile_links.h"
#include "features/profiles/profile_rules.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/frame_pacer.h"
#include "widgets/run_button.h"

#include <QLabel>
#include <QLocale>

namespace profiles {

// A service that is not registered leaves its fields at their defaults, so the result can be shown
// in any case.
DataSectionState DataSectionState::read(const ServiceRegistry &services)
{
    DataSectionState state;
    if (const CatalogStore *catalogs = services.find<CatalogStore>()) {
        state.catalogStatus = catalogs->status();
        state.catalogsRefreshing = catalogs->refreshing();
    }
    state.eventLine = QStringLiteral("Not fetched yet");
    if (const EventsLink *events = services.find<EventsLink>()) {
        state.eventsRefreshing = events->refreshing();
        // An error wins over the time of the last refresh: if a refresh worked and a later one
        // reports an error, the line shows the error. With neither, "Not fetched yet" stays.
        if (events->refreshError()) {
            state.eventLine = *events->refreshError();
            state.eventError = true;
        } else if (const std::optional<QDateTime> last = events->lastRefresh()) {
            const QLocale locale;
            state.eventLine = QStringLiteral("Updated ") + locale.toString(last->date(), QStringLiteral("MMM d, yyyy"))
                              + QStringLiteral(" ") + locale.toString(last->time(), QLocale::ShortFormat);
        }
    }
    const AccountLink *account = services.find<AccountLink>();
    // Being signed in is what decides on the row. Without a SyncLink the line is still written,
    // from a default snapshot.
    state.syncRow = account && account->signedIn();
    if (state.syncRow) {
        SyncSnapshot snapshot;
        if (const SyncLink *sync = services.find<SyncLink>())
            snapshot = {sync->running(), sync->lastProblem(), sync->status()};
        state.syncLine = syncStatusText(snapshot);
        state.syncRunning = snapshot.running;
    }
    return state;
}

// Static, because the rows must exist before the section does: the base class takes them in its
// constructor. Without `syncRow` both sync pointers stay null.
DataSection::Rows DataSection::makeRows(ServiceRegistry &services, bool syncRow)
{
    TimerScheduler *timers = FrameTime::of(services).timers;
    // What a press starts is looked up when it comes.
    const auto runButton = [&services, timers](const QString &name, const std::function<void(ServiceRegistry &)> &work) {
        auto *button = new RunButton(QStringLiteral("⟳"), name, timers);
        // `services` is captured by reference and has to outlive the button. `work` is copied, as
        // the caller's function object is a temporary.
        QObject::connect(button, &RunButton::run, button, [&services, work] { work(services); });
        return button;
    };
    Rows rows;
    rows.checkCatalogs = runButton(QStringLiteral("Check for updates"), [](ServiceRegistry &registry) {
        if (CatalogStore *catalogs = registry.find<CatalogStore>())
            catalogs->refresh();
    });
    rows.catalogs = new CardRow(roundGlyph(QStringLiteral("☁")), QStringLiteral("Manufacturer catalogs"), QString(),
                                rows.checkCatalogs, nullptr);
    rows.refreshEvents = runButton(QStringLiteral("Refresh now"), [](ServiceRegistry &registry) {
        if (EventsLink *events = registry.find<EventsLink>())
            events->refresh();
    });
    rows.events = new CardRow(roundGlyph(QStringLiteral("↻")), QStringLiteral("Tournament schedules"), QString(),
                              rows.refreshEvents, nullptr);
    if (syncRow) {
        rows.syncNow = runButton(QStringLiteral("Sync now"), [](ServiceRegistry &registry) {
            if (SyncLink *sync = registry.find<SyncLink>())
                sync->sync();
        });
        rows.sync = new CardRow(roundGlyph(QStringLiteral("⇅")), QStringLiteral("Your data"), QString(), rows.syncNow,
                                nullptr);
    }
    return rows;
}

DataSection::DataSection(ServiceRegistry &services, const DataSectionState &state, QWidget *parent)
    : DataSection(makeRows(services, state.syncRow), parent)
{
    // The rows were made with empty subtitles; this fills them in and sets the buttons running or
    // idle.
    showState(state);
}

// The base class is built before _rows, so the list is made from the parameter. Section and _rows
// then hold the same widgets.
DataSection::DataSection(const Rows &rows, QWidget *parent)
    : CollapsibleSection(QStringLiteral("Data"), QStringLiteral("Catalogs, schedules and sync"),
                         rows.sync ? std::vector<QWidget *>{rows.catalogs, rows.events, rows.sync}
                                   : std::vector<QWidget *>{rows.catalogs, rows.events},
                         false, parent),
      _rows(rows)
{
    setObjectName(QStringLiteral("dataSection"));
}

// Goes by the rows that were built, not by state.syncRow, so a snapshot from after a sign-in or
// sign-out cannot add or remove the sync row.
void DataSection::showState(const DataSectionState &state)
{
    const auto subtitle = [](CardRow *row, const QString &text) {
        row->subtitleLabel()->setText(text);
        // An empty line is hidden, so that it takes no height in the row.
        row->subtitleLabel()->setVisible(!text.isEmpty());
    };
    subtitle(_rows.catalogs, state.catalogStatus);
    _rows.checkCatalogs->setRunning(state.catalogsRefreshing);
    subtitle(_rows.events, state.eventLine);
    // Set on each call in both directions, so the error look goes away once a refresh succeeds.
    setStyleRole(_rows.events->subtitleLabel(), state.eventError ? "errorText" : "muted");
    _rows.refreshEvents->setRunning(state.eventsRefreshing);
    if (_rows.sync) {
        subtitle(_rows.sync, state.syncLine);
        _rows.syncNow->setRunning(state.syncRunning);
    }
}

} // namespace profiles
