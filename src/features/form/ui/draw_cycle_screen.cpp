/*
 * Shows the draw-cycle analysis page and turns its buttons into calls on a DrawCycleRun. The run
 * holds the state; buildBody reads it afresh and lays out the intro, the frame viewer, the waiting
 * message, the result and the history from top to bottom. A picked video goes to the run's
 * analyse(), and progress comes back through signals that either update the waiting text or queue
 * a rebuild. Callbacks that act on the run hold a QPointer to it and check it first, as the run
 * and the widgets can end at different times.
 */
#include "features/form/ui/draw_cycle_screen.h"

#include "cloud/history_pictures.h"
#include "data/analysis/draw_cycle_repository.h"
#include "data/archer_repository.h"
#include "features/form/form_history.h"
#include "features/form/ui/phase_section.h"
#include "features/form/ui/score_widgets.h"
#include "feedback/ui/disagree_button.h"
#include "help/help_hints.h"
#include "help/ui/controls/help_controls.h"
#include "platform/ui/desktop_share_sheet.h"
#include "support/after_event.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/overlay_picture.h"
#include "widgets/list_parts.h"
#include "widgets/message_bar.h"
#include "widgets/photo_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The phases, the grip card and the phase cards of an entry, shared by result and sheet.
void addPhaseCards(QVBoxLayout *column, const DrawCycleEntry &entry)
{
    if (entry.gripMetric)
        column->addWidget(new MetricCard(*entry.gripMetric));
    // The weakest phase is matched by its name, so the one card that carries that name is marked.
    // Without a weakest phase no card is.
    const std::optional<DrawPhaseResult> weakest = entry.weakestPhase();
    for (const DrawPhaseResult &phase : entry.phases)
        column->addWidget(new PhaseSection(phase, weakest && weakest->phase == phase.phase));
}

} // namespace

DrawCycleScreen::DrawCycleScreen(FormNeeds needs, QWidget *parent)
    : RunPage(barOptions(QStringLiteral("Draw-cycle analysis"), QStringLiteral("timeline"), BarHelp::none), parent)
    , _needs(std::move(needs))
{
    setObjectName(QStringLiteral("drawCycleScreen"));
    // The run gets a function for sharing files, so it can hand over a file without knowing about
    // widgets; the share sheet opens over this screen.
    _run = new DrawCycleRun(
        _needs, [this](const SharedFile &file) { appShareSheet().shareFile(this, file); }, this);
    follow(_run, _needs, _needs.draws);
    // Progress messages can come often, so the text is changed in place when it can be. A rebuild
    // is queued only when no analysis is running, there is no message, or the waiting slot could
    // not take the new text.
    connect(_run, &ScreenRun::progressed, this, [this] {
        const DrawCycleState &s = _run->state();
        if (!s.analysing || !s.busyMessage || !_analysisWait.setMessage(*s.busyMessage))
            queueRebuild();
    });
    connect(_run, &DrawCycleRun::message, this, [this](const QString &text, int ms) { showMessageBar(this, text, ms); });
    // Started before the first build, so that the body is laid out from the state start() leaves
    // behind.
    _run->start();
    rebuild();
}

// The stored analyses of the active archer. Without an archer or a repository the list is empty,
// and the page then shows its empty history.
QList<DrawCycleEntry> DrawCycleScreen::entries() const
{
    const std::optional<ArcherProfile> archer = _needs.activeArcher();
    if (!archer || !_needs.draws)
        return {};
    return _needs.draws->forArcher(*archer->id);
}

void DrawCycleScreen::pick()
{
    // The picker runs its own event loop, in which this screen can be destroyed. Once
    // pickAndStoreVideo has returned or thrown, no member may be touched before this pointer has
    // been checked.
    QPointer<DrawCycleScreen> alive(this);
    std::optional<QString> video;
    try {
        video = pickAndStoreVideo(this);
    } catch (const std::exception &e) {
        if (!alive)
            return;
        // The exception text goes to the bug report only; the user gets a plain message with
        // advice.
        _needs.reportBug(QStringLiteral("Draw cycle"), QString::fromUtf8(e.what()));
        showMessageBar(this, QStringLiteral("Couldn't read that video. Try recording it again, or pick a different "
                                            "clip."));
        return;
    }
    // No video and no exception means there is nothing to analyse, so the page stays as it was.
    if (alive && video)
        _run->analyse(*video);
}

void DrawCycleScreen::buildBody(QVBoxLayout *column)
{
    const DrawCycleState &s = _run->state();
    // Read once per build and used for both the trend card and the history, so the two agree.
    const QList<DrawCycleEntry> saved = entries();
    column->addWidget(new TutorialCard(QStringLiteral("Draw cycle")));
    if (const std::optional<QString> trend = drawCycleTrend(saved)) {
        column->addWidget(new SectionHeader(QStringLiteral("Analysis")));
        QFrame *card = form_parts::textCard(*trend);
        card->setObjectName(QStringLiteral("drawTrendCard"));
        column->addWidget(card);
        column->addSpacing(12);
    }
    if (showHints(_needs.activeArcher()))
        column->addWidget(form_parts::smallMuted(
            QStringLiteral("A video of the whole draw, held side-on through the shot -- this splits it into four "
                           "phases and scores each separately, instead of one number for the whole clip.")));
    column->addWidget(form_parts::smallMuted(
        QStringLiteral("Filming tips: side-on to you, whole body in frame, camera level and steady, good light. 5 to "
                       "15 seconds is plenty: start recording just before you draw and stop after the release. Longer "
                       "clips take longer to analyse.")));
    // Segment 0 is right-handed and segment 1 left-handed; the selected index and the callback
    // must keep the same order.
    column->addWidget(form_parts::segments({QStringLiteral("Right-handed"), QStringLiteral("Left-handed")},
                                           s.rightHanded ? 0 : 1, QStringLiteral("handedness"),
                                           [this](int index) { _run->setRightHanded(index == 0); }));
    auto *add = new QPushButton(stockIcon(QStringLiteral("movie")), QStringLiteral("Add video"));
    add->setObjectName(QStringLiteral("addVideo"));
    // Disabled during an analysis, so that a second video can't be added from here while one is
    // being worked on.
    add->setEnabled(!s.analysing);
    // The picker runs its own event loop: not inside the click of a button that a
    // rebuild meanwhile deletes.
    connect(add, &QPushButton::clicked, this, [this] { afterThisEvent(this, [this] { pick(); }); });
    column->addWidget(add);

    addViewer(column);
    if (s.analysing) {
        AnalysisProgress::Options wait;
        wait.message = s.busyMessage.value_or(QStringLiteral("Analysing your draw…"));
        wait.poseLines = true;
        // Captures a copy of the QPointer and not `this`, so a stop that arrives after the run is
        // gone does nothing.
        wait.onStop = [run = _run] {
            if (run)
                run->stopAnalysing();
        };
        column->addSpacing(24);
        // The slot is a member and so outlasts the body's widgets. The progressed handler in the
        // constructor reaches the waiting text through it, without a rebuild.
        column->addWidget(_analysisWait.take(wait));
        column->addSpacing(24);
    } else {
        // Emptied as soon as no analysis is running, so the next one starts with a fresh wait.
        _analysisWait.reset();
    }
    // The note on trimming belongs to a finished result, so it waits for the entry. An error is
    // shown with or without one.
    if (s.trimNote && s.entry)
        column->addWidget(form_parts::smallMuted(*s.trimNote));
    if (s.error)
        column->addWidget(form_parts::errorText(*s.error));
    if (s.entry)
        addResult(column);
    addHistory(column, saved);
}

// Adds the selected picture with its caption and the strip of frames. Each part has its own
// condition, so a picture can appear before there are any results, and the strip only when there
// is something to choose between.
void DrawCycleScreen::addViewer(QVBoxLayout *column)
{
    const DrawCycleState &s = _run->state();
    const int count = int(s.results.size());
    if (count > 1)
        column->addWidget(form_parts::smallMuted(
            QStringLiteral("Each phase below is blended from its own share of the %1 analyzed frames, not one number "
                           "for the whole clip. Tap through the frames to see the pose at that point and which phase "
                           "it fell in.")
                .arg(count)));
    if (s.selectedFile) {
        // The landmarks are passed on only when both the frame's result and its picture size are
        // known; until then the picture is shown without a skeleton.
        const bool skeleton = s.selectedResult && s.selectedSize;
        column->addWidget(new PosePicture(_shown.image(*s.selectedFile), s.selectedSize,
                                          skeleton ? std::optional<Landmarks>(s.selectedResult->landmarks)
                                                   : std::nullopt,
                                          0.75));
        if (count > 0) {
            // selectedIndex counts from 0 and the caption from 1: index 0 of 12 frames reads
            // "Frame 1 of 12", followed by the phase the run gives for that frame.
            QLabel *caption = form_parts::smallMuted(QStringLiteral("Frame %1 of %2 -- ")
                                                         .arg(s.selectedIndex + 1)
                                                         .arg(count)
                                                     + _run->phaseForFrame(s.selectedIndex, count));
            caption->setObjectName(QStringLiteral("frameCaption"));
            column->addWidget(caption);
        }
    }
    // A single thumbnail would offer no choice, so the strip needs at least two.
    if (s.thumbs.size() >= 2) {
        QList<double> scores;
        // One overall score per result, in the order of the results, so that a score can be
        // matched to its frame by index.
        for (const FormResult &result : s.results)
            scores << result.overall();
        // A tap only tells the run which frame is wanted; what the viewer shows is read from the
        // run's state at the next build.
        column->addWidget(new ThumbnailStrip(s.frames, s.thumbs, scores, s.selectedIndex, [run = _run](int index) {
            if (run)
                run->selectFrame(index);
        }));
    }
}

// Adds the scores, the phase cards, the action buttons and the outcome of coaching. It reads
// s.entry without a check, so it may only be called when an entry is set, as buildBody does.
void DrawCycleScreen::addResult(QVBoxLayout *column)
{
    const DrawCycleState &s = _run->state();
    column->addWidget(new SectionHeader(QStringLiteral("Scores")));
    column->addWidget(new OverallScoreCard(s.entry->overall, QStringLiteral("Overall"),
                                           QStringLiteral("Blended across all four phases of the draw -- expand a "
                                                          "phase below for its own detailed breakdown.")));
    // Tells the reader how far to rely on the phases: with boundaries they were measured, without
    // them the clip was cut into four equal parts. In a 12-second clip "Release" would then simply
    // be the last 3 seconds.
    column->addWidget(form_parts::smallMuted(
        s.boundaries ? QStringLiteral("The phase boundaries were measured from your clip.")
                     : QStringLiteral("The four phases are an even split of your clip, so \"Release\" is the last "
                                      "quarter rather than the exact moment of release. \"Get coaching notes\" "
                                      "measures the phases more precisely.")));
    if (s.phaseNote)
        column->addWidget(form_parts::primaryText(*s.phaseNote));
    // The index is checked against the frame list, since the selection may lie outside it, for
    // instance when there are no frames. The button then gets an empty list.
    const QStringList shown = s.selectedIndex >= 0 && s.selectedIndex < s.frames.size()
                                  ? QStringList{s.frames[s.selectedIndex]}
                                  : QStringList{};
    column->addWidget(new DisagreeButton(s.record, shown), 0, Qt::AlignRight);
    addPhaseCards(column, *s.entry);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    QPushButton *coach = form_parts::actionButton(QStringLiteral("Get coaching notes"),
                                                  QStringLiteral("tips_and_updates"), s.coaching);
    coach->setObjectName(QStringLiteral("getCoaching"));
    connect(coach, &QPushButton::clicked, _run, &DrawCycleRun::getCoaching);
    QPushButton *exportButton =
        form_parts::actionButton(QStringLiteral("Export with overlay"), QStringLiteral("movie"), s.exporting);
    exportButton->setObjectName(QStringLiteral("exportOverlay"));
    // An export needs frames to draw on, and a second one can't be started from here while the
    // first is running.
    exportButton->setEnabled(!s.frames.isEmpty() && !s.exporting);
    connect(exportButton, &QPushButton::clicked, _run, &DrawCycleRun::exportOverlay);
    actions->addWidget(coach, 1);
    actions->addWidget(exportButton, 1);
    column->addLayout(actions);

    form_parts::addCoachingWait(column, _coachingWait, s.coaching, s.coachingMessage, [run = _run] {
        if (run)
            run->stopCoaching();
    });
    // Unlike the wait for the analysis, this one is given no stop callback, so the export can't be
    // stopped from here.
    if (s.exporting) {
        AnalysisProgress::Options wait;
        wait.message = QStringLiteral("Building your overlay video… this can take a minute.");
        wait.compact = true;
        column->addWidget(_exportWait.take(wait));
    } else {
        _exportWait.reset();
    }
    // Takes both the error and the note. Clearing the note goes through the run, which holds it,
    // because a later build would bring back a note removed only from the page.
    form_parts::addCoachingOutcome(
        column, s.coachingError, s.coachingNote,
        QStringLiteral("Your coach looks at your frames as well as the numbers, so a note can differ from the "
                       "scores above. Go with what you can see."),
        [run = _run] {
            if (run)
                run->clearNote();
        });
}

// Lists the saved analyses in the order they are given. A tap on a row opens its detail sheet and
// its delete action removes the pictures and the record. The callbacks keep their own copy of the
// entry, as the list is gone by the time they run.
void DrawCycleScreen::addHistory(QVBoxLayout *column, const QList<DrawCycleEntry> &entries)
{
    column->addWidget(new SectionHeader(QStringLiteral("History")));
    if (entries.isEmpty()) {
        column->addWidget(new SectionNote(QStringLiteral("No draw-cycle videos analyzed yet.")));
        return;
    }
    DrawCycleRepository *draws = _needs.draws;
    for (const DrawCycleEntry &entry : entries) {
        const HistoryPicture cover = drawCycleCover(entry);
        const std::optional<DrawPhaseResult> weakest = entry.weakestPhase();
        // Reads like "82/100 -- weakest: Release"; the second part is left out when the entry has
        // no weakest phase.
        QString title = QString::number(roundedScore(entry.overall)) + QStringLiteral("/100");
        if (weakest)
            title += QStringLiteral(" -- weakest: ") + weakest->phase;
        column->addWidget(form_parts::historyRow(
            {QStringLiteral("drawHistoryRow"),
             new HistoryThumb(cover.path, cover.remoteName, form_parts::pictureVersion(entry.updatedAt),
                              form_parts::placeholderIcon(QStringLiteral("timeline"), 40)),
             title, entry.recordedAt, entry.coachingNote.has_value(), QStringLiteral("deleteAnalysis"),
             QStringLiteral("Delete"), [this, entry] { showDetail(entry); },
             [draws, entry] {
                 // An entry without an id has no stored record to remove, and without a repository
                 // there is nowhere to remove it from. In both cases the pictures are left alone
                 // as well.
                 if (!draws || !entry.id)
                     return;
                 // The pictures are deleted first, while the record that refers to them still
                 // exists; the record follows by its id.
                 HistoryPictures::instance().deleteForDraw(entry);
                 draws->remove(*entry.id);
             }}));
    }
}

// Opens a stored analysis in a sheet over this screen. The builder captures the entry by value, so
// the sheet shows the analysis as it was when opened and doesn't depend on the history list, which
// a rebuild replaces.
void DrawCycleScreen::showDetail(const DrawCycleEntry &entry)
{
    AdaptiveSheetOptions options;
    options.showDragHandle = true;
    options.isScrollControlled = true;
    openAdaptiveSheet(
        [entry](AdaptiveSheet &) {
            auto *sheet = new QWidget;
            sheet->setObjectName(QStringLiteral("drawCycleSheet"));
            auto *column = new QVBoxLayout(sheet);
            column->setContentsMargins(20, 0, 20, 28);
            column->setSpacing(10);
            column->addWidget(form_parts::smallMuted(form_parts::stamp(entry.recordedAt)));
            const QList<HistoryPicture> pictures = drawPhasePictures(entry);
            // Uses the most detailed picture the entry has: the grid of phase pictures, else the
            // single thumbnail, else a preview of the source clip. An entry with none of them
            // starts with its score.
            if (!pictures.isEmpty()) {
                QList<PhasePictureGrid::Phase> phases;
                // The local path and the remote name are both handed on, so the grid has either
                // source to load a picture from.
                for (const HistoryPicture &picture : pictures)
                    phases << PhasePictureGrid::Phase{picture.path, picture.phase, picture.remoteName};
                column->addWidget(new PhasePictureGrid(phases, form_parts::pictureVersion(entry.updatedAt)));
            } else if (entry.thumbnailPath) {
                OverlayPicture::Options picture;
                picture.localPath = entry.thumbnailPath;
                picture.aspectRatio = 1.3333333333333333;
                picture.maxHeight = 320;
                column->addWidget(new OverlayPicture(picture));
            } else if (entry.sourcePath) {
                column->addWidget(new SourceMediaPreview(*entry.sourcePath, true));
            }
            column->addWidget(new OverallScoreCard(entry.overall, QStringLiteral("Overall"),
                                                   QStringLiteral("Blended across all four phases of the draw.")));
            // The same cards as in the live result, so a stored analysis reads like a new one.
            addPhaseCards(column, entry);
            if (entry.coachingNote)
                column->addWidget(form_parts::coachingCard(std::nullopt, *entry.coachingNote, {}));
            // Takes up spare height, so that short content stays at the top of a tall sheet and is
            // not spread out.
            column->addStretch(1);
            return sheet;
        },
        this, [](const std::optional<QVariant> &) {}, options);
}
