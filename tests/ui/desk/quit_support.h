#pragma once
// Quitting the running program in tests: Ctrl+Q, the window manager's close, and a
// stand-in user who answers the quit question.

#include "app/main_window.h"
#include "app/program_quit.h"
#include "platform/ui/blocked_window_close.h"

#include "common/sanitizer_slowdown.h"
#include "common/test_support.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <functional>

namespace quit_support {

enum class Answer { save, discard, stay };

// The stand-in's atoms for the window manager's close request.
constexpr BlockedWindowClose::Atoms standInAtoms{401, 402};

// The window manager closes `window` as X11 delivers it: the program's event filter
// sees the request first; what it leaves (it takes every close of a blocked window)
// Qt delivers as the close of a window nothing blocks.
inline void closeFromWindowManager(MainWindow &window)
{
    window.quit()->blockedClose().setAtoms(standInAtoms);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = xcb_window_t(window.winId());
    request.type = standInAtoms.protocols;
    request.data.data32[0] = standInAtoms.deleteWindow;
    if (!window.quit()->blockedClose().nativeEventFilter("xcb_generic_event_t", &request, nullptr))
        window.windowHandle()->close();
}

inline void pressQuitKeys(QWidget &window)
{
    typeKey(&window, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
}

// Answers each quit question as it shows, after a turn of the event loop (as a user
// reads it first), and counts them. An answer that leaves no quit under way (Stay, a
// refused Save) ends the program's loop with 5: the program stayed.
class QuestionAnswerer : public QObject
{
public:
    QuestionAnswerer(const MainWindow &window, Answer answer) : _quit(*window.quit()), _answer(answer)
    {
        qApp->installEventFilter(this);
    }
    ~QuestionAnswerer() override { qApp->removeEventFilter(this); }

    int asked = 0;
    QString text;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() != QEvent::Show || !dialog || dialog->objectName() != QLatin1String("question"))
            return false;
        ++asked;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            text += label->text() + QLatin1Char('\n');
        const bool twoWay = !dialog->findChild<QPushButton *>(QStringLiteral("confirmAlternative"));
        const char *button = _answer == Answer::stay ? "confirmCancel"
                             : _answer == Answer::save || twoWay ? "confirmAction"
                                                                 : "confirmAlternative";
        const QPointer<QDialog> open(dialog);
        QTimer::singleShot(0, this, [this, open, button] {
            if (QPushButton *answer = open ? open->findChild<QPushButton *>(QLatin1String(button)) : nullptr)
                answer->click();
            if (!_quit.pending())
                QCoreApplication::exit(5);
        });
        return false;
    }

private:
    const ProgramQuit &_quit;
    Answer _answer;
};

// Runs the program's event loop, doing `act` from inside it: 0 once the program
// quit, 5 when it stayed after a question, 2 when nothing ended it (a limit for a
// hang, not a wait).
inline int runProgram(const std::function<void()> &act)
{
    QObject guard;
    QTimer::singleShot(0, &guard, act);
    QTimer::singleShot(waitLimitMs, &guard, [] { QCoreApplication::exit(2); });
    return runApplicationLoop();
}

inline void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    waitUntil([&] { return window.isActiveWindow(); });
}



} // namespace quit_support
