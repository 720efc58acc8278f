#pragma once

#include "data/models/bow_profile.h"
#include "data/odometer/bow_odometer_repository.h"
#include "features/tools/ui/common/tool_page.h"

#include <optional>

class QDialog;
class ServiceRegistry;

// How many arrows a bow has shot and which service jobs on it are due. Opening the
// page starts the odometer, makes sure the shown bow has jobs and asks for one
// catch-up count, in that order, once the first frame is up.
class BowOdometerScreen : public ToolPage
{
    Q_OBJECT
public:
    explicit BowOdometerScreen(ServiceRegistry &services, QWidget *parent = nullptr);

    // The bow shown: the one picked here, else the active bow, else the first.
    std::optional<qint64> current() const;
    void pickBow(qint64 bowId);
    // Runs the opening steps now (the page runs them once after its first frame).
    void open();
    bool opened() const { return _opened; }

    QDialog *addArrows();
    QDialog *setTotal();
    QDialog *editItem(qint64 bowId, const std::optional<BowServiceItem> &job);

protected:
    void buildBody(QVBoxLayout *column) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<BowProfile> candidates() const;

    ServiceRegistry &_services;
    BowOdometerRepository &_odometer;
    std::optional<qint64> _picked;
    bool _opened = false;
    bool _openQueued = false;
};
