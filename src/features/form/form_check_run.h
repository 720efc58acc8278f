#pragma once

#include "data/models/form_result.h"
#include "features/form/form_needs.h"
#include "features/form/screen_run.h"
#include "feedback/analysis_record.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class PickedCopy;

// What the form check screen shows.
struct FormCheckState
{
    std::optional<QString> photo;
    std::optional<QSizeF> imageSize;
    std::optional<FormResult> result;
    std::optional<AnalysisRecord> record;
    bool analysing = false;
    std::optional<QString> error;
    bool rightHanded = true;
    QString busyMessage = QStringLiteral("Analysing your form…");
    bool rescued = false;
    bool lowConfidence = false;
    QString experience = QStringLiteral("beginner");
    std::optional<QString> coachingNote;
    bool coaching = false;
    std::optional<QString> coachingError;
    std::optional<qint64> savedEntryId;
};

// The form check from one photo: analysis on the device, the hosted second reading
// when it is unsure, logging, saving with a skeleton copy, and coaching notes. Every
// reply is matched to its request by a counter; a stale one changes nothing.
class FormCheckRun : public ScreenRun
{
    Q_OBJECT
public:
    static constexpr double rescueBelow = 70;

    explicit FormCheckRun(FormNeeds needs, QObject *parent = nullptr);
    ~FormCheckRun() override;

    const FormCheckState &state() const { return _s; }
    int generation() const { return _generation; }
    int coachGeneration() const { return _coachGeneration; }

    // Reads the active archer's handedness and experience once.
    void start();
    // Analyses a photo already stored in "form_photos". The run owns that copy: when no
    // entry keeps it, it is removed once the analysis ends and no result shows it.
    void analyse(const QString &storedPhoto);
    void stopAnalysing();
    void setRightHanded(bool rightHanded);
    void getCoaching();
    void stopCoaching();
    // Hides the notes shown; the saved note stays.
    void clearNote();

private:
    using Copy = std::shared_ptr<PickedCopy>;
    void afterEstimate(int g, const Copy &photo, const PoseEstimate &estimate);
    void showResult(int g, const Copy &photo, const FormResult &onDevice, const FormResult &shown, bool rescued);
    void saveEntry(const FormResult &shown, const Copy &photo);
    void failed(int g, std::exception_ptr error);
    void finish(int g);

    FormNeeds _n;
    FormCheckState _s;
    Copy _shownPhoto; // the photo of the result shown, which coaching still reads
    int _generation = 0;
    int _coachGeneration = 0;
};
