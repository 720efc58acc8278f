// Shared entry of every test suite: creates the Qt application object the suite
// needs (widgets suites get a QApplication) on the offscreen platform.
#include <gtest/gtest.h>

#ifdef QUIVORA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
