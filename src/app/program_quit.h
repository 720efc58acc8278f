#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class BlockedWindowClose;
class TypedInputWatch;
class QDialog;
class QWidget;
class UnsavedInput;

// Quitting from anywhere: Ctrl+Q in any window of the program, and a close of the
// program's window, also while sheets and dialogs are open over it. Where a sheet
// or a page holds unsaved input the program asks once (save, discard or stay);
// then every open dialog is closed, innermost first, so that the event loops they
// run unwind, and the program's window closes, which quits. Nothing else holds a quit.
class ProgramQuit : public QObject
{
    Q_OBJECT
public:
    explicit ProgramQuit(QWidget &window);
    ~ProgramQuit() override;

    // Asks to quit. With nothing open and nothing unsaved the window closes at once;
    // otherwise the rest runs from the event loop.
    void request();
    // The window's close: true when it may go through now (the quit is decided, or
    // nothing holds it). Otherwise the close is to be refused and the quit requested.
    bool windowMayClose();
    // A quit was asked for and is neither refused (stay) nor over yet.
    bool pending() const { return _state != State::idle; }
    // The question while it is open.
    QDialog *question() const;
    // What hands over the window manager's close of the blocked window.
    BlockedWindowClose &blockedClose() const { return *_blockedClose; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class State { idle, preparing, asking, closing };
    class PageInput;
    // A form or a page with unsaved input; a page's answer lives as long as this.
    struct Holder
    {
        QWidget *widget;
        UnsavedInput *input;
        std::shared_ptr<UnsavedInput> owned;
    };

    bool holdsNothing() const;
    // The forms and pages holding unsaved input, innermost sheet first.
    std::vector<Holder> holders() const;
    void proceed();
    void ask();
    void saveAndQuit();
    void closeDialogs();
    void unwind();
    void finish();
    // Writes what pages hold back for a moment, then closes the window.
    void closeWindow();
    void writePending();

    QWidget &_window;
    State _state = State::idle;
    int _rounds = 0;
    QPointer<QDialog> _question;
    std::unique_ptr<BlockedWindowClose> _blockedClose;
    std::unique_ptr<TypedInputWatch> _typedInput;
};
