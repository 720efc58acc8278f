#pragma once

#include "data/models/bow_profile.h"
#include "data/models/tuning_session.h"
#include "features/tuning/tuning_workflows.h"
#include "features/tools/ui/common/tool_page.h"

#include <QSet>

#include <functional>
#include <optional>

class QDialog;
class ServiceRegistry;

// The entry to bow tuning for one bow: bow and arrow, the maker's guide, the tuning
// path, unfinished sessions, the workflows to start, maintenance reminders and the
// finished sessions with single and bulk delete.
class TuningScreen : public ToolPage
{
    Q_OBJECT
public:
    TuningScreen(ServiceRegistry &services, std::optional<qint64> bowId, QWidget *parent = nullptr);

    std::optional<qint64> bowId() const { return _bowId; }
    const QSet<qint64> &selected() const { return _selected; }
    bool showAdvanced() const { return _showAdvanced; }

    // Starts the workflow, asking first when the bow has an unfinished one of it.
    QDialog *_startWorkflow(const BowProfile &bow, const TuningWorkflow &workflow,
                            const std::optional<TuningSession> &open);
    // The workflows listed for the bow, in catalog order.
    QList<TuningWorkflow> visibleWorkflows() const;
    void openSession(qint64 sessionId);
    void openNewSession(qint64 bowId, const QString &workflowId);
    void pickBow(qint64 bowId);
    void pickArrow(qint64 arrowId);
    void toggle(qint64 sessionId);
    void selectNewest();
    void setShowAdvanced(bool on);
    QDialog *deleteSelected();

protected:
    void buildBody(QVBoxLayout *column) override;

private:
    void addArrowBlock(QVBoxLayout *column);
    void addGuideCard(QVBoxLayout *column, const BowProfile &bow);
    void addOpenSessions(QVBoxLayout *column, const BowProfile &bow);
    void addWorkflows(QVBoxLayout *column, const BowProfile &bow);
    void addReminders(QVBoxLayout *column, const BowProfile &bow);
    void addHistory(QVBoxLayout *column, const BowProfile &bow);
    QList<TuningSession> finished() const;
    void removeSession(qint64 sessionId);
    // A picker over stored ids with an add entry; a new choice runs `onChosen` after the event.
    QWidget *idPicker(const QString &label, const QString &name, const QList<qint64> &ids,
                      std::function<QString(qint64)> labelOf, qint64 current, const QString &addLabel,
                      std::function<void(std::function<void(qint64)> added)> onAdd,
                      std::function<void(qint64)> onChosen);
    void push(QWidget *page);

    ServiceRegistry &_services;
    std::optional<qint64> _bowId;
    QSet<qint64> _selected;
    bool _showAdvanced = false;
};
