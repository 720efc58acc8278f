/*
 * Puts a test's shell in a real top-level window and waits in two stages, first for activation and
 * a visible rail, then for a focused widget, so the returned failure tells which stage was not
 * reached.
 */
#pragma once

#include "app/app_shell.h"
#include "widgets/keyboard/focus_keeper.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

// A window that holds the shell with its section rail and the program's focus
// keeper, shown at `size` and active with the keys on some control.
inline ::testing::AssertionResult openKeptShellWindow(AppShell::RootBuilders roots, QSize size,
                                                      std::unique_ptr<QWidget> &window, FocusKeeper *&keeper,
                                                      AppShell *&shell)
{
    // Any window the caller passed in is destroyed here.
    window = std::make_unique<QWidget>();
    keeper = new FocusKeeper(window.get());
    shell = new AppShell(std::move(roots), window.get());
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the shell to the layout makes it a child of the window, so `shell` dangles once the
    // caller resets or drops `window`.
    layout->addWidget(shell);
    window->resize(size);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    if (!waitUntil([&] { return window->isActiveWindow() && shell->rail()->isVisible(); }))
        return ::testing::AssertionFailure() << "the shell's window did not become active with its rail";
    if (!waitUntil([] { return QApplication::focusWidget() != nullptr; }))
        return ::testing::AssertionFailure() << "the keys went nowhere once the window showed";
    return ::testing::AssertionSuccess();
}
