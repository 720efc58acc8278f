// A control whose click builds its part of the page anew is not deleted inside that
// click: it is still there when the click returns, the page shows the new build once
// the loop turns, and the keys stay on the page (on the same control of the new build
// where there is one).

#include "common/arrow_photo_generator.h"
#include "common/loopback_http_server.h"
#include "features/scoring/ui/group_photo/group_photo_capture_screen.h"
#include "frame/manual_scheduler.h"
#include "platform/position_source.h"
#include "support/http_client.h"
#include "sensors/location_lookup.h"
#include "ui/chrono/chrono_test_support.h"
#include "ui/scoring/photo/photo_score_support.h"
#include "ui/platform_input.h"
#include "ui/road_support.h"
#include "ui/scoring/score_fixture.h"
#include "widgets/location_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives three screens whose button sits in the part of the page that its own click rebuilds, and
// puts each click through one helper. A test builds its screen, brings it to the front so that it
// can hold the keys, clicks, and then compares the state behind the screen with what the new build
// shows. The helper returns only after the old button is gone or the wait has failed, so whatever
// is looked up afterwards comes from the new build. The fixture itself holds no state.
class SoundRebuiltControls : public ::testing::Test
{
protected:
    // Shows `window` with the keys.
    static void activate(QWidget *window)
    {
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(waitUntil([window] { return QApplication::activeWindow() == window; }));
    }
    // Clicks `control` as the user does and checks it outlived its own click; then
    // waits until the part it was in has gone.
    static void clickAndSettle(QAbstractButton *control)
    {
        ASSERT_TRUE(control);
        // QPointer turns null when the button is destroyed, so its end can be seen without
        // touching freed memory.
        QPointer<QAbstractButton> alive(control);
        // Read before the click, since the failure message is needed just when the button is
        // already gone.
        const QString name = control->objectName() + QLatin1Char(' ') + control->text();
        platformClick(control);
        EXPECT_TRUE(alive) << name.toStdString() << " was deleted inside its own click";
        // A deleteLater takes effect through a DeferredDelete event, which processEvents called
        // straight from a test body does not deliver. Each try therefore sends these events
        // itself, for all objects (null receiver).
        EXPECT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !alive;
        }));
    }
    static QString keysOn()
    {
        const QWidget *focus = QApplication::focusWidget();
        // The class name tells unnamed widgets apart: a plain button without an object name reads
        // "|QPushButton".
        return focus ? focus->objectName() + QLatin1Char('|') + QString::fromLatin1(focus->metaObject()->className())
                     : QStringLiteral("nothing");
    }
};

TEST_F(SoundRebuiltControls, GroupPhotoUndoOutlivesItsClick)
{
    TempDataDir dir;
    // Qt's data paths on Linux follow this variable, so files written there land in the temporary
    // folder.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    ArrowPhotoSpec spec;
    spec.width = 800;
    spec.height = 600;
    const QString file = dir.file(QStringLiteral("group.png"));
    generateArrowPhoto(spec).image.save(file);
    PhotoPicker picker;
    picker.next = file;
    MediaPicker::setCurrent(&picker);
    {
        // The inner block destroys the screen while the picker is still set and alive; only then
        // is the picker taken back.
        GroupPhotoCaptureScreen screen(RoundFormat::byId(QStringLiteral("wa18")), 3, ArrowFinders{},
                                       [](const PhotoGroupResult &) {});
        screen.resize(900, 800);
        activate(&screen);
        settleEvents();
        ASSERT_EQ(screen.step(), GroupPhotoCaptureScreen::Step::calibrateCenter);
        // Takes fractions of the photo area, so the taps do not depend on the layout: on an area
        // 800 by 600, (0.75, 0.5) is the point (600, 300). The size is read anew on each tap,
        // after pending events have run.
        const auto tap = [&screen](double fx, double fy) {
            settleEvents();
            const QSizeF a = screen.areaSize();
            screen.tapPhoto(QPointF(a.width() * fx, a.height() * fy));
            settleEvents();
        };
        // Centre, right and top in turn; y grows downwards, so 0.25 lies above the centre. The
        // Undo steps below walk the same order backwards.
        tap(0.5, 0.5);
        tap(0.75, 0.5);
        tap(0.5, 0.25);
        ASSERT_EQ(screen.step(), GroupPhotoCaptureScreen::Step::mark);
        // Each Undo takes one step back, from the button of the build before.
        const GroupPhotoCaptureScreen::Step steps[] = {GroupPhotoCaptureScreen::Step::calibrateTop,
                                                       GroupPhotoCaptureScreen::Step::calibrateRight,
                                                       GroupPhotoCaptureScreen::Step::calibrateCenter};
        for (const GroupPhotoCaptureScreen::Step step : steps) {
            settleEvents();
            // Looked up on each turn, because the button of the turn before has been destroyed.
            clickAndSettle(screen.findChild<QPushButton *>(QStringLiteral("undo")));
            EXPECT_EQ(screen.step(), step);
        }
    }
    MediaPicker::setCurrent(nullptr);
}

TEST_F(SoundRebuiltControls, ChronoReadingDeletedByItsOwnButton)
{
    ChronoRig rig;
    rig.shot();
    const qint64 bow = rig.addBow();
    for (const double speed : {279.0, 283.0}) {
        ChronoReadingEntry e;
        e.bowId = bow;
        e.speedFps = speed;
        e.distance = 20;
        e.flightMs = 215;
        e.acousticsSnr = 16;
        // Dated by the rig's own clock, a day back, so these two are older than the reading
        // recorded below.
        e.recordedAt = rig.time.clock.now().addDays(-1);
        rig.history->add(e);
    }
    rig.open();
    rig.state().setBowId(bow);
    rig.record(5.0);
    ASSERT_TRUE(rig.state().reading());
    activate(rig.screen.get());
    // Counted after the recording, so the new reading is included and the checks need no fixed
    // number.
    const qsizetype before = rig.history->forBow(bow).size();
    clickAndSettle(rig.screen->findChild<QToolButton *>(QStringLiteral("deleteReading")));
    EXPECT_EQ(rig.history->forBow(bow).size(), before - 1);
    // findChildren would also count buttons still waiting for deletion; the helper has already
    // flushed those.
    EXPECT_EQ(rig.screen->findChildren<QToolButton *>(QStringLiteral("deleteReading")).size(), before - 1);
    rig.close();
}

TEST_F(SoundRebuiltControls, PickedPlaceSuggestionGivesTheKeysToTheField)
{
    LoopbackHttpServer server;
    server.route("/search", R"([{"address":{"city":"Tacoma","ISO3166-2-lvl4":"US-WA","country_code":"us"}},
{"address":{"town":"Fife","state":"Washington","country_code":"us"}}])");
    // Kept apart from the debounce clock, so that advancing that one does not move the request
    // timeouts too.
    ManualScheduler timeouts;
    HttpClient http{&timeouts};
    FakePositionSource positions;
    LocationServices services;
    // All three services point at the loopback server, so the lookup's requests stay on this
    // machine.
    services.geocoderUrl = services.postcodeUrl = services.ipLocationUrl = server.baseUrl();
    LocationLookup lookup(http, positions, services);
    ManualScheduler debounce;
    QString picked;
    LocationField::Options options;
    options.onPicked = [&picked](const QString &place) { picked = place; };
    LocationField field(options, nullptr, &lookup, &debounce);
    field.resize(400, 300);
    activate(&field);
    road::typeInto(field.editor(), QStringLiteral("taco"));
    debounce.advance(LocationField::debounceMs);
    // The debounce is advanced by hand, but the reply comes over a real socket and has to be
    // waited for. Two suggestions match the two places in the reply.
    ASSERT_TRUE(waitUntil([&] { return field.suggestions().size() == 2; }));
    QPushButton *suggestion = nullptr;
    for (QPushButton *b : field.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Fife, Washington"))
            suggestion = b;
    ASSERT_TRUE(suggestion);
    clickAndSettle(suggestion);
    EXPECT_EQ(picked, QStringLiteral("Fife, Washington"));
    EXPECT_EQ(field.text(), QStringLiteral("Fife, Washington"));
    EXPECT_TRUE(field.suggestions().isEmpty());
    // The clicked suggestion held its place in a list that is now gone, so the keys must have been
    // handed on to the editor.
    EXPECT_EQ(QApplication::focusWidget(), field.editor()) << keysOn().toStdString();
}

} // namespace
