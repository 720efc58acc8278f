#include "app/program_quit.h"

#include "platform/ui/blocked_window_close.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_actions.h"
#include "widgets/form_check.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/navigation_stack.h"
#include "widgets/typed_input.h"
#include "widgets/unsaved_input.h"
#include "widgets/unsaved_question.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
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

// What answers for the input of `widget`'s part of the window: the nearest form with
// a say of its own (a sheet, an editor), else its page, the widget a page stack
// shows (the outermost such page below the window: a page's own tabs are part of it),
// else a dialog that is no sheet.
QWidget *inputHolderOf(QWidget *widget)
{
    QWidget *page = nullptr;
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (dynamic_cast<UnsavedInput *>(w))
            return w;
        if (w->isWindow())
            return page ? page : w;
        if (qobject_cast<NavigationStack *>(w->parentWidget()))
            return w;
        if (qobject_cast<QStackedWidget *>(w->parentWidget()))
            page = w;
    }
    return page;
}

bool isSystemPicker(const QWidget *window)
{
    return qobject_cast<const QFileDialog *>(window) || qobject_cast<const QColorDialog *>(window);
}

// The one visible Save row of `page`, when it has exactly one.
QPushButton *formSaveOf(const QWidget *page)
{
    QPushButton *save = nullptr;
    for (const FormActions *row : page->findChildren<FormActions *>()) {
        if (!row->isVisibleTo(page))
            continue;
        if (save)
            return nullptr;
        save = row->saveButton();
    }
    return save;
}

} // namespace

// Typed input on a page of the program's window, or in a dialog that is no sheet,
// which has no say of its own: it holds input while a field the user typed into
// differs from what it held before.
class ProgramQuit::PageInput final : public UnsavedInput
{
public:
    explicit PageInput(QWidget *page) : _page(page) {}

    QWidget *page() const { return _page; }

    bool hasUnsavedInput() const override { return _page && holdsTypedInput(_page); }

    bool canSaveUnsavedInput() const override
    {
        const QPushButton *save = _page ? formSaveOf(_page) : nullptr;
        return save && save->isEnabled();
    }

    // Presses the page's Save: kept when the page went with it, or stayed showing
    // no problem (what it holds now is what is stored).
    bool saveUnsavedInput() override
    {
        QPushButton *save = _page ? formSaveOf(_page) : nullptr;
        if (!save || !save->isEnabled())
            return false;
        const bool shown = _page->isVisible();
        save->click();
        if (!_page || (shown && !_page->isVisible()))
            return true;
        if (FormCheck::firstInvalid(_page))
            return false;
        forgetTypedInput(_page);
        return true;
    }

private:
    QPointer<QWidget> _page;
};

namespace {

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
    : QObject(&window),
      _window(window),
      _blockedClose(std::make_unique<BlockedWindowClose>(window, [this] { request(); })),
      _typedInput(std::make_unique<TypedInputWatch>())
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

std::vector<ProgramQuit::Holder> ProgramQuit::holders() const
{
    std::vector<Holder> found;
    const auto held = [&found](const QWidget *widget) {
        return std::any_of(found.begin(), found.end(), [widget](const Holder &h) { return h.widget == widget; });
    };
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != &_window && sheetHostWindow(top) != &_window)
            continue;
        QList<QWidget *> parts = top->findChildren<QWidget *>();
        parts.prepend(top);
        for (QWidget *part : parts) {
            if (auto *input = dynamic_cast<UnsavedInput *>(part); input && input->hasUnsavedInput() && !held(part))
                found.push_back({part, input, nullptr});
        }
        // Typed input where no form answers for it: its page holds it, or its dialog
        // (the system's file and colour pickers hold nothing of the program's, also
        // when opened with a parent inside a form).
        for (QWidget *part : parts) {
            if (isSystemPicker(part->window()) || !changedTypedText(part))
                continue;
            QWidget *holder = inputHolderOf(part);
            if (!holder || dynamic_cast<UnsavedInput *>(holder) || held(holder))
                continue;
            auto page = std::make_shared<PageInput>(holder);
            found.push_back({holder, page.get(), page});
        }
    }
    // The innermost first: a sheet opened from a sheet, then that sheet, then the pages.
    std::stable_sort(found.begin(), found.end(), [this](const Holder &a, const Holder &b) {
        const bool aPage = a.widget->window() == &_window, bPage = b.widget->window() == &_window;
        if (aPage != bPage)
            return bPage;
        return !aPage && depthOf(a.widget->window()) > depthOf(b.widget->window());
    });
    return found;
}

bool ProgramQuit::holdsNothing() const
{
    return !QApplication::activeModalWidget() && !QApplication::activePopupWidget() && holders().empty();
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
        closeWindow();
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
    writePending();
    return true;
}

void ProgramQuit::proceed()
{
    if (_state != State::preparing)
        return;
    closePopups();
    if (holders().empty())
        unwind();
    else
        ask();
}

void ProgramQuit::ask()
{
    _state = State::asking;
    // Dialogs over the forms that hold the input (a date picker, a confirmation) close
    // first: the question opens over the form it is about.
    for (int i = 0; i < closingRounds; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        const std::vector<Holder> held = holders();
        if (!modal || std::any_of(held.begin(), held.end(), [modal](const Holder &h) {
                return h.widget == modal || modal->isAncestorOf(h.widget);
            }))
            break;
        closeInnermostModal(modal);
    }
    QWidget *over = QApplication::activeModalWidget();
    if (!over)
        over = &_window;
    const std::vector<Holder> held = holders();
    const bool canSave =
        std::all_of(held.begin(), held.end(), [](const Holder &h) { return h.input->canSaveUnsavedInput(); });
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
    _question = askAboutUnsavedInput(over, Leaving::quit, canSave, answered);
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
        // Held while its Save runs: what it answers for may be looked for again meanwhile.
        const std::vector<Holder> held = holders();
        if (held.empty()) {
            unwind();
            return;
        }
        // A Save that refuses keeps its form open: stay, with its page in front (its
        // section shown, wherever the user was) and the problem in view.
        const QPointer<QWidget> form(held.front().widget);
        if (!held.front().input->saveUnsavedInput()) {
            if (form)
                FormCheck::revealFirstInvalid(form);
            break;
        }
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
    closeWindow();
}

void ProgramQuit::closeWindow()
{
    writePending();
    _window.close();
}

void ProgramQuit::writePending()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != &_window && sheetHostWindow(top) != &_window)
            continue;
        QList<QWidget *> parts = top->findChildren<QWidget *>();
        parts.prepend(top);
        for (QWidget *part : parts)
            if (auto *pending = dynamic_cast<PendingWrite *>(part))
                pending->writePendingNow();
    }
}
