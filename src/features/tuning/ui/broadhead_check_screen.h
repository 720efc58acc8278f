#pragma once

#include "coaching/broadhead_check.h"
#include "data/models/photo_group_session.h"
#include "features/tools/ui/common/tool_page.h"

#include <optional>

class ServiceRegistry;

// Compares a field-point group with a broadhead group of the active archer.
class BroadheadCheckScreen : public ToolPage
{
    Q_OBJECT
public:
    explicit BroadheadCheckScreen(ServiceRegistry &services, QWidget *parent = nullptr);

    void chooseFieldPoints(std::optional<qint64> groupId);
    void chooseBroadheads(std::optional<qint64> groupId);
    // Opens the tap-plot tool; a returned group is stored for the active archer.
    QWidget *plotGroup();
    void openTuning();

    // A stored group in standard units at its own distance.
    static PlottedGroup plotted(const PhotoGroupSession &group);
    // "Mar 5 3:04 PM · WA 18 m · 3 arrows".
    static QString groupLabel(const PhotoGroupSession &group);

protected:
    void buildBody(QVBoxLayout *column) override;

private:
    QList<PhotoGroupSession> groups() const;

    ServiceRegistry &_services;
    std::optional<qint64> _fieldId;
    std::optional<qint64> _broadheadId;
};
