#pragma once

#include "coaching/arrow_consistency.h"
#include "features/tools/ui/common/tool_page.h"

class ServiceRegistry;

// Which numbered arrow keeps landing away from the rest of its groups, recomputed
// from every round at each rebuild.
class ArrowConsistencyScreen : public ToolPage
{
    Q_OBJECT
public:
    explicit ArrowConsistencyScreen(ServiceRegistry &services, QWidget *parent = nullptr);
    const ConsistencyReport &report() const { return _report; }

protected:
    void buildBody(QVBoxLayout *column) override;

private:
    ServiceRegistry &_services;
    ConsistencyReport _report;
};
