/*
 * Drives the chronograph screen through its phases and checks which named widgets, texts and
 * colours show in each. A test sets up the microphone sound, opens the screen, arms it through its
 * state object, moves time by hand and then looks widgets up by object name. Tests run through
 * bothThemes repeat in light and dark and save a picture of each pass. The microphone options and
 * neighbours are taken up when the screen opens, so they are set before rig.open().
 */
#include "ui/chrono/chrono_test_support.h"

#include "features/chrono/ui/chrono_arm_button.h"
#include "features/chrono/ui/chrono_cards.h"
#include "features/chrono/ui/chrono_fullscreen_screen.h"
#include "features/chrono/ui/envelope_chart.h"
#include "platform/accessibility_settings.h"
#include "widgets/expand_tile.h"
#include "widgets/range_slider.h"
#include "ui/plain_window_watch.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

// Palette and style sheet belong to the whole application, so they are saved before a test and put
// back after it. Each test gets its own fixture and rig; the two theme passes within a test share
// one.
class ChronoScreenView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _palette = QApplication::palette();
        _sheet = qApp->styleSheet();
    }
    // The look before the test comes back: later suites expect no application style sheet.
    void TearDown() override
    {
        // The screen goes first, so no widget of this test is restyled when the old look returns.
        rig.close();
        qApp->setStyleSheet(_sheet);
        QApplication::setPalette(_palette);
    }
    QPalette _palette;
    QString _sheet;
    // An absent label gives an empty string, so a text comparison fails instead of crashing.
    QString statusText()
    {
        QApplication::processEvents();
        auto *label = rig.screen->findChild<QLabel *>(QStringLiteral("status"));
        return label ? label->text() : QString();
    }
    // Returns null when no child of type W has that name. Hidden children are found too, so a hit
    // proves existence, not visibility. Look a widget up again after a change, since a rebuild of
    // the page can destroy the old one.
    template<class W = QWidget>
    W *find(const QString &name)
    {
        QApplication::processEvents();
        return rig.screen->findChild<W *>(name);
    }
    // Saves the given widget, or the whole screen when none is given: "idle" in the dark pass
    // becomes chrono_idle_dark.png. The animation is taken from the screen in both cases, so the
    // rig has to be open even when another widget is grabbed.
    void shoot(const QString &name, QWidget *widget = nullptr)
    {
        QApplication::processEvents();
        // The arm button's colour glide runs on real time: show where it is heading.
        QVariantAnimation *look = rig.screen->armAnimation();
        if (look->state() == QAbstractAnimation::Running)
            look->setCurrentTime(look->duration());
        QWidget *w = widget ? widget : rig.screen.get();
        w->grab().save(testArtifactDir() + QStringLiteral("/chrono_") + name
                       + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    }
    // Runs `body` once in light and once in dark, each on a fresh rig.
    void bothThemes(const std::function<void()> &body)
    {
        // Both passes use the same ChronoRig: close() drops the screen and microphone, while the
        // stores, micOptions and neighbours carry over. An ASSERT in the body returns from the
        // body alone, so the next pass still runs and its close() clears what was left open.
        for (const bool d : {false, true}) {
            dark = d;
            rig.close();
            applyTheme(d);
            body();
        }
        dark = false;
    }
    ChronoRig rig;
    bool dark = false;
};

} // namespace

TEST_F(ChronoScreenView, PhasesAndTheirTexts)
{
    bothThemes([this] {
        rig.micOptions.pcm = QByteArray(44100 * 2, '\0'); // nothing to hear: it keeps listening
        rig.open();
        EXPECT_EQ(statusText(), QStringLiteral("Tap to arm, then shoot. It stops by itself."));
        EXPECT_FALSE(find(QStringLiteral("microphonePicker"))); // no devices listed
        shoot(QStringLiteral("idle"));
        rig.state().start();
        // Stops one millisecond short and then crosses the full second: 18999 + 1 = 19000 ms reads
        // as 19. The text is still the first one for a recording; at 20 s it is another.
        rig.time.advance(19000 - 1);
        rig.time.advance(1);
        EXPECT_EQ(rig.state().elapsedS(), 19);
        EXPECT_EQ(statusText(),
                  QStringLiteral("Ready. Get set and shoot; it stops by itself a moment after the shot."));
        EXPECT_FALSE(find<QCheckBox>(QStringLiteral("audioAutoStop"))->isEnabled());
        shoot(QStringLiteral("recording"));
        rig.state().stop();
        rig.close();
    });
}

TEST_F(ChronoScreenView, NothingHeardAfterTwentySeconds)
{
    rig.micOptions.pcm = QByteArray(44100 * 2, '\0');
    rig.open();
    rig.state().start();
    rig.time.advance(20000);
    EXPECT_EQ(statusText(), QStringLiteral("Nothing heard yet. Keep the microphone near the bow. It gives up by itself "
                                           "after a minute."));
    // The phase has to be back at idle before the fixture goes away, so no analysis is left under
    // way.
    rig.state().stop();
    waitFor([this] { return rig.state().phase() == ChronoPhase::idle; });
}

TEST_F(ChronoScreenView, AnalysingShowsTheEnvelopeWithoutAResult)
{
    bothThemes([this] {
        rig.shot();
        std::function<void()> release;
        rig.holdAnalysis(release);
        rig.open();
        rig.state().setAudioSpikeWanted(false);
        rig.state().start();
        // Four seconds take in the release at 3.0 s. The stop by hand then starts an analysis
        // whose work waits in release, which keeps the phase on analyzing for as long as the
        // checks need.
        rig.time.advance(4000);
        rig.state().stop();
        EXPECT_EQ(rig.state().phase(), ChronoPhase::analyzing);
        EXPECT_TRUE(find(QStringLiteral("recordingBlock")));
        EXPECT_FALSE(find(QStringLiteral("resultBlock")));
        EXPECT_TRUE(find(QStringLiteral("analysisProgress")));
        find<ChronoArmButton>(QStringLiteral("armButton"))->click(); // does nothing while analysing
        EXPECT_EQ(rig.state().phase(), ChronoPhase::analyzing);
        shoot(QStringLiteral("analysing"));
        // Runs the held work and its callback right here, so the phase is idle on return and no
        // waitFor is needed.
        release();
        EXPECT_EQ(rig.state().phase(), ChronoPhase::idle);
        // The hook refers to the local release, which ends with this body, so it must not be kept
        // for a later open().
        rig.neighbours.background = nullptr;
    });
}

TEST_F(ChronoScreenView, ResultWithChartCardAndHistory)
{
    bothThemes([this] {
        rig.shot();
        const qint64 bow = rig.addBow();
        // Three readings dated a day before the rig's clock, plus the one recorded below for the
        // same bow, make the four history cards. Each pass adds its own bow, so readings left by
        // the light pass do not count in the dark one.
        for (double v : {279.0, 281.5, 283.0}) {
            ChronoReadingEntry e;
            e.bowId = bow;
            e.speedFps = v;
            e.distance = 20;
            e.flightMs = 215;
            e.acousticsSnr = 16;
            e.recordedAt = rig.time.clock.now().addDays(-1);
            rig.history->add(e);
        }
        rig.open();
        rig.state().setBowId(bow);
        rig.record(5.0);
        ASSERT_TRUE(rig.state().reading());
        EXPECT_TRUE(find(QStringLiteral("envelopeChart")));
        EXPECT_TRUE(find(QStringLiteral("chronoReadingCard")));
        EXPECT_TRUE(find(QStringLiteral("historySummary")));
        EXPECT_EQ(rig.screen->findChildren<ChronoHistoryEntryCard *>().size(), 4);
        rig.screen->resize(480, 2000);
        shoot(QStringLiteral("result"));
        // Deleting is one tap.
        find<QToolButton>(QStringLiteral("deleteReading"))->click();
        // Counted in the repository, not on the page: four readings less the deleted one.
        EXPECT_EQ(rig.history->forBow(bow).size(), 3);
        rig.close();
    });
}

TEST_F(ChronoScreenView, ThisSessionListsTheOlderReadings)
{
    bothThemes([this] {
        rig.shot();
        rig.open();
        rig.record(5.0);
        EXPECT_FALSE(find(QStringLiteral("sessionSection"))); // one reading: no section
        rig.record(5.0);
        ASSERT_EQ(rig.state().readings().size(), 2u);
        ASSERT_TRUE(find(QStringLiteral("sessionSection")));
        EXPECT_TRUE(find<QLabel>(QStringLiteral("sessionStats"))->text().startsWith(QStringLiteral("2 shots")));
        // The statistics count both shots, but the section lists only the older one: 2 readings, 1
        // card.
        EXPECT_EQ(find(QStringLiteral("sessionSection"))->findChildren<ChronoReadingCard *>().size(), 1);
        rig.screen->resize(480, 2000);
        shoot(QStringLiteral("session"));
        rig.close();
    });
}

TEST_F(ChronoScreenView, ErrorCard)
{
    bothThemes([this] {
        // Refused before open(), which builds the microphone from these options. The error then
        // shows right after start(), without time being advanced.
        rig.micOptions.permission = false;
        rig.open();
        rig.state().start();
        auto *error = find<QLabel>(QStringLiteral("errorText"));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->text().startsWith(QStringLiteral("Quivora needs the microphone")));
        shoot(QStringLiteral("error"));
        rig.close();
    });
}

TEST_F(ChronoScreenView, RefiningOffersKeepThisReading)
{
    bothThemes([this] {
        // With the impact at a quarter of its usual level, the state is still refining after the
        // phase has left analyzing.
        rig.shot(2.0, 280.0, 0.25);
        rig.open();
        InputMemory::instance().setBool(QStringLiteral("chrono.audioAutoStop"), false);
        rig.record(4.0, true);
        ASSERT_TRUE(rig.state().refining());
        EXPECT_EQ(statusText(), QStringLiteral("Taking a closer look at that recording…"));
        EXPECT_TRUE(find(QStringLiteral("autoStopMissed")) == nullptr); // auto-stop was off
        auto *keep = find<QPushButton>(QStringLiteral("keepReading"));
        ASSERT_TRUE(keep);
        shoot(QStringLiteral("refining"));
        // Ends the refining at once; the check below runs no events in between.
        keep->click();
        EXPECT_FALSE(rig.state().refining());
        rig.close();
    });
}

TEST_F(ChronoScreenView, FullscreenView)
{
    bothThemes([this] {
        rig.shot();
        rig.open();
        rig.record(5.0);
        ASSERT_TRUE(rig.state().envelope());
        ChronoScreenState *st = &rig.state();
        // The detect function calls back into the screen's state, so the screen has to stay open
        // while the page is worked. The page starts without a scope, hence the disabled reset
        // button.
        ChronoFullscreenScreen page(ChronoFullscreenState(st->envelope(), st->sensitivity(), std::nullopt, std::nullopt,
                                                          [st](auto s, auto a, auto b) { return st->detect(s, a, b); }));
        page.resize(900, 420);
        page.show();
        EXPECT_FALSE(page.resetButton()->isEnabled());
        page.moveScope(2.5, 4.0);
        EXPECT_TRUE(page.resetButton()->isEnabled());
        // The range slider follows the scope, and moving it sets the scope.
        const double d = page.state().duration();
        // The slider counts thousandths of the duration. For 5 s, a start of 2.5 s is 2.5 / 5 *
        // 1000 = 500, and the values 400 and 800 set below would mean 2.0 s and 4.0 s.
        EXPECT_EQ(page.scopeSlider()->lower(), int(std::lround(2.5 / d * 1000)));
        page.scopeSlider()->setValues(400, 800);
        ASSERT_TRUE(page.state().trimStart() && page.state().trimEnd());
        EXPECT_NEAR(*page.state().trimStart(), d * 0.4, 1e-9);
        EXPECT_NEAR(*page.state().trimEnd(), d * 0.8, 1e-9);
        page.moveScope(2.5, 4.0);
        shoot(QStringLiteral("fullscreen"), &page);
        page.close_();
        EXPECT_EQ(page.result(), QDialog::Accepted);
        rig.close();
    });
}

TEST_F(ChronoScreenView, ArmButtonGlidesBetweenItsColours)
{
    rig.micOptions.pcm = QByteArray(44100 * 2, '\0');
    rig.open();
    const ChronoColors colors = ChronoColors::of(rig.screen.get());
    QVariantAnimation *look = rig.screen->armAnimation();
    // Looks the button up on each call, since a rebuild can replace it, and find() runs pending
    // events first. The animation pointer is taken once and serves the whole test.
    const auto fill = [this] { return find<ChronoArmButton>(QStringLiteral("armButton"))->fill(); };
    EXPECT_EQ(look->state(), QAbstractAnimation::Stopped); // the first look is shown at once
    EXPECT_EQ(fill(), colors.primary);

    rig.state().start();
    QApplication::processEvents();
    EXPECT_EQ(look->state(), QAbstractAnimation::Running);
    EXPECT_EQ(look->startValue().value<QColor>(), colors.primary);
    EXPECT_EQ(look->endValue().value<QColor>(), colors.error);
    // Redraws while it runs (a second ticking by) do not restart it towards the same colour.
    rig.time.advance(1000);
    QApplication::processEvents();
    EXPECT_EQ(look->endValue().value<QColor>(), colors.error);

    // Hidden, it stops on its final look.
    rig.screen->hide();
    EXPECT_EQ(look->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(fill(), colors.error);
    rig.screen->show();

    // With reduced motion the look changes at once.
    AccessibilitySettings::instance().setReducedMotion(true);
    // The stop and its redraw both happen with reduced motion on. The setting is a shared
    // instance, so it is switched off again for later tests.
    rig.state().stop();
    waitFor([this] { return rig.state().phase() == ChronoPhase::idle; });
    QApplication::processEvents();
    AccessibilitySettings::instance().setReducedMotion(false);
    EXPECT_EQ(look->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(fill(), colors.primary);
}

TEST_F(ChronoScreenView, ScopeIsOneRangeSlider)
{
    bothThemes([this] {
        rig.shot();
        rig.open();
        rig.record(5.0);
        ASSERT_TRUE(rig.state().reading());
        find<ExpandTile>(QStringLiteral("manualTile"))->setChecked(true);
        auto *range = find<RangeSlider>(QStringLiteral("scopeRange"));
        ASSERT_TRUE(range);
        EXPECT_FALSE(find<QSlider>(QStringLiteral("scopeFrom")));
        const double duration = rig.state().recordingSeconds();
        const double from = rig.state().trimStart().value_or(0.0);
        // The slider holds whole steps, so it may differ from the state by up to one step: 5 s
        // over 1000 steps is 5 ms.
        EXPECT_NEAR(range->lower() * duration / range->maximum(), from, duration / range->maximum());
        rig.screen->resize(480, 2000);
        shoot(QStringLiteral("manual_scope"));
        // One key step on the focused handle applies a new scope.
        range->setFocus(Qt::TabFocusReason);
        range->setFocusedHandle(RangeSlider::Handle::lower);
        // Read before the key is sent, as the change rebuilds the page. Page Down moves the handle
        // by 100 of 1000 steps and stops at 0: from 500 it goes to 400, which is 2.0 s of a 5 s
        // recording, and from 50 it goes to 0.
        const int lower = range->lower();
        QKeyEvent page(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(range, &page);
        ASSERT_TRUE(rig.state().trimStart());
        EXPECT_NEAR(*rig.state().trimStart(), std::max(0, lower - 100) * duration / 1000.0, 1e-9);
        EXPECT_FALSE(rig.state().autoMode());
        rig.close();
    });
}

namespace {

using FinishChronoWindows = ChronoScreenView;

} // namespace

// The page is rebuilt on every change. A tile left open (the weight estimate, the manual
// sensitivity and scope) comes back open, its body shown only once it sits in the page:
// shown before, it opened as a window of its own for a moment, which took the keys from
// the program's window.
TEST_F(FinishChronoWindows, AnOpenTileRebuiltShowsNoWindowOfItsOwn)
{
    rig.shot();
    rig.open();
    rig.record(5.0);
    ASSERT_TRUE(rig.state().reading());
    ExpandTile *estimate = nullptr;
    // The tile is picked by its caption; the assertion below catches a changed caption before the
    // null pointer is used.
    for (ExpandTile *tile : rig.screen->findChildren<ExpandTile *>())
        if (tile->text() == QStringLiteral("Don't have a scale? Estimate weight"))
            estimate = tile;
    ASSERT_TRUE(estimate);
    estimate->setChecked(true);
    find<ExpandTile>(QStringLiteral("manualTile"))->setChecked(true);
    QApplication::processEvents();

    // A QPointer turns null when its widget is destroyed, so waiting on it proves that the old
    // page is gone and later lookups meet the new one.
    const QPointer<QWidget> before = find<QWidget>(QStringLiteral("arrowGpi"));
    // Set up after the tiles are open and right before the change, so that opening them by hand
    // does not count.
    PlainWindowWatch watch(rig.screen.get());
    rig.state().setCelsius(true); // any change rebuilds the page
    ASSERT_TRUE(waitFor([&] { return !before; }));
    EXPECT_TRUE(watch.shown().isEmpty()) << watch.shown().join(QStringLiteral(", ")).toStdString();
    // Both came back open, in the page.
    const auto *gpi = find<QWidget>(QStringLiteral("arrowGpi"));
    ASSERT_TRUE(gpi);
    EXPECT_TRUE(gpi->isVisible());
    // window() gives the top-level ancestor; a body shown outside the page would be a window of
    // its own and not match the screen.
    EXPECT_EQ(gpi->window(), rig.screen.get());
    const auto *scope = find<QWidget>(QStringLiteral("scopeRange"));
    ASSERT_TRUE(scope);
    EXPECT_TRUE(scope->isVisible());
    EXPECT_EQ(scope->window(), rig.screen.get());
}
