/*
 * Builds the form check page out of the state of one FormCheckRun. Picking a photo hands its
 * stored path to the run, and buildBody lays out whatever the run's state holds: the photo, a
 * wait, an error, or the scores with their coaching notes, followed by the active archer's saved
 * checks. Buttons call back into the run or the repository and leave the widgets already on the
 * page alone. The two waiting views are kept in ProgressSlot members, because buildBody makes the
 * other widgets anew each time it is called.
 */
#include "features/form/ui/form_analysis_screen.h"

#include "cloud/history_pictures.h"
#include "data/archer_repository.h"
#include "data/form_check_repository.h"
#include "features/form/coaching_texts.h"
#include "features/form/form_history.h"
#include "features/form/ui/score_widgets.h"
#include "feedback/ui/disagree_button.h"
#include "help/ui/controls/help_controls.h"
#include "platform/ui/media_picker.h"
#include "support/after_event.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/overlay_picture.h"
#include "widgets/list_parts.h"
#include "widgets/message_bar.h"
#include "widgets/photo_field.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Falls back in order: the stored thumbnail, then the source file, then the bare camera icon. The
// icon is also handed to the HistoryThumb in the first two cases.
QWidget *rowThumb(const FormCheckEntry &entry)
{
    QWidget *camera = form_parts::placeholderIcon(QStringLiteral("camera_alt"), 40);
    if (entry.thumbnailPath) {
        // The remote name is derived from the uuid, so an entry without one is shown from its
        // local path alone.
        const std::optional<QString> remote =
            entry.uuid ? std::optional<QString>(HistoryPictures::formName(*entry.uuid)) : std::nullopt;
        return new HistoryThumb(entry.thumbnailPath, remote, form_parts::pictureVersion(entry.updatedAt), camera);
    }
    // A source file has neither a remote name nor a tracked version, hence nullopt and 0.
    if (entry.sourcePath)
        return new HistoryThumb(entry.sourcePath, std::nullopt, 0, camera);
    return camera;
}

} // namespace

// The parameter is moved from in the initialiser list, so the body has to read _needs and not
// needs.
FormAnalysisScreen::FormAnalysisScreen(FormNeeds needs, QWidget *parent)
    : RunPage(barOptions(QStringLiteral("Form check"), QStringLiteral("accessibility_new"), BarHelp::none), parent)
    , _needs(std::move(needs))
{
    setObjectName(QStringLiteral("formAnalysisScreen"));
    _run = new FormCheckRun(_needs, this);
    follow(_run, _needs, _needs.forms);
    _run->start();
    // Comes last because buildBody dereferences _run.
    rebuild();
}

// Gives an empty list when there is no active archer or no repository, which makes the analysis
// card and the history drop out without checks of their own.
QList<FormCheckEntry> FormAnalysisScreen::entries() const
{
    const std::optional<ArcherProfile> archer = _needs.activeArcher();
    if (!archer || !_needs.forms)
        return {};
    return _needs.forms->forArcher(*archer->id);
}

// The picker runs to its end inside this call, and the page can be destroyed meanwhile. Members
// are therefore touched only after `alive` has been tested, on the failure path as well as on the
// normal one.
void FormAnalysisScreen::pick()
{
    QPointer<FormAnalysisScreen> alive(this);
    std::optional<QString> photo;
    try {
        photo = pickAndStorePhoto(this, QString(MediaFolder::formPhotos), PhotoPickLimits{85, 1600, std::nullopt});
    } catch (const std::exception &e) {
        if (!alive)
            return;
        // The exception text goes to the bug report only; the user gets the fixed advice below.
        _needs.reportBug(QStringLiteral("Form check"), QString::fromUtf8(e.what()));
        showMessageBar(this, QStringLiteral("Couldn't analyse that photo. Try another one: side-on, whole body in "
                                            "frame, in good light."));
        return;
    }
    // Without a photo nothing happens: the run keeps its state and no message appears.
    if (alive && photo)
        _run->analyse(*photo);
}

void FormAnalysisScreen::buildBody(QVBoxLayout *column)
{
    const FormCheckState &s = _run->state();
    // Read once and passed to both the analysis card and the history, so the two describe the same
    // list within one build.
    const QList<FormCheckEntry> saved = entries();
    column->addWidget(new TutorialCard(QStringLiteral("Form check")));
    addAnalysisCard(column, saved);
    column->addWidget(form_parts::smallMuted(
        QStringLiteral("Have someone photograph you at full draw from the side you draw toward (bow arm nearest the "
                       "camera), whole body in frame, level camera. For a video of the whole draw, use Draw-cycle "
                       "analysis.")));
    // Index 0 stands for right-handed: with rightHanded true, segment 0 starts checked, and a
    // click on segment 1 calls setRightHanded(false).
    column->addWidget(form_parts::segments({QStringLiteral("Right-handed"), QStringLiteral("Left-handed")},
                                           s.rightHanded ? 0 : 1, QStringLiteral("handedness"),
                                           [this](int index) { _run->setRightHanded(index == 0); }));
    auto *add = new QPushButton(stockIcon(QStringLiteral("camera_alt")), QStringLiteral("Add photo"));
    add->setObjectName(QStringLiteral("addPhoto"));
    // Keeps a second photo from being started here while the first is still being analysed.
    add->setEnabled(!s.analysing);
    // The picker runs its own event loop: not inside the click of a button that a
    // rebuild meanwhile deletes.
    connect(add, &QPushButton::clicked, this, [this] { afterThisEvent(this, [this] { pick(); }); });
    column->addWidget(add);

    if (s.photo) {
        // The landmarks are drawn only when the image size is known too. With either missing, the
        // photo is shown plain.
        const bool skeleton = s.result && s.imageSize;
        column->addWidget(new PosePicture(_shown.image(*s.photo), s.imageSize,
                                          skeleton ? std::optional<Landmarks>(s.result->landmarks) : std::nullopt,
                                          3.0 / 4.0));
    }
    if (s.analysing) {
        AnalysisProgress::Options wait;
        wait.message = s.busyMessage;
        wait.poseLines = true;
        // Captures a copy of the QPointer instead of the page, so a Stop pressed after the run is
        // gone does nothing.
        wait.onStop = [run = _run] {
            if (run)
                run->stopAnalysing();
        };
        // While the analysis lasts, take() returns the same view for each build, so only its
        // message changes.
        column->addWidget(_analysisWait.take(wait));
    } else {
        // Drops the finished view; otherwise the next analysis would take up the old one again.
        _analysisWait.reset();
    }
    // The error and the result are tested separately, so both can appear in one build.
    if (s.error)
        column->addWidget(form_parts::errorText(*s.error));
    if (s.result)
        addResult(column);
    addHistory(column, saved);
}

// Adds neither header nor card when the history yields no analysis. Trend and focus are optional
// on their own, so the card may hold one text or two.
void FormAnalysisScreen::addAnalysisCard(QVBoxLayout *column, const QList<FormCheckEntry> &entries)
{
    const std::optional<FormHistoryAnalysis> analysis = FormHistoryAnalysis::compute(entries);
    if (!analysis)
        return;
    column->addWidget(new SectionHeader(QStringLiteral("Analysis")));
    QFrame *card = listparts::card(nullptr, 12, 8);
    card->setObjectName(QStringLiteral("formAnalysisCard"));
    if (analysis->trend)
        listparts::cardLayout(card)->addWidget(listparts::bodyText(*analysis->trend));
    if (analysis->focus)
        listparts::cardLayout(card)->addWidget(listparts::bodyText(*analysis->focus));
    column->addWidget(card);
}

// Needs s.result to be set, which buildBody checks before calling; it is dereferenced here without
// another test.
void FormAnalysisScreen::addResult(QVBoxLayout *column)
{
    const FormCheckState &s = _run->state();
    column->addWidget(new SectionHeader(QStringLiteral("Scores")));
    column->addWidget(new OverallScoreCard(
        s.result->overall(), QStringLiteral("Overall"),
        QStringLiteral("Scores compare joint angles against textbook compound-bow form, so for recurve or barebow "
                       "shooting treat them as a rough guide. Either way, a second set of eyes, not a verdict.")));
    if (s.rescued)
        column->addWidget(form_parts::smallMuted(QStringLiteral(
            "This photo was hard to read at first, so it was checked a second time for a steadier result.")));
    // An unreliable reading does not hide the scores. The warning is placed above the metric cards
    // so that it is read first.
    if (s.lowConfidence)
        column->addWidget(form_parts::errorText(
            QStringLiteral("Some joints were hard to see in this photo, so the scores may be off. A side-on photo in "
                           "good light, with your whole body in frame, reads best."),
            true));
    for (const FormMetric &metric : s.result->metrics)
        column->addWidget(new MetricCard(metric));
    // Takes a list of pictures, which is empty when the state has no photo.
    column->addWidget(new DisagreeButton(s.record, s.photo ? QStringList{*s.photo} : QStringList{}), 0,
                      Qt::AlignRight);
    QPushButton *coach = form_parts::actionButton(QStringLiteral("Get coaching notes"),
                                                  QStringLiteral("tips_and_updates"), s.coaching);
    coach->setObjectName(QStringLiteral("getCoaching"));
    connect(coach, &QPushButton::clicked, _run, &FormCheckRun::getCoaching);
    column->addWidget(coach);
    // Called even when no notes are being written, since that call is what removes a finished wait
    // from the slot.
    form_parts::addCoachingWait(column, _coachingWait, s.coaching, QStringLiteral("Writing your coaching notes…"),
                                [run = _run] {
                                    if (run)
                                        run->stopCoaching();
                                });
    // Passing a clear action gives the notes card its Clear button; the history sheet passes none
    // and so shows a fixed card.
    form_parts::addCoachingOutcome(
        column, s.coachingError, s.coachingNote,
        QStringLiteral("Your coach looks at the photo as well as the numbers, so a note can differ from the scores "
                       "above. Go with what you can see."),
        [run = _run] {
            if (run)
                run->clearNote();
        });
}

void FormAnalysisScreen::addHistory(QVBoxLayout *column, const QList<FormCheckEntry> &entries)
{
    if (entries.isEmpty())
        return;
    column->addWidget(new SectionHeader(QStringLiteral("History")));
    // The callbacks hold their own copy of the entry, because the rows stay on the page after the
    // list from buildBody has gone.
    for (const FormCheckEntry &entry : entries)
        column->addWidget(form_parts::historyRow(
            {QStringLiteral("formHistoryRow"), rowThumb(entry),
             QString::number(roundedScore(entry.overall)) + QStringLiteral("/100"), entry.recordedAt,
             entry.coachingNote.has_value(), QStringLiteral("deleteCheck"), QStringLiteral("Delete this check"),
             [this, entry] { showHistoryDetail(entry); }, [this, entry] { askDelete(entry); }}));
}

// The answer is handled in a callback that holds the repository pointer and a copy of the entry,
// so it reads nothing from the page.
void FormAnalysisScreen::askDelete(const FormCheckEntry &entry)
{
    // A check that rounds to 82, recorded on 13 December 2026, reads "The 82/100 check from Dec
    // 13, 2026 will be removed…" in an English locale.
    const QString message = QStringLiteral("The %1/100 check from %2 will be removed, with its photo and any coaching "
                                           "notes.")
                                .arg(roundedScore(entry.overall))
                                .arg(QLocale().toString(entry.recordedAt.date(), QStringLiteral("MMM d, yyyy")));
    FormCheckRepository *forms = _needs.forms;
    QDialog *dialog = confirmDelete(this, QStringLiteral("Delete this check?"), message, [forms, entry](bool confirmed) {
        // The id is tested before anything is deleted, so an entry without one keeps its pictures
        // too.
        if (!confirmed || !forms || !entry.id)
            return;
        HistoryPictures::instance().deleteForForm(entry);
        forms->remove(*entry.id);
    });
    // The button is looked up by object name. If that name changes in the dialog, it simply keeps
    // its default label.
    if (auto *keep = dialog->findChild<QPushButton *>(QStringLiteral("confirmCancel")))
        keep->setText(QStringLiteral("Keep it"));
}

// The sheet is built from a copy of the entry, so its scores and texts are a snapshot of the check
// as it was when opened.
void FormAnalysisScreen::showHistoryDetail(const FormCheckEntry &entry)
{
    AdaptiveSheetOptions options;
    options.showDragHandle = true;
    options.isScrollControlled = true;
    openAdaptiveSheet(
        [entry](AdaptiveSheet &) {
            auto *sheet = new QWidget;
            sheet->setObjectName(QStringLiteral("formCheckSheet"));
            auto *column = new QVBoxLayout(sheet);
            column->setContentsMargins(20, 0, 20, 28);
            column->setSpacing(10);
            column->addWidget(form_parts::smallMuted(form_parts::stamp(entry.recordedAt)));
            // Prefers the thumbnail to the source, as rowThumb does, but leaves the picture out
            // altogether when the entry has neither.
            if (entry.thumbnailPath) {
                OverlayPicture::Options picture;
                picture.localPath = entry.thumbnailPath;
                if (entry.uuid)
                    picture.remoteName = HistoryPictures::formName(*entry.uuid);
                picture.version = form_parts::pictureVersion(entry.updatedAt);
                picture.aspectRatio = 0.8;
                picture.maxHeight = 460;
                column->addWidget(new OverlayPicture(picture));
            } else if (entry.sourcePath) {
                column->addWidget(new SourceMediaPreview(*entry.sourcePath, false));
            }
            column->addWidget(new OverallScoreCard(entry.overall, QStringLiteral("Overall"),
                                                   QStringLiteral("From this photo.")));
            for (const FormMetric &metric : entry.metrics) {
                auto *row = new QHBoxLayout;
                QLabel *score = listparts::heading(QString::number(roundedScore(metric.score)), 1.15);
                // A fixed width lines the metric names up whether the score is 7, 85 or 100.
                score->setFixedWidth(44);
                row->addWidget(score, 0, Qt::AlignTop);
                auto *texts = new QVBoxLayout;
                texts->setSpacing(1);
                QLabel *name = listparts::bodyText(metric.name);
                QFont bold = name->font();
                bold.setWeight(QFont::DemiBold);
                name->setFont(bold);
                texts->addWidget(name);
                texts->addWidget(form_parts::smallMuted(metric.measured));
                row->addLayout(texts, 1);
                column->addLayout(row);
            }
            // The empty callback and the missing caveat make this a read-only card: a saved note
            // cannot be cleared from here.
            if (entry.coachingNote)
                column->addWidget(form_parts::coachingCard(std::nullopt, *entry.coachingNote, {}));
            // Takes up spare height, so a short check stays at the top of the sheet.
            column->addStretch(1);
            return sheet;
        },
        this, [](const std::optional<QVariant> &) {}, options);
}
