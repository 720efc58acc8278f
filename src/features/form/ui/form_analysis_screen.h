#pragma once

#include "features/form/form_check_run.h"
#include "features/form/ui/form_parts.h"
#include "features/form/ui/run_page.h"
#include "features/form/ui/score_widgets.h"

#include <QPointer>

class FormCheckEntry;

// The form check: pick a photo at full draw, get six scored metrics over the drawn
// skeleton, ask for coaching notes, and look back over the saved checks.
class FormAnalysisScreen : public RunPage
{
    Q_OBJECT
public:
    FormAnalysisScreen(FormNeeds needs, QWidget *parent = nullptr);

    FormCheckRun &run() { return *_run; }
    // "Add photo": picks into "form_photos" and analyses.
    void pick();
    void showHistoryDetail(const FormCheckEntry &entry);
    void askDelete(const FormCheckEntry &entry);

protected:
    void buildBody(QVBoxLayout *column) override;

private:
    void addAnalysisCard(QVBoxLayout *column, const QList<FormCheckEntry> &entries);
    void addResult(QVBoxLayout *column);
    void addHistory(QVBoxLayout *column, const QList<FormCheckEntry> &entries);
    QList<FormCheckEntry> entries() const;

    FormNeeds _needs;
    QPointer<FormCheckRun> _run;
    ShownPicture _shown;
    form_parts::ProgressSlot _analysisWait;
    form_parts::ProgressSlot _coachingWait;
};
