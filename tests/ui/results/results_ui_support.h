/*
 * Puts the results repositories, built on one in-memory database and one fake clock, behind a
 * service registry that results pages can be made from. SetUp fills the registry before anything
 * is loaded, and keeps plain pointers to the repositories the registry owns. The share sheet, the
 * print service, the locale and the theme belong to the whole application, so TearDown puts them
 * back. A test that wants a themed page calls theme before it makes the page.
 */
#pragma once

#include "common/test_support.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/course_repository.h"
#include "data/match_repository.h"
#include "data/shoot_repository.h"
#include "platform/recording_share_sheet.h"
#include "platform/print_service.h"
#include "platform/ui/desktop_print_service.h"
#include "platform/ui/desktop_share_sheet.h"
#include "support/service_registry.h"
#include "theme/app_theme.h"
#include "widgets/page_builders.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

// The stores of the results screens over a fresh in-memory database, with
// recording share and print services in place.
class ResultsScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixed, so that numbers and dates in the pages' text don't follow the machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        db = AppDatabase::openFile(QStringLiteral(":memory:"));
        registry = std::make_unique<ServiceRegistry>();
        archers = &registry->add(std::make_unique<ArcherRepository>(*db, clock));
        rounds = &registry->add(std::make_unique<ShootRepository>(*db, clock));
        courses = &registry->add(std::make_unique<CourseRepository>(*db, clock));
        matches = &registry->add(std::make_unique<MatchRepository>(*db, clock));
        registry->add(std::make_unique<PageBuilders>());
        archers->load();
        rounds->load();
        courses->load();
        matches->load();
        setAppShareSheet(&share);
        setAppPrintService(&print);
    }
    void TearDown() override
    {
        if (_themed) {
            QApplication::setPalette(_oldPalette);
            qApp->setStyleSheet(_oldSheet);
        }
        setAppShareSheet(nullptr);
        setAppPrintService(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    // Puts the program's theme on the whole application, as start-up does; pages
    // made afterwards draw in it.
    void theme(bool dark)
    {
        // The first call alone keeps the old look. After theme(false) and then theme(true), a
        // second copy would hold the light theme, and TearDown would leave that on the
        // application.
        if (!_themed) {
            _oldPalette = QApplication::palette();
            _oldSheet = qApp->styleSheet();
            _themed = true;
        }
        const AppTheme t = dark ? AppTheme::dark() : AppTheme::light();
        QApplication::setPalette(t.palette());
        qApp->setStyleSheet(t.styleSheet());
    }
    static void fill(QWidget *page)
    {
        page->setAutoFillBackground(true);
    }

    static void screenshot(QWidget *page, const QString &name)
    {
        // Pending layout work is done before the picture is taken.
        QApplication::processEvents();
        const QImage shot = page->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(testArtifactDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // Searches from the window, as the bar need not be a child of the page. Empty when there is no
    // bar.
    static QString messageOf(QWidget *page)
    {
        // The newest bar; replaced ones wait for deletion.
        const QList<QLabel *> bars = page->window()->findChildren<QLabel *>(QStringLiteral("messageBar"));
        return bars.isEmpty() ? QString() : bars.last()->text();
    }

    // Stands before the database and the registry: members go in reverse order, so the
    // repositories go before the database and the clock they were given.
    FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(17, 5))};
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<ServiceRegistry> registry;
    ArcherRepository *archers = nullptr;
    ShootRepository *rounds = nullptr;
    CourseRepository *courses = nullptr;
    MatchRepository *matches = nullptr;
    RecordingShareSheet share;
    RecordingPrintService print;

private:
    bool _themed = false;
    QPalette _oldPalette;
    QString _oldSheet;
};
