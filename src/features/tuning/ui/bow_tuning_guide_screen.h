#pragma once

#include "data/models/bow_profile.h"
#include "features/tuning/bow_tuning_systems.h"
#include "features/tuning/tear_reader.h"
#include "features/tools/ui/common/tool_page.h"

#include <optional>

class ServiceRegistry;

// How the archer's own bow is tuned: its maker's system, the fix for each tear,
// the maker's steps, details, open points and sources, and the maker's other systems.
class BowTuningGuideScreen : public ToolPage
{
    Q_OBJECT
public:
    BowTuningGuideScreen(ServiceRegistry &services, BowProfile bow, TearDir initialTear, QWidget *parent = nullptr);

    static std::optional<BowTuningSystem> systemFor(const BowProfile &bow) { return systemForBow(bow); }
    std::optional<BowTuningSystem> _system() const;
    TearDir tear() const { return _tear; }
    void setTear(TearDir tear);
    void chooseSystem(const QString &id);
    // Opens a source's address; says so when that fails.
    void openSource(const TuningSource &source);

    // The fix for a tear in the system's own terms.
    static QString correction(const BowTuningSystem &system, TearDir tear);
    // At most 60 characters, else the first 57 trimmed and "...".
    static QString shortFact(const QString &text);

protected:
    void buildBody(QVBoxLayout *column) override;

private:
    ServiceRegistry &_services;
    BowProfile _bow;
    TearDir _tear;
    std::optional<QString> _chosenId;
};
