#pragma once

#include "features/form/draw_cycle_run.h"
#include "features/form/ui/form_parts.h"
#include "features/form/ui/run_page.h"
#include "features/form/ui/score_widgets.h"
#include "platform/keep_awake.h"

#include <QPointer>

// The draw-cycle analysis: a clip of one shot split into four scored phases, with the
// frames, coaching notes, the overlay video and the stored analyses. Keeps the display on.
class DrawCycleScreen : public RunPage, private KeepAwakeMixin
{
    Q_OBJECT
public:
    DrawCycleScreen(FormNeeds needs, QWidget *parent = nullptr);

    DrawCycleRun &run() { return *_run; }
    // "Add video": picks into "draw_cycle_videos" and analyses.
    void pick();
    void showDetail(const DrawCycleEntry &entry);

protected:
    void buildBody(QVBoxLayout *column) override;

private:
    void addViewer(QVBoxLayout *column);
    void addResult(QVBoxLayout *column);
    void addHistory(QVBoxLayout *column, const QList<DrawCycleEntry> &entries);
    QList<DrawCycleEntry> entries() const;

    FormNeeds _needs;
    QPointer<DrawCycleRun> _run;
    ShownPicture _shown;
    form_parts::ProgressSlot _analysisWait;
    form_parts::ProgressSlot _coachingWait;
    form_parts::ProgressSlot _exportWait;
};
