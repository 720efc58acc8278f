#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <functional>

// Qt drops, without a word, a window manager's close of a window that a modal dialog
// blocks (the title bar's close of the program's window while a sheet is open). This
// filter takes such a close of `window` from the X11 event stream and hands it to
// `onClose` from the event loop instead. Closes Qt delivers itself (no modal dialog
// open) pass untouched. Other window systems: it does nothing.
class BlockedWindowClose final : public QAbstractNativeEventFilter
{
public:
    // The X11 atoms a close request names.
    struct Atoms
    {
        quint32 protocols = 0;    // WM_PROTOCOLS
        quint32 deleteWindow = 0; // WM_DELETE_WINDOW
    };

    // Installed on the application while it lives when the program runs on X11.
    BlockedWindowClose(QWidget &window, std::function<void()> onClose);
    ~BlockedWindowClose() override;
    BlockedWindowClose(const BlockedWindowClose &) = delete;
    BlockedWindowClose &operator=(const BlockedWindowClose &) = delete;

    // The atoms it looks for: the X11 server's, read when it was made there (none
    // elsewhere); a stand-in's for events fed to it by hand.
    const Atoms &atoms() const { return _atoms; }
    void setAtoms(const Atoms &atoms) { _atoms = atoms; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWidget> _window;
    Atoms _atoms;
    std::function<void()> _onClose;
    bool _installed = false;
};
