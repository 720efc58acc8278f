#pragma once

#include "features/scoring/tap_plot_rules.h"
#include "features/tools/groups/group_analysis.h"
#include "features/tools/ui/common/tool_page.h"

#include <optional>

class QDialog;
class ServiceRegistry;

// Where one archer's arrows land, pooled over many groups on the standard face:
// the typical group size and a reading, the pooled face, the size trend, a sight
// suggestion from the latest group and the history of every group.
class GroupAnalysisScreen : public ToolPage
{
    Q_OBJECT
public:
    GroupAnalysisScreen(ServiceRegistry &services, std::optional<qint64> profileId, std::optional<qint64> roundId,
                        QWidget *parent = nullptr);

    std::optional<qint64> profileId() const { return _profileId; }
    bool thisRoundOnly() const { return _thisRoundOnly; }
    groups::Window window() const { return _window; }
    void setProfileId(qint64 id);
    void setThisRoundOnly(bool on);
    void setWindow(groups::Window window);

    // The groups shown at the last rebuild, newest first, and their window.
    const QList<groups::GroupSession> &sessions() const { return _sessions; }
    const groups::GroupWindow &shownWindow() const { return _shown; }
    const std::optional<groups::SightSuggestion> &suggestion() const { return _suggestion; }

    // Opens a plotting page; a result with hits becomes a photo group of the archer.
    void addPhoto();
    void tapArrowLocations();
    void storeGroup(const PhotoGroupResult &result);
    QDialog *deleteGroup(const groups::GroupSession &session);
    void logMarkHere();

protected:
    void buildBody(QVBoxLayout *column) override;
    void bodyShown(QScrollArea *area) override;

private:
    void openPlotter(QWidget *page);
    void addHistoryTiles(int count);

    ServiceRegistry &_services;
    std::optional<qint64> _profileId;
    std::optional<qint64> _roundId;
    bool _thisRoundOnly;
    groups::Window _window = groups::Window::all;
    QList<groups::GroupSession> _sessions;
    groups::GroupWindow _shown;
    std::optional<groups::SightSuggestion> _suggestion;
    QPointer<QVBoxLayout> _history;
    int _historyShown = 0;
};
