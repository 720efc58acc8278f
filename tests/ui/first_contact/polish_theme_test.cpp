// A live theme switch repaints every drawn icon and bubble from the new palette: each
// page of a walk through the running program, switched while it shows, must draw its
// icons and bubbles exactly as the same page of a program started in that theme, and
// every single-coloured icon must stand out 3:1 or better from what lies behind it.

#include "app/app_shell.h"
#include "cloud/chat_turn.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/practice/practice_session_repository.h"
#include "data/shoot_repository.h"
#include "features/coaching/coaching_rules.h"
#include "features/coaching/ui/coach_chat_screen.h"
#include "features/tools/ui/hub/tool_tile.h"
#include "platform/sensor_stream.h"
#include "sensors/device_sensors.h"
#include "ui/first_contact/picker_driver.h"
#include "ui/first_contact/running_program.h"
#include "ui/first_contact/theme_walk.h"
#include "ui/road_support.h"
#include "ui/ui_test_support.h"
#include "widgets/navigation_stack.h"
#include "widgets/progress_ring.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include <cxxabi.h>
#include <map>
#include <typeinfo>

namespace {

// One icon or bubble as a page draws it: what it is, where, and its pixels.
struct DrawnPiece
{
    QString what;
    QImage image;
    QColor behind; // the most common colour around it in the window
};

QString typeNameOf(const QWidget *widget)
{
    int status = 0;
    char *name = abi::__cxa_demangle(typeid(*widget).name(), nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 ? name : typeid(*widget).name());
    std::free(name);
    return result;
}

// The most common colour on the edge of `ring` in `shot`.
QColor commonRingColour(const QImage &shot, const QRect &ring)
{
    std::map<QRgb, int> counts;
    const QRect r = ring.intersected(shot.rect());
    for (int x = r.left(); x <= r.right(); ++x) {
        ++counts[shot.pixel(x, r.top())];
        ++counts[shot.pixel(x, r.bottom())];
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        ++counts[shot.pixel(r.left(), y)];
        ++counts[shot.pixel(r.right(), y)];
    }
    QRgb best = 0;
    int most = -1;
    for (const auto &[rgb, n] : counts)
        if (n > most)
            best = rgb, most = n;
    return QColor::fromRgb(best);
}

// The icons (of buttons and labels) and the pieces painted by widgets of our own
// (small ones and bubbles) of the visible part of `window`.
std::vector<DrawnPiece> drawnPieces(QWidget *window)
{
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = shot.devicePixelRatio();
    std::vector<DrawnPiece> pieces;
    // What lies behind an icon: a button's own fill (a ring inside its outline), else
    // what surrounds the widget.
    const auto add = [&](QWidget *w, const QString &what, QImage image) {
        const QRect at(w->mapTo(window, QPoint(0, 0)) * dpr, w->size() * dpr);
        const int inset = std::min(3, std::min(at.width(), at.height()) / 6);
        const QRect ring = qobject_cast<QAbstractButton *>(w) ? at.adjusted(inset, inset, -inset, -inset)
                                                               : at.adjusted(-2, -2, 2, 2);
        pieces.push_back({what, image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                          commonRingColour(shot, ring)});
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->visibleRegion().isEmpty())
            continue;
        const QString type = typeNameOf(w);
        const QString name = type + QLatin1Char(' ')
                             + (w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName());
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (!button->icon().isNull())
                add(w, name + QStringLiteral(" (icon)"),
                    button->icon()
                        .pixmap(button->iconSize(), dpr, button->isEnabled() ? QIcon::Normal : QIcon::Disabled,
                                button->isChecked() ? QIcon::On : QIcon::Off)
                        .toImage());
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            if (!label->pixmap().isNull())
                add(w, name + QStringLiteral(" (pixmap)"), label->pixmap().toImage());
        } else if (type == QLatin1String("ProgressRing")) {
            continue; // turns as it waits: its frames differ from run to run
        } else if (!type.startsWith(QLatin1Char('Q'))
                   && ((w->width() <= 96 && w->height() <= 96) || w->objectName().endsWith(QLatin1String("Bubble")))) {
            // What the widget paints itself, without its children or a background.
            QImage own((w->size() * dpr), QImage::Format_ARGB32_Premultiplied);
            own.setDevicePixelRatio(dpr);
            own.fill(Qt::transparent);
            w->render(&own, QPoint(), QRegion(), QWidget::RenderFlags());
            add(w, name, own);
        }
    }
    return pieces;
}

// The colour of a one-colour drawing (all its opaque pixels alike), if it is one.
std::optional<QColor> singleInk(const QImage &image)
{
    std::optional<QColor> ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 255)
                continue;
            if (!ink)
                ink = c;
            else if (!near(*ink, c, 12))
                return std::nullopt;
        }
    return ink;
}

// A page of the walk: its name and how to bring it up in the running program.
struct Stop
{
    QString name;
    std::function<QWidget *()> open;
};

QString slugOf(const QString &text)
{
    QString s = text.toLower();
    s.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
    return s;
}

// The program with a bow, an arrow, a round, a shot clock session and a conversation
// with the coach, so that the pages show their rows' icons and the chat its bubbles.
std::unique_ptr<RunningProgram> startSeeded()
{
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    auto program = std::make_unique<RunningProgram>(setup);
    ServiceRegistry &registry = program->registry();
    program->window().resize(1280, 800);
    seedWalkGear(registry);
    const std::optional<ArcherProfile> archer = registry.get<ArcherRepository>().active();
    if (archer && archer->id) {
        PracticeSessionEntry session;
        session.archerId = *archer->id;
        session.startedAt = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        session.endedAt = session.startedAt.addSecs(1800);
        session.formatLabel = QStringLiteral("Indoor");
        session.clockSeconds = 120;
        session.arrowsPerEnd = 3;
        session.totalArrows = 12;
        registry.get<PracticeSessionRepository>().add(session);
    }
    registry.get<AppDatabase>().setSetting(
        chatKey(archer ? archer->id : std::nullopt),
        encodeConversation({{true, QStringLiteral("How do I stop plucking?")},
                            {false, QStringLiteral("Keep the **back tension** going through the release.")}}));
    QApplication::processEvents();
    return program;
}

// Every section root, the pages its own list opens, every tool, and the coach's chat.
std::vector<Stop> stopsOf(RunningProgram &program)
{
    AppShell *shell = program.shell();
    std::vector<Stop> stops;
    for (int section = 0; section < AppShell::sectionCount; ++section) {
        const QString name = slugOf(AppShell::sectionLabel(section));
        const auto root = [shell, section] {
            shell->select(section, true);
            return shell->currentStack()->top();
        };
        stops.push_back({name, root});
        for (QPushButton *b : root()->findChildren<QPushButton *>()) {
            if (b->property("variant").toString() != QLatin1String("option") || !b->isVisible())
                continue;
            const QString entry = b->text();
            stops.push_back({name + QLatin1Char('_') + slugOf(entry), [root, entry] {
                                 for (QPushButton *open : root()->findChildren<QPushButton *>())
                                     if (open->text() == entry && open->isVisible()) {
                                         clickCentre(open);
                                         break;
                                     }
                                 QApplication::processEvents();
                                 return root();
                             }});
        }
    }
    shell->select(AppShell::Tools, true);
    QStringList tools;
    for (ToolTile *tile : shell->currentStack()->root()->findChildren<ToolTile *>())
        if (!tools.contains(tile->title()))
            tools << tile->title();
    for (const QString &title : tools)
        stops.push_back({QStringLiteral("tool_") + slugOf(title), [shell, title] {
                             shell->select(AppShell::Tools, false);
                             shell->select(AppShell::Tools, true);
                             QApplication::processEvents();
                             for (ToolTile *tile : shell->currentStack()->root()->findChildren<ToolTile *>())
                                 if (tile->title() == title) {
                                     tile->tap();
                                     break;
                                 }
                             QApplication::processEvents();
                             return shell->currentStack()->top();
                         }});
    stops.push_back({QStringLiteral("coach_chat"), [shell, &program] {
                         shell->select(AppShell::Coaching, true);
                         shell->currentStack()->push(new CoachChatScreen(program.registry(), [] { return QString(); }));
                         QApplication::processEvents();
                         return shell->currentStack()->top();
                     }});
    return stops;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A device whose tilt sensor answers at once that it gives no readings: the level
// shows its "No tilt readings" state as soon as its sensor has answered, not when its
// watchdog runs out on the wall clock, so both programs of a walk show it alike.
class NoTiltReadings final : public SensorSource
{
public:
    NoTiltReadings() { DeviceSensors::instance().setSource(this); }
    ~NoTiltReadings() override { DeviceSensors::instance().setSource(nullptr); }
    NoTiltReadings(const NoTiltReadings &) = delete;
    NoTiltReadings &operator=(const NoTiltReadings &) = delete;

    std::unique_ptr<SensorStream> accelerometer() override
    {
        auto stream = std::make_unique<SensorStream>();
        SensorStream *answering = stream.get();
        QMetaObject::invokeMethod(answering, [answering] { answering->fail(QStringLiteral("no tilt sensor")); },
                                  Qt::QueuedConnection);
        return stream;
    }
    std::unique_ptr<SensorStream> barometer() override { return nullptr; }
};

// Whether anything in `window` shows that it waits for an answer: a spinner (the ring
// is a plain widget to Qt's meta-object system: found by its C++ type) or a busy bar.
bool waitsForAnAnswer(QWidget *window)
{
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        const auto *bar = qobject_cast<const QProgressBar *>(w);
        if (dynamic_cast<const ProgressRing *>(w) || (bar && bar->minimum() == 0 && bar->maximum() == 0))
            return true;
    }
    return false;
}

// Opens `stop` and lets it come to rest: a page that waits for an answer (the wind and
// weather page for the place and the weather, the level for its tilt sensor) shows a
// spinner until the answer is in, and its icons are read after that. False when the
// page never came to rest.
[[nodiscard]] bool openAtRest(const Stop &stop, RunningProgram &program)
{
    stop.open();
    settle();
    const bool answered = waitUntil([&program] { return !waitsForAnAnswer(&program.window()); });
    settle();
    return answered && program.settle();
}

// Each parameter walks every page once, the first switched into dark (true) or light;
// the two walks together switch every page both ways.
class PolishThemeSwitch : public ::testing::TestWithParam<bool>
{
};

TEST_P(PolishThemeSwitch, EveryPageRepaintsItsIconsAndBubblesAtOnce)
{
    const bool firstIntoDark = GetParam();
    ScopedAppTheme theme(!firstIntoDark);
    const NoTiltReadings sensors;
    // The wind and weather page asks for the place and the weather as it opens: a server
    // on loopback answers (with no place and no weather), so that the page comes to rest
    // on its Refresh and "Use my location" buttons, not its spinners.
    const road::LoopbackWeather weather(QByteArrayLiteral("{}"));

    // The pages as a program started in the theme the walk switches them into draws them.
    std::map<QString, std::vector<DrawnPiece>> started;
    for (const bool dark : {false, true}) {
        theme.apply(dark);
        std::unique_ptr<RunningProgram> program = startSeeded();
        const std::vector<Stop> stops = stopsOf(*program);
        for (std::size_t i = 0; i < stops.size(); ++i)
            if (switchedIntoDark(i, firstIntoDark) == dark) {
                ASSERT_TRUE(openAtRest(stops[i], *program)) << stops[i].name.toStdString() << " waits on";
                started[stops[i].name] = drawnPieces(&program->window());
            }
    }

    // The same pages opened in the other theme and switched while they show.
    theme.apply(!firstIntoDark);
    std::unique_ptr<RunningProgram> program = startSeeded();
    const std::vector<Stop> stops = stopsOf(*program);
    int compared = 0;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const Stop &stop = stops[i];
        const bool dark = switchedIntoDark(i, firstIntoDark);
        const QString themeName = dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE((stop.name + QStringLiteral(", switched to ") + themeName).toStdString());
        ASSERT_TRUE(openAtRest(stop, *program)) << "waits on";
        theme.apply(dark);
        settle();
        program->window().grab().save(testArtifactDir()
                                      + QStringLiteral("/polish_theme_%1_%2.png").arg(stop.name, themeName));
        ASSERT_TRUE(started.count(stop.name)) << "no page started " << themeName.toStdString();
        std::vector<DrawnPiece> fresh = started[stop.name];
        QStringList stale, faint;
        for (const DrawnPiece &piece : drawnPieces(&program->window())) {
            ++compared;
            const auto same = std::find_if(fresh.begin(), fresh.end(),
                                           [&](const DrawnPiece &f) { return f.image == piece.image; });
            // The focus ring frames whatever control has the keys, and a switch may hand
            // them on to another control: only its ink is compared, below.
            const bool followsTheKeys = piece.what.endsWith(QLatin1String(" focusRing"));
            if (same == fresh.end() && !followsTheKeys)
                stale << piece.what;
            else if (same != fresh.end())
                fresh.erase(same);
            if (const std::optional<QColor> ink = singleInk(piece.image);
                ink && !piece.what.contains(QLatin1String("Bubble")) && contrastRatio(*ink, piece.behind) < 3.0)
                faint << QStringLiteral("%1: %2 on %3 (%4:1)")
                             .arg(piece.what, ink->name(), piece.behind.name())
                             .arg(contrastRatio(*ink, piece.behind), 0, 'f', 2);
        }
        EXPECT_TRUE(stale.isEmpty()) << "drawn unlike a page started " << themeName.toStdString() << ":\n  "
                                     << stale.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_TRUE(faint.isEmpty()) << "under 3:1:\n  " << faint.join(QStringLiteral("\n  ")).toStdString();
    }
    EXPECT_GT(compared, 50);
}

INSTANTIATE_TEST_SUITE_P(PolishTheme, PolishThemeSwitch, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "FirstIntoDark" : "FirstIntoLight");
                         });

} // namespace
