#include "app/main_window.h"
#include "support/service_registry.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

namespace {

TEST(MainWindow, ClosingTheLastWindowEndsTheEventLoop)
{
    ServiceRegistry registry;
    MainWindow window(registry);
    window.show();
    EXPECT_TRUE(window.isVisible());
    QTimer::singleShot(0, &window, &QWidget::close);
    // The guard goes with the test, so it never ends a later test's event loop.
    QObject guard;
    QTimer::singleShot(5000, &guard, [] { QCoreApplication::exit(2); });
    EXPECT_EQ(runApplicationLoop(), 0);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
