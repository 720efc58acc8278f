// Shared entry of every test suite: creates the Qt application object the suite
// needs (widgets suites get a QApplication with the focus watch) on the offscreen
// platform.
#include "common/leftover_check.h"

#include <gtest/gtest.h>

#include <QNetworkProxy>
#include <QTemporaryDir>

#ifdef QUIVORA_TEST_WIDGETS
#include "common/focus_watch.h"

#include <QApplication>

// Hands every event it delivers to the focus watch on its way.
class TestApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        _watch.delivering(receiver, event);
        const bool used = QApplication::notify(receiver, event);
        _watch.delivered(event);
        return used;
    }

private:
    FocusWatch _watch;
};
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication::setOrganizationName(QStringLiteral("QuivoraTests"));
    TestApplication::setApplicationName(QStringLiteral("QuivoraTests"));
    TestApplication app(argc, argv);
    // Nothing a test starts (the sign-in file, the device id) writes into the user's own
    // configuration; tests that restart the program point this at their own folder.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    // Nor into the user's cache: each test process has its own, so the work folders one
    // executable counts are not changed under it by another running beside it.
    QTemporaryDir cacheHome;
    qputenv("XDG_CACHE_HOME", cacheHome.path().toUtf8());
    // Tests talk to loopback servers only. Qt never proxies loopback, so sending every
    // other connection to a proxy that is not there keeps a stray address (a catalog
    // photo, a default host) from reaching the internet.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
    ::testing::InitGoogleTest(&argc, argv);
    LeftoverCheck::install();
    return RUN_ALL_TESTS();
}
