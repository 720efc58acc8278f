/*
 * Prepares the surroundings the tool page tests run in and offers the steps they share. SetUp
 * hands the addresses of the fixture's own members to process-wide setters, so a page built during
 * a test reaches this test's database, timers, printer and share sheet, and TearDown clears those
 * globals again. A test usually saves profiles first, then makes a bow or arrow active, and only
 * then builds its page. The static helpers work on the finished widgets: they find them by object
 * name, pick options and save pictures.
 */
#pragma once
// The stores the tool pages read over a database file, with the remembered inputs,
// the help rules and a recording print service and share sheet.

#include "data/input_memory.h"
#include "help/help_hints.h"
#include "platform/print_service.h"
#include "platform/recording_share_sheet.h"
#include "platform/ui/desktop_print_service.h"
#include "platform/ui/desktop_share_sheet.h"
#include "ui/profiles/profiles_test_support.h"
#include "ui/ui_test_support.h"
#include "widgets/page_builders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

class CalcFixture : public ::testing::Test
{
protected:
    // A fixture that overrides this must call it before using the stores or building a page.
    void SetUp() override
    {
        InputMemory::instance().setScheduler(&memoryTimers);
        InputMemory::instance().init(services.database.get());
        services.registry.add(std::make_unique<PageBuilders>());
        setHintArchers(&services.archers());
        setAppPrintService(&printer);
        setAppShareSheet(&sheet);
    }
    void TearDown() override
    {
        // The globals are cleared here because the members they point to are destroyed right after
        // TearDown. Input memory lets go of the database while its scheduler is still set, the
        // reverse of SetUp's order.
        setAppPrintService(nullptr);
        setAppShareSheet(nullptr);
        setHintArchers(nullptr);
        InputMemory::instance().init(nullptr);
        InputMemory::instance().setScheduler(nullptr);
    }

    // An archer of that experience, made active, with a bow and an arrow when asked.
    ArcherProfile addArcher(const QString &experience)
    {
        ArcherProfile archer;
        archer.name = QStringLiteral("Robin");
        archer.experience = experience;
        // The new profile gets its id from the store, so the saved copy has to replace the local
        // one before the id is read on the next line.
        archer = services.archers().save(archer);
        services.archers().setActive(*archer.id);
        return *services.archers().active();
    }
    BowProfile addBow(double drawWeight = 62, double drawLength = 29, double speed = 300)
    {
        BowProfile bow;
        bow.name = QStringLiteral("Hunting bow");
        bow.drawWeightLbs = drawWeight;
        bow.drawLengthIn = drawLength;
        bow.arrowSpeedFps = speed;
        bow = services.profiles().saveBow(bow);
        return bow;
    }
    ArrowProfile addArrow(const QString &name = QStringLiteral("Target 405"))
    {
        ArrowProfile arrow;
        arrow.name = name;
        // The total agrees with the parts below: 9 x 29 + 100 + 16 + 10 + 3 x 6 = 405. Change one
        // of them and the other must follow.
        arrow.totalWeightGrains = 405;
        arrow.diameterIn = 0.246;
        arrow.lengthIn = 29;
        arrow.gpi = 9;
        arrow.pointGrains = 100;
        arrow.insertGrains = 16;
        arrow.nockGrains = 10;
        arrow.vaneGrains = 6;
        arrow.vaneCount = 3;
        return services.profiles().saveArrow(arrow);
    }
    void makeActive(std::optional<qint64> bowId, std::optional<qint64> arrowId)
    {
        // Needs an active archer, so addArcher comes first. Both choices are overwritten, so
        // passing nullopt clears that one.
        ArcherProfile archer = *services.archers().active();
        archer.activeBowId = bowId;
        archer.activeArrowId = arrowId;
        services.archers().save(archer);
    }

    // Searches the whole tree below `root` and returns null when no child has both this name and
    // type T.
    template<class T = QLabel>
    static T *named(const QWidget *root, const QString &name)
    {
        return root->findChild<T *>(name);
    }
    // Clicks the picker field and then the row at `index` of the list it opens.
    static void pickOption(QWidget *field, int index)
    {
        pressKey(field, Qt::Key_Space);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget *list = QApplication::activeModalWidget();
        const auto rows = list->findChildren<QPushButton *>(QStringLiteral("optionRow"));
        ASSERT_GT(rows.size(), index);
        rows[index]->click();
        waitUntil([] { return QApplication::activeModalWidget() == nullptr; });
        QApplication::processEvents();
    }
    static QStringList barTexts(QWidget *page)
    {
        QStringList texts;
        // Searches from the top-level window, so bars placed outside the page itself are found
        // too.
        for (QLabel *bar : page->window()->findChildren<QLabel *>(QStringLiteral("messageBar")))
            texts << bar->text();
        return texts;
    }
    // Saves `make()`'s page in light and dark as calc_<name>_{light,dark}.png.
    static void screenshots(const QString &name, const std::function<QWidget *()> &make, QSize size = {480, 900},
                            const std::function<void(QWidget *)> &prepare = {})
    {
        // `make` runs once per theme, after the theme is set, so it must return a new page without
        // a parent each time: the unique_ptr deletes it, and does so before the theme object goes.
        for (const bool dark : {false, true}) {
            ScopedAppTheme theme(dark);
            std::unique_ptr<QWidget> page(make());
            page->resize(size);
            page->show();
            if (prepare)
                prepare(page.get());
            QApplication::processEvents();
            page->grab().save(testArtifactDir() + QStringLiteral("/calc_") + name
                              + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
        }
    }

    ProfileServices services;
    FakeTimers memoryTimers;
    RecordingPrintService printer;
    RecordingShareSheet sheet;
};
