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
// keys through its work and the section stays open. The sync row is there or not for
// good: a sign-in or sign-out calls for a new section.
class DataSection final : public CollapsibleSection
{
    Q_OBJECT
public:
    DataSection(ServiceRegistry &services, const DataSectionState &state, QWidget *parent = nullptr);

    void showState(const DataSectionState &state);

private:
    struct Rows
    {
        CardRow *catalogs = nullptr;
        RunButton *checkCatalogs = nullptr;
        CardRow *events = nullptr;
        RunButton *refreshEvents = nullptr;
        CardRow *sync = nullptr;
        RunButton *syncNow = nullptr;
    };
    static Rows makeRows(ServiceRegistry &services, bool syncRow);
    DataSection(const Rows &rows, QWidget *parent);

    Rows _rows;
};

} // namespace profiles
