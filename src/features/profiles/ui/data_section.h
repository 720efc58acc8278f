#pragma once

#include "widgets/expandable_section.h"

#include <QString>

class RunButton;
class ServiceRegistry;

namespace profiles {

class CardRow;

// What the Profile page's "Data" section shows: the catalogs' status, the tournament
// schedules' last refresh or its error, the sync's line (signed in only), and which
// of their works runs.
struct DataSectionState
{
    QString catalogStatus;
    bool catalogsRefreshing = false;
    QString eventLine;
    bool eventError = false;
    bool eventsRefreshing = false;
    bool syncRow = false; // signed in
    QString syncLine;
    bool syncRunning = false;

    static DataSectionState read(const ServiceRegistry &services);
};

// The "Data" section of the Profile page: manufacturer catalogs, tournament schedules
// and (signed in) your data, each row ending in a button that starts its work and
// turns while it runs. It is brought up to date in place, so that a button keeps the
// keys through its work and the section stays open; a section made for one sync row
// shows states with the same one.
class DataSection final : public CollapsibleSection
{
    Q_OBJECT
public:
    DataSection(ServiceRegistry &services, const DataSectionState &state, QWidget *parent = nullptr);

    bool hasSyncRow() const { return _sync != nullptr; }
    void showState(const DataSectionState &state);

private:
    struct Rows
    {
        CardRow *catalogs;
        RunButton *checkCatalogs;
        CardRow *events;
        RunButton *refreshEvents;
        CardRow *sync = nullptr;
        RunButton *syncNow = nullptr;
    };
    static Rows makeRows(ServiceRegistry &services, bool syncRow);
    DataSection(const Rows &rows, QWidget *parent);

    CardRow *_catalogs;
    RunButton *_checkCatalogs;
    CardRow *_events;
    RunButton *_refreshEvents;
    CardRow *_sync;
    RunButton *_syncNow;
};

} // namespace profiles
