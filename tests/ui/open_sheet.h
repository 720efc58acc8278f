#pragma once
// Runs a check inside a sheet of the program while it is open.

#include "common/test_support.h"
#include "widgets/adaptive_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include <functional>

// Opens a sheet with `open` (blocking or not: a sheet may run its own event loop)
// and hands it to `inspect` once it shows; a sheet still open after that is dismissed.
inline void withOpenSheet(const std::function<void()> &open, const std::function<void(AdaptiveSheet &)> &inspect)
{
    bool inspected = false;
    // From the sheet's own loop when `open` runs one.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            AdaptiveSheet *sheet = nullptr;
            const bool shows = waitUntil([&] {
                sheet = qobject_cast<AdaptiveSheet *>(QApplication::activeModalWidget());
                return sheet && sheet->isVisible();
            });
            EXPECT_TRUE(shows) << "no sheet opened";
            if (!shows)
                return;
            QPointer<AdaptiveSheet> alive(sheet);
            QApplication::setActiveWindow(sheet);
            inspect(*sheet);
            if (alive && alive->isVisible())
                alive->reject();
            inspected = true;
        },
        Qt::QueuedConnection);
    open();
    EXPECT_TRUE(waitUntil([&] { return inspected; }));
    EXPECT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
