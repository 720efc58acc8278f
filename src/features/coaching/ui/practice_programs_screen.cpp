/*
 * Shows the active archer either a picker of practice programs or the progress of the one they are
 * enrolled in, and a hint when there is no archer. The stores hold the state: rebuild() reads the
 * archer and enrolment afresh and fills the page from them. Starting a program, ticking a session
 * and abandoning a program only write to ProgramRepository. None of them redraws the page, which
 * follows through the changed signals of the two repositories. Buttons and ticks carry object
 * names built from program ids and day indexes, and the lookup methods at the end find them by
 * those names.
 */
#include "features/coaching/ui/practice_programs_screen.h"

#include "data/archer_repository.h"
#include "data/practice/program_repository.h"
#include "features/coaching/coaching_dates.h"
#include "features/coaching/hub_rules.h"
#include "features/coaching/ui/coaching_parts.h"
#include "support/service_registry.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/list_parts.h"
#include "widgets/message_bar.h"
#include "widgets/page_builders.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace coaching_parts;

namespace {

const QString pickerText = QStringLiteral(
    "A structured, multi-week plan instead of picking a routine one session at a time -- each one sequences "
    "voice-guided drills, blank bale, distance progression, form check and group analysis into a real plan with a "
    "beginning and an end.");

} // namespace

PracticeProgramsScreen::PracticeProgramsScreen(ServiceRegistry &registry, QWidget *parent)
    : QWidget(parent), _registry(registry)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Practice program");
    bar.icon = QStringLiteral("checklist");
    bar.tutorialKey = QStringLiteral("Practice program");
    outer->addWidget(new BrandAppBar(bar, this));
    // The area has to exist before the first rebuild() below, which draws everything under the app
    // bar into it.
    _area = new RebuildArea(this);
    outer->addWidget(_area, 1);
    connect(&registry.get<ArcherRepository>(), &ArcherRepository::changed, this, &PracticeProgramsScreen::rebuild);
    connect(&registry.get<ProgramRepository>(), &ProgramRepository::changed, this, &PracticeProgramsScreen::rebuild);
    rebuild();
}

// Chooses one of three views: the hint without a stored archer, the picker without a usable
// enrolment, or the progress. An archer whose id is not set counts as no archer, because
// enrolments are looked up by that id.
void PracticeProgramsScreen::rebuild()
{
    const std::optional<ArcherProfile> archer = _registry.get<ArcherRepository>().active();
    const ProgramRepository &programs = _registry.get<ProgramRepository>();
    // Cleared first because only fillPicker sets it again, so showsPicker() is false both for the
    // hint and for the progress view.
    _picker = false;
    // The callback captures the locals above by reference, so it has to run before rebuild()
    // returns and must not be stored for later.
    _area->rebuild([&](QVBoxLayout *column) {
        if (!archer || !archer->id) {
            QLabel *hint = text(QStringLiteral("Set up an archer profile first."));
            hint->setAlignment(Qt::AlignCenter);
            column->addSpacing(40);
            column->addWidget(hint);
            return;
        }
        const std::optional<ProgramEnrollment> active = programs.activeFor(*archer->id);
        // This check also guards fillProgress, which dereferences enrollment.program() without
        // testing it.
        if (!active || !active->program()) {
            // An enrolment of a program that is not built in never shows progress.
            fillPicker(column, *archer->id, active ? QList<ProgramEnrollment>() : programs.finishedFor(*archer->id));
            return;
        }
        fillProgress(column, *active, *archer->id);
    });
}

// Adds one tile per program, with its length, the completion date if there is one, and a start
// button. With an empty finished list no tile shows a date and each button reads "Start".
void PracticeProgramsScreen::fillPicker(QVBoxLayout *column, qint64 archerId, const QList<ProgramEnrollment> &finished)
{
    _picker = true;
    column->addWidget(text(pickerText));
    for (const PracticeProgram &program : practicePrograms()) {
        std::optional<QDateTime> completed;
        // Takes the first entry of this program that has a finish date and stops there. If a
        // program was finished twice, the order of the finished list decides which date is shown.
        for (const ProgramEnrollment &e : finished) {
            if (e.programId == program.id && e.finishedAt) {
                completed = e.finishedAt;
                break;
            }
        }
        QFrame *card = listparts::card(nullptr, 14, 6);
        card->setObjectName(QStringLiteral("programTile"));
        card->setProperty("programId", program.id);
        QVBoxLayout *c = listparts::cardLayout(card);
        c->addWidget(boldText(program.title, 1.15));
        QLabel *audience = boldText(program.audience, 0.85);
        audience->setForegroundRole(QPalette::Highlight);
        c->addWidget(audience);
        c->addWidget(text(program.summary));
        c->addWidget(text(QString::number(program.weeks.size()) + QStringLiteral(" weeks \u00b7 ")
                              + QString::number(program.allDays().size()) + QStringLiteral(" sessions"),
                          true, true));
        if (completed) {
            QLabel *done = text(QStringLiteral("Completed ") + monthDay(*completed), false, true);
            done->setObjectName(QStringLiteral("completed"));
            c->addWidget(done);
        }
        auto *begin = new QPushButton(completed ? QStringLiteral("Start again") : QStringLiteral("Start"));
        begin->setObjectName(QStringLiteral("start:") + program.id);
        begin->setProperty("variant", QStringLiteral("filled"));
        // The click comes after this loop pass has ended, so the handler keeps a whole copy of the
        // program rather than the loop reference.
        const PracticeProgram chosen = program;
        connect(begin, &QPushButton::clicked, this, [this, archerId, chosen] { start(archerId, chosen); });
        c->addWidget(begin, 0, Qt::AlignRight);
        column->addWidget(card);
    }
}

// Enrols the archer and then confirms it with a message. The view itself changes only when the
// repository reports the change.
void PracticeProgramsScreen::start(qint64 archerId, const PracticeProgram &program)
{
    // Looked up before enrolling, since a changed signal can rebuild the page during that call.
    // The QPointer becomes null if the widget is destroyed meanwhile, and the message is then left
    // out.
    QPointer<QWidget> area(messageArea(this));
    _registry.get<ProgramRepository>().enroll(archerId, program.id);
    if (area)
        showMessageBar(area, QStringLiteral("Started \"") + program.title
                                 + QStringLiteral("\". Tick off each session as you finish it."));
}

// Draws the enrolled program week by week. The enrolment must have both an id and a known program,
// as both are dereferenced here unchecked.
void PracticeProgramsScreen::fillProgress(QVBoxLayout *column, const ProgramEnrollment &enrollment, qint64 archerId)
{
    const PracticeProgram program = *enrollment.program();
    const QSet<int> done = _registry.get<ProgramRepository>().completedDaysFor(*enrollment.id);
    const qsizetype total = program.allDays().size();
    column->addWidget(boldText(program.title, 1.4));
    column->addWidget(text(program.summary, true));
    column->addWidget(doneBar(done.size(), total));
    QLabel *count = text(hub::programDoneLine(done.size(), total), true, true);
    count->setObjectName(QStringLiteral("doneLine"));
    column->addWidget(count);
    // Days are numbered from 0 straight through the program and do not restart each week. If the
    // first week has 3 days, they are 0 to 2 and the second week begins at 3. Completed days are
    // stored under these numbers, so reordering or inserting days in a program moves existing
    // ticks to other sessions.
    int index = 0;
    const std::optional<qint64> archer = archerId;
    for (const ProgramWeek &week : program.weeks) {
        QLabel *title = boldText(week.title, 0.95);
        title->setForegroundRole(QPalette::Highlight);
        column->addWidget(title);
        QFrame *card = listparts::card(nullptr, 10, 4);
        for (const ProgramDay &day : week.days) {
            const int dayIndex = index++;
            const bool ticked = done.contains(dayIndex);
            auto *row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 2, 0, 2);
            auto *box = new QCheckBox;
            box->setObjectName(QStringLiteral("day:") + QString::number(dayIndex));
            // Set before toggled is connected further down. The other way round, drawing a ticked
            // day would write it back to the repository on every rebuild.
            box->setChecked(ticked);
            box->setAccessibleName(day.title);
            line->addWidget(box, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            QLabel *name = text(day.title);
            if (ticked) {
                QFont font = name->font();
                font.setStrikeOut(true);
                name->setFont(font);
                name->setForegroundRole(QPalette::PlaceholderText);
            }
            texts->addWidget(name);
            texts->addWidget(text(day.note, true, true));
            line->addLayout(texts, 1);
            QToolButton *play = listparts::iconButton(QStringLiteral("play_arrow"), QStringLiteral("Start"));
            // The day's title is also what the play button passes on as the routine to start, so
            // rewording a title changes that request. Playing a session does not tick its box
            // here.
            const QString routine = day.title;
            connect(play, &QToolButton::clicked, this, [this, routine, archer] {
                PageBuilders::of(_registry).runStartPracticeRoutine(this, routine, archer);
            });
            line->addWidget(play, 0, Qt::AlignTop);
            const ProgramEnrollment held = enrollment;
            // Passes the new state on, so unticking a box clears the day through the same call.
            // The enrolment is copied because the reference given to fillProgress ends with the
            // rebuild.
            connect(box, &QCheckBox::toggled, this, [this, held, dayIndex](bool on) {
                _registry.get<ProgramRepository>().setDayDone(held, dayIndex, on);
            });
            listparts::cardLayout(card)->addWidget(row);
        }
        column->addWidget(card);
    }
    QPushButton *change = textButton(QStringLiteral("Switch program"));
    change->setObjectName(QStringLiteral("switchProgram"));
    const ProgramEnrollment held = enrollment;
    connect(change, &QPushButton::clicked, this, [this, held] { confirmSwitch(held); });
    column->addWidget(change, 0, Qt::AlignHCenter);
}

// Asks before ending the current program. The dialog is shown without blocking, so the answer
// arrives in the whenDialogFinishes callback after this method has returned. Only Accepted
// abandons the enrolment; Cancel leaves it untouched.
void PracticeProgramsScreen::confirmSwitch(const ProgramEnrollment &enrollment)
{
    const std::optional<PracticeProgram> program = enrollment.program();
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("switchDialog"));
    dialog->setWindowTitle(QStringLiteral("Switch program?"));
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(boldText(QStringLiteral("Switch program?"), 1.2));
    column->addWidget(text(QStringLiteral("This ends \"") + (program ? program->title : QStringLiteral("the current program"))
                           + QStringLiteral("\" without finishing it. It won't show as in progress any more, and if you "
                                            "pick it again later it starts from session 1.")));
    auto *buttons = new QDialogButtonBox;
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setProperty("variant", QStringLiteral("text"));
    QPushButton *confirm = buttons->addButton(QStringLiteral("Switch program"), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirmSwitch"));
    confirm->setProperty("variant", QStringLiteral("filled"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Copied out because the callback outlives the enrolment reference. It also requires an
    // enrolment that already has its id.
    const qint64 id = *enrollment.id;
    whenDialogFinishes(dialog, this, [this, id](int result) {
        if (result == QDialog::Accepted)
            _registry.get<ProgramRepository>().abandon(id);
    });
    dialog->setModal(true);
    dialog->show();
}

// Finds the button by the name fillPicker gave it. The result is null before any content exists,
// for an unknown program id, and while the progress view is showing.
QPushButton *PracticeProgramsScreen::startButton(const QString &programId) const
{
    return _area->content() ? _area->content()->findChild<QPushButton *>(QStringLiteral("start:") + programId) : nullptr;
}

// Takes the index that runs through the whole program, not the day's place within its week.
QCheckBox *PracticeProgramsScreen::dayBox(int dayIndex) const
{
    return _area->content() ? _area->content()->findChild<QCheckBox *>(QStringLiteral("day:") + QString::number(dayIndex))
                            : nullptr;
}

QPushButton *PracticeProgramsScreen::switchButton() const
{
    return _area->content() ? _area->content()->findChild<QPushButton *>(QStringLiteral("switchProgram")) : nullptr;
}
