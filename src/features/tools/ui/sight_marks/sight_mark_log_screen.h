#pragma once

#include "data/models/sight_mark_entry.h"
#include "features/tools/sight_marks/mark_curve_analysis.h"
#include "features/tools/ui/common/tool_page.h"

#include <optional>

class AdaptiveSheet;
class ServiceRegistry;
class SightMarkRepository;

// One bow's confirmed sight marks: the chart with its fitted curve, the findings of
// the curve check and the dated history, with a log sheet, a detail sheet and
// delete with undo.
class SightMarkLogScreen : public ToolPage
{
    Q_OBJECT
public:
    explicit SightMarkLogScreen(ServiceRegistry &services, QWidget *parent = nullptr);

    std::optional<qint64> selectedBowId() const { return _selectedBowId; }
    void selectBow(qint64 bowId);
    // The history's actions.
    void deleteWithUndo(const SightMarkEntry &entry);
    AdaptiveSheet *showDetail(const SightMarkEntry &entry);
    AdaptiveSheet *logMark();

protected:
    void buildBody(QVBoxLayout *column) override;

private:
    ServiceRegistry &_services;
    std::optional<qint64> _selectedBowId;
    QList<SightMarkEntry> _entries;
    MarkCurveAnalysis _analysis;
};

// Deletes the mark at once and offers "Undo", which adds it back as a new row.
void deleteSightMarkWithUndo(QWidget *context, SightMarkRepository &marks, const SightMarkEntry &entry);
