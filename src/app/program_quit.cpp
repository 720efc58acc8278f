#include "app/program_quit.h"

#include "platform/ui/blocked_window_close.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/question_dialog.h"
#include "widgets/unsaved_input.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

namespace {

// How many rounds the quit closes dialogs that closing others opened, before it
// closes the window all the same.
constexpr int closingRounds = 10;

int depthOf(const QWidget *widget)
{
    int depth = 0;
    for (const QWidget *w = widget; w; w = w->parentWidget())
        ++depth;
    return depth;
}

// `widget` or one of its parts holds unsaved input.
bool holdsUnsavedInput(QWidget *widget)
{
    const auto holds = [](QWidget *w) {
        const auto *input = dynamic_cast<UnsavedInput *>(w);
        return input && input->hasUnsavedInput();
    };
    if (holds(widget))
        return true;
    const QList<QWidget *> parts = widget->findChildren<QWidget *>();
    return std::any_of(parts.begin(), parts.end(), holds);
}

void closePopups()
{
    for (int i = 0; i < closingRounds; ++i) {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popup->close();
    }
}

// Closes the innermost open modal window as its own dismissal does; one that stays
// is hidden, which ends its event loop all the same.
void closeInnermostModal(QWidget *modal)
{
    const QPointer<QWidget> open(modal);
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
    if (open && open->isVisible())
        open->hide();
}

} // namespace

ProgramQuit::ProgramQuit(QWidget &window)
    : QObject(&window), _window(window), _blockedClose(std::make_unique<BlockedWindowClose>(window, [this] { request(); }))
{
    qApp->installEventFilter(this);
}

ProgramQuit::~ProgramQuit()
{
    qApp->removeEventFilter(this);
}

QDialog *ProgramQuit::question() const
{
    return _question;
}

bool ProgramQuit::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Q wherever the keys are: in a sheet, a dialog, a file dialog or a menu,
    // whose window Qt's application shortcuts do not reach while a modal one is open.
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (QKeySequence(key->keyCombination()) != DesktopKeys::quitKeys())
        return false;
    event->accept();
    if (type == QEvent::KeyPress && !key->isAutoRepeat())
        request();
    return true;
}

QList<UnsavedInput *> ProgramQuit::unsavedInputs() const
{
    QList<QWidget *> holders;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != &_window && sheetHostWindow(top) != &_window)
            continue;
        if (auto *input = dynamic_cast<UnsavedInput *>(top); input && input->hasUnsavedInput())
            holders << top;
        for (QWidget *part : top->findChildren<QWidget *>())
            if (auto *input = dynamic_cast<UnsavedInput *>(part); input && input->hasUnsavedInput())
                holders << part;
    }
    // The innermost first: a sheet opened from a sheet, then that sheet, then the pages.
    std::stable_sort(holders.begin(), holders.end(), [this](const QWidget *a, const QWidget *b) {
        const bool aPage = a->window() == &_window, bPage = b->window() == &_window;
        if (aPage != bPage)
            return bPage;
        return !aPage && depthOf(a->window()) > depthOf(b->window());
    });
    QList<UnsavedInput *> inputs;
    for (QWidget *holder : holders)
        inputs << dynamic_cast<UnsavedInput *>(holder);
    return inputs;
}

bool ProgramQuit::holdsNothing() const
{
    return !QApplication::activeModalWidget() && !QApplication::activePopupWidget() && unsavedInputs().isEmpty();
}

void ProgramQuit::request()
{
    if (_state == State::asking && _question) {
        _question->raise();
        _question->activateWindow();
        return;
    }
    if (_state != State::idle)
        return;
    if (holdsNothing()) {
        _state = State::closing;
        _window.close();
        return;
    }
    // Out of the key or close handler that asked: the question opens and the dialogs
    // close from the event loop.
    _state = State::preparing;
    QTimer::singleShot(0, this, &ProgramQuit::proceed);
}

bool ProgramQuit::windowMayClose()
{
    if (_state == State::closing)
        return true;
    if (_state != State::idle || !holdsNothing())
        return false;
    _state = State::closing;
    return true;
}

void ProgramQuit::proceed()
{
    if (_state != State::preparing)
        return;
    closePopups();
    const QList<UnsavedInput *> inputs = unsavedInputs();
    if (inputs.isEmpty())
        unwind();
    else
        ask(inputs);
}

void ProgramQuit::ask(const QList<UnsavedInput *> &inputs)
{
    _state = State::asking;
    // Dialogs over the forms that hold the input (a date picker, a confirmation) close
    // first: the question opens over the form it is about.
    for (int i = 0; i < closingRounds; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || holdsUnsavedInput(modal))
            break;
        closeInnermostModal(modal);
    }
    QWidget *over = QApplication::activeModalWidget();
    if (!over)
        over = &_window;
    const bool canSave = std::all_of(inputs.begin(), inputs.end(),
                                     [](const UnsavedInput *input) { return input->canSaveUnsavedInput(); });
    const QPointer<ProgramQuit> self(this);
    const auto answered = [self](QuestionAnswer answer) {
        if (!self || self->_state != State::asking)
            return;
        if (answer == QuestionAnswer::action)
            self->saveAndQuit();
        else if (answer == QuestionAnswer::alternative)
            self->unwind();
        else
            self->_state = State::idle;
    };
    const QString title = QString::fromUtf8(questionTitle);
    if (canSave) {
        _question = askQuestion(over, title, QString::fromUtf8(questionText),
                                {.cancel = QStringLiteral("Stay"),
                                 .action = QStringLiteral("Save and quit"),
                                 .actionVariant = "filled",
                                 .actionIsDefault = true},
                                QStringLiteral("Discard and quit"), "destructiveText", answered);
    } else {
        _question = askQuestion(over, title, QString::fromUtf8(unsavableText),
                                {.cancel = QStringLiteral("Stay"), .action = QStringLiteral("Discard and quit")},
                                [answered](bool discard) {
                                    answered(discard ? QuestionAnswer::alternative : QuestionAnswer::cancel);
                                });
    }
    // A question that goes unanswered (the form under it closed meanwhile) leaves the
    // quit undecided: the next request asks again.
    connect(_question, &QObject::destroyed, this, [this] {
        if (_state == State::asking)
            _state = State::idle;
    });
}

void ProgramQuit::saveAndQuit()
{
    for (int i = 0; i < closingRounds; ++i) {
        const QList<UnsavedInput *> inputs = unsavedInputs();
        if (inputs.isEmpty()) {
            unwind();
            return;
        }
        // A Save that refuses keeps its form open with the problem in view: stay.
        if (!inputs.front()->saveUnsavedInput())
            break;
    }
    _state = State::idle;
}

void ProgramQuit::closeDialogs()
{
    closePopups();
    for (int i = 0; i < 4 * closingRounds; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        closeInnermostModal(modal);
    }
}

void ProgramQuit::unwind()
{
    _state = State::closing;
    _rounds = 0;
    closeDialogs();
    // Once the loops of the closed dialogs have returned.
    QTimer::singleShot(0, this, &ProgramQuit::finish);
}

void ProgramQuit::finish()
{
    // Closing a dialog may have opened another (a handler's next step): close it too.
    if ((QApplication::activeModalWidget() || QApplication::activePopupWidget()) && ++_rounds < closingRounds) {
        closeDialogs();
        QTimer::singleShot(0, this, &ProgramQuit::finish);
        return;
    }
    _window.close();
}
