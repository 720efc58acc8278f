#pragma once

#include <QPointer>

#include <exception>
#include <functional>
#include <utility>

class QObject;
class QWidget;

namespace detail {
void runSystemDialogSoon(QWidget *opener, std::function<void(QWidget *window)> run);
} // namespace detail

// The opener of a dialog a page asks for: the control of `page` that has the keys, else
// the page itself.
QWidget *keysOpenerIn(QWidget *page);

// Runs a dialog that blocks in an event loop of its own until it is answered (a system
// file picker, a save or a print dialog) for `opener`, and gives what it returns to `answer`.
//
// Such a dialog never runs from inside the handler of the control that asked for it: while
// it is open, a rebuild, a sync or finished work may delete that control, its page, or a
// dialog parented to them. So it opens once the event being handled now has been delivered,
// from the event loop, with `opener`'s window as its parent (`dialog` gets that window), one
// at a time per window: an ask while one is open or about to open is dropped. When it has
// closed, the keys go back to the opener or to the control built in its place, and `answer`
// gets the result unless `holder` has gone by then: the object the work belongs to (the
// session or screen that stores what was picked), which may be the opener itself when a
// control that went takes its work with it. `dialog` keeps its failures to itself.
template<typename Dialog, typename Answer>
void runSystemDialog(QWidget *opener, QObject *holder, Dialog dialog, Answer answer)
{
    detail::runSystemDialogSoon(opener, [holder = QPointer<QObject>(holder), dialog = std::move(dialog),
                                         answer = std::move(answer)](QWidget *window) mutable {
        if (!holder)
            return;
        auto result = dialog(window);
        if (holder)
            answer(std::move(result));
    });
}

// runSystemDialog for work that throws when it fails (a share or print from the window):
// `failed` runs when it threw and `holder` is still there.
template<typename Work, typename Failed>
void runSystemWork(QWidget *opener, QObject *holder, Work work, Failed failed)
{
    runSystemDialog(
        opener, holder,
        [work = std::move(work)](QWidget *window) mutable {
            try {
                work(window);
                return true;
            } catch (const std::exception &) {
                return false;
            }
        },
        [failed = std::move(failed)](bool done) mutable {
            if (!done)
                failed();
        });
}
