#pragma once
// What the tests' stand-ins for the system's pickers and file dialogs do before they answer:
// a modal window shows and runs its own event loop, as the real dialog does. The loop
// delivers what is queued (a rebuild the caller asked for; a walk's next input, which goes
// to this window as it would to the real one), and the window answers on that loop's next
// turn; then what waits to be deleted is deleted. A caller whose handler is still on the
// stack below the dialog meets the lifetimes it would meet under the real one.

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

// False when the user closed the window before it answered (Escape, the window manager),
// or when the window it belongs to went meanwhile.
inline bool runStandInDialog(QWidget *parent, const QString &title)
{
    QPointer<QDialog> dialog = new QDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("standInDialog"));
    dialog->setWindowTitle(title);
    dialog->resize(320, 200);
    QMetaObject::invokeMethod(dialog.data(), &QDialog::accept, Qt::QueuedConnection);
    const int result = dialog->exec();
    const bool answered = dialog && result == QDialog::Accepted;
    delete dialog;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return answered;
}
