#pragma once

#include "data/models/draw_cycle_entry.h"
#include "data/models/form_result.h"
#include "features/form/form_needs.h"
#include "features/form/screen_run.h"
#include "feedback/analysis_record.h"
#include "platform/share_sheet.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What the draw-cycle screen shows.
struct DrawCycleState
{
    bool rightHanded = true;
    QString experience = QStringLiteral("beginner");
    bool analysing = false;
    std::optional<QString> busyMessage;
    std::optional<QString> error;
    std::optional<QString> trimNote;
    std::optional<AnalysisRecord> record;
    std::optional<DrawCycleEntry> entry; // the result shown, not the stored row
    QStringList frames;                  // the usable frames, in time order
    QList<FormResult> results;           // one per usable frame
    QList<int> thumbs;
    std::chrono::microseconds frameInterval{900'000};
    int selectedIndex = 0;
    std::optional<QString> selectedFile;
    std::optional<QSizeF> selectedSize;
    std::optional<FormResult> selectedResult;
    std::optional<qint64> savedEntryId;
    std::optional<QList<int>> boundaries;
    std::optional<QString> phaseNote;
    bool coaching = false;
    QString coachingMessage = QStringLiteral("Writing your coaching notes…");
    std::optional<QString> coachingError;
    std::optional<QString> coachingNote;
    bool exporting = false;
};

// The draw-cycle analysis of one clip: the active window and frames, a pose per
// frame, four scored phases with closer looks and pictures, the stored entry; then
// hosted phase boundaries with coaching notes, and the overlay video. Runs and
// coaching requests carry counters; a stale one stores and shows nothing.
class DrawCycleRun : public ScreenRun
{
    Q_OBJECT
public:
    static constexpr double closerLookBelow = 70;
    static constexpr int minimumFrames = 4;

    // `share` hands a finished overlay video to the share sheet; it may throw ShareError.
    DrawCycleRun(FormNeeds needs, std::function<void(const SharedFile &file)> share, QObject *parent = nullptr);

    const DrawCycleState &state() const { return _s; }
    int generation() const { return _generation; }
    int coachGeneration() const { return _coachGeneration; }

    void start();
    // Analyses a clip already stored in "draw_cycle_videos". The run owns that copy:
    // when no entry keeps it, it is removed once the analysis ends.
    void analyse(const QString &storedVideo);
    void stopAnalysing();
    void setRightHanded(bool rightHanded);
    void selectFrame(int index);
    QString phaseForFrame(int index, int frameCount) const;
    void getCoaching();
    void stopCoaching();
    void clearNote();
    void exportOverlay();

signals:
    // A short message to show for `ms` milliseconds.
    void message(const QString &text, int ms);

private:
    struct Run;
    void readFrames(std::shared_ptr<Run> run, int from);
    void score(std::shared_ptr<Run> run);
    void closerLooks(std::shared_ptr<Run> run);
    void finishRun(std::shared_ptr<Run> run, QList<DrawPhaseResult> phases, QStringList madePictures);
    // Whether the entry was stored.
    bool save(const DrawCycleEntry &entry, const std::optional<QString> &thumbnail);
    void failed(int g, std::exception_ptr error);
    void endRun(int g);
    // The phases with a picture each (the frame read with most confidence), made at
    // once. `done` gets the phases and the pictures made, or the phases without
    // pictures (and none made) when anything failed.
    void phasesWithImages(const QStringList &frames, const QList<FormResult> &results, QList<DrawPhaseResult> phases,
                          const std::optional<QList<int>> &boundaries,
                          std::function<void(QList<DrawPhaseResult>, QStringList)> done);
    // Shows re-measured phases and stores them on the saved entry; the pictures they
    // replace are removed only once the entry no longer refers to them.
    void takeRemeasuredPhases(const std::optional<QList<int>> &boundaries, const QList<DrawPhaseResult> &pictured,
                              const QStringList &made);
    void writeNote(int c, int runGeneration);

    FormNeeds _n;
    std::function<void(const SharedFile &)> _share;
    DrawCycleState _s;
    int _generation = 0;
    int _coachGeneration = 0;
};
