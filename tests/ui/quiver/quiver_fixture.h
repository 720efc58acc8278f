/*
 * Gives UI tests a complete set of loaded stores and small factories to fill them. SetUp() creates
 * each store over one database, hands it to the registry and loads it, and pages under test take
 * that registry, so what a test saves through a store pointer is what the page reads. Helpers then
 * look into the built widgets by object name or shown text. Theme changes touch the whole
 * application, so theme() remembers the old look and TearDown() puts the palette and style sheet
 * back.
 */
#pragma once
// The stores the group tools, the sight-mark log, the odometer, the gear list and
// the reminder form read, over a fresh in-memory database, with screenshot helpers.

#include "common/test_support.h"
#include "data/analysis/photo_group_repository.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/course_repository.h"
#include "data/odometer/bow_odometer_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "data/shoot_repository.h"
#include "data/sight_mark_repository.h"
#include "support/service_registry.h"
#include "support/sync_trigger.h"
#include "theme/app_theme.h"
#include "widgets/page_builders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QuiverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pages may format dates and numbers with the default locale, so it is fixed before any
        // store or widget exists; otherwise expected texts could depend on the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        db = AppDatabase::openFile(QStringLiteral(":memory:"));
        archers = &registry.add(std::make_unique<ArcherRepository>(*db, clock));
        archers->load();
        // Takes the archer store by reference, so that one has to be created first.
        profiles = &registry.add(std::make_unique<ProfileRepository>(*db, *archers, clock));
        profiles->load();
        marks = &registry.add(std::make_unique<SightMarkRepository>(*db, clock));
        marks->load();
        photos = &registry.add(std::make_unique<PhotoGroupRepository>(*db, clock));
        photos->load();
        rounds = &registry.add(std::make_unique<ShootRepository>(*db, clock));
        rounds->load();
        courses = &registry.add(std::make_unique<CourseRepository>(*db, clock));
        courses->load();
        practice = &registry.add(std::make_unique<PracticeSessionRepository>(*db, clock));
        practice->load();
        reminders = &registry.add(std::make_unique<ReminderRepository>(*db, clock));
        reminders->load();
        // Comes after the other stores because it is built from four of them: archers, practice,
        // reminders and rounds.
        odometer = &registry.add(
            std::make_unique<BowOdometerRepository>(*db, *archers, *practice, *reminders, *rounds, clock));
        odometer->load();
        registry.add(std::make_unique<PageBuilders>());
        // The fixture keeps ownership of this one, so a test can read its count directly.
        registry.addExternal<SyncTrigger>(sync);
    }

    void TearDown() override
    {
        if (_themed) {
            QApplication::setPalette(_palette);
            qApp->setStyleSheet(_sheet);
        }
        QLocale::setDefault(QLocale::c());
    }

    void theme(bool dark)
    {
        // The old look is saved on the first call alone. A second call would otherwise save the
        // test theme as the one to restore.
        if (!_themed) {
            _palette = QApplication::palette();
            _sheet = qApp->styleSheet();
            _themed = true;
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        }
        const AppTheme t = dark ? AppTheme::dark() : AppTheme::light();
        QApplication::setPalette(t.palette());
        qApp->setStyleSheet(t.styleSheet());
    }

    // Saves `make()`'s page in light and dark as quiver_<name>_{light,dark}.png.
    void screenshots(const QString &name, const std::function<QWidget *()> &make, QSize size = QSize(900, 900))
    {
        for (const bool dark : {false, true}) {
            // The theme is set before make() runs, so a page that picks colors while being built
            // gets the right ones. make() is called once per theme and must return a new widget
            // each time, which is deleted here.
            theme(dark);
            std::unique_ptr<QWidget> page(make());
            page->setAutoFillBackground(true);
            page->resize(size);
            page->show();
            // Several rounds let work that is queued while handling earlier events, such as
            // layout, finish before the grab.
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            page->grab().save(testArtifactDir() + QStringLiteral("/quiver_") + name
                              + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
        }
        theme(false);
    }

    // Saves the dialog or sheet `open(host)` shows over a page, in light and dark.
    void dialogShots(const QString &name, const std::function<QWidget *(QWidget *host)> &open)
    {
        for (const bool dark : {false, true}) {
            theme(dark);
            QWidget host;
            host.resize(1000, 900);
            host.show();
            // Guarded, since the dialog may be deleted while events run.
            QPointer<QWidget> dialog = open(&host);
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            // Without a dialog no picture is written for this theme, and the test does not fail.
            if (!dialog)
                continue;
            dialog->setAutoFillBackground(true);
            dialog->grab().save(testArtifactDir() + QStringLiteral("/quiver_") + name
                                + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
            // Deleted before the host goes out of scope; a child removes itself from its parent,
            // so it is not deleted twice.
            delete dialog.data();
        }
        theme(false);
    }

    qint64 addArcher(const QString &name = QStringLiteral("Robin"))
    {
        ArcherProfile archer;
        archer.name = name;
        // The id is optional in the profile and is filled in by the save, so it is read from the
        // returned copy.
        return *archers->save(archer).id;
    }

    // The defaults show up in expected texts: 60 lb and 28.5 in in the gear subtitle, 32.5 in and
    // 0.020 in in the sight advice.
    BowProfile addBow(const QString &name, double sightRadius = 32.5, std::optional<double> click = 0.02)
    {
        BowProfile bow;
        bow.name = name;
        bow.drawWeightLbs = 60;
        bow.drawLengthIn = 28.5;
        bow.sightRadiusIn = sightRadius;
        bow.clickValueIn = click;
        return profiles->saveBow(bow);
    }

    ArrowProfile addArrow(const QString &name)
    {
        ArrowProfile arrow;
        arrow.name = name;
        arrow.totalWeightGrains = 380;
        arrow.diameterIn = 0.246;
        arrow.lengthIn = 28.5;
        return profiles->saveArrow(arrow);
    }

    void activate(qint64 archerId, std::optional<qint64> bowId, std::optional<qint64> arrowId = std::nullopt)
    {
        for (const ArcherProfile &a : archers->archers()) {
            // An id that matches no archer leaves everything unchanged.
            if (a.id != archerId)
                continue;
            ArcherProfileChanges changes;
            changes.activeBowId = bowId;
            changes.activeArrowId = arrowId;
            archers->save(a.copyWith(changes));
        }
    }

    SightMarkEntry addMark(qint64 bowId, double distance, double value, int dayOffset = 0,
                           DistanceUnit unit = DistanceUnit::yards)
    {
        SightMarkEntry e;
        e.bowId = bowId;
        e.distance = distance;
        e.unit = unit;
        e.markValue = value;
        // Day 0 is March 1 at 10:00. The fake clock stands at March 14, 9:30, so an offset of 13
        // is already half an hour in its future.
        e.loggedAt = QDateTime(QDate(2026, 3, 1).addDays(dayOffset), QTime(10, 0));
        marks->add(e);
        // Looks for the stored entry by distance, value and unit. The day is not compared, so with
        // two equal marks on different days the first in the list is returned; with no match the
        // caller gets the local entry back.
        for (const SightMarkEntry &m : marks->forBow(bowId))
            if (m.distance == distance && m.markValue == value && m.unit == unit)
                return m;
        return e;
    }

    template<class T = QWidget>
    static T *named(QWidget *root, const QString &name)
    {
        return root->findChild<T *>(name);
    }
    static QStringList texts(QWidget *root)
    {
        QStringList out;
        // Leaves out a label that is itself hidden, but keeps one inside a hidden parent. This
        // also works on a page that was not shown.
        for (QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisibleTo(root) || !label->isHidden())
                out << label->text();
        return out;
    }
    // Matches the full text of a label, not a part of it.
    static bool hasText(QWidget *root, const QString &text) { return texts(root).contains(text); }
    template<class T = QAbstractButton>
    static T *buttonWithText(QWidget *root, const QString &text)
    {
        // Returns the first exact match, or null, so callers that click the result rely on the
        // button being there.
        for (T *b : root->findChildren<T *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 30))};
    // Declared before the registry, so it is destroyed after the stores that refer to it.
    std::unique_ptr<AppDatabase> db;
    ServiceRegistry registry;
    CountingSync sync;
    // These pointers do not own the stores; they were handed to the registry and are null until
    // SetUp() has run.
    ArcherRepository *archers = nullptr;
    ProfileRepository *profiles = nullptr;
    SightMarkRepository *marks = nullptr;
    PhotoGroupRepository *photos = nullptr;
    ShootRepository *rounds = nullptr;
    CourseRepository *courses = nullptr;
    PracticeSessionRepository *practice = nullptr;
    ReminderRepository *reminders = nullptr;
    BowOdometerRepository *odometer = nullptr;

private:
    bool _themed = false;
    QPalette _palette;
    QString _sheet;
};
