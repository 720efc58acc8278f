// The colours of the places a theme switch or a disabled state used to spoil, read in
// a program started in each theme and in one switched to it while the places show:
// texts stand out 4.5:1 and icons 3:1 from what lies behind them, and a switched
// program shows the same colours as a started one. The readings are written out as a
// table, with screenshots of each place.

#include "app/app_shell.h"
#include "data/course_repository.h"
#include "features/onboarding/ui/walkthrough_screen.h"
#include "features/tools/ui/hub/tool_tile.h"
#include "features/tools/ui/hub/tools_screen.h"
#include "theme/app_theme.h"
#include "ui/first_contact/running_program.h"
#include "ui/first_contact/theme_walk.h"
#include "ui/ui_test_support.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTextStream>
#include <QToolButton>

#include <map>

namespace finish_theme {

// One colour read at a place: what draws in `ink` over `behind`, and the least ratio it needs.
struct Reading
{
    QString place;
    QString part;
    QColor ink;
    QColor behind;
    double needed = 4.5;
};

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The colour of the window at `at` in `widget`, as the screen shows it.
QColor shownAt(QWidget *widget, QPoint at)
{
    QWidget *window = widget->window();
    const QImage shot = window->grab(QRect(widget->mapTo(window, at), QSize(1, 1))).toImage();
    return shot.pixelColor(0, 0);
}

// The one colour of a drawn icon (its opaque pixels), or an invalid colour.
QColor iconInk(const QImage &image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() == 255)
                ++counts[c.rgb()];
    QRgb best = 0;
    int most = 0;
    for (const auto &[rgb, n] : counts)
        if (n > most)
            best = rgb, most = n;
    return most > 0 ? QColor::fromRgb(best) : QColor();
}

QPalette::ColorGroup groupOf(const QWidget *widget)
{
    return widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
}

// The placeholder and the typed text of every shown field of `root`.
void readFields(const QString &place, QWidget *root, std::vector<Reading> &out)
{
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->visibleRegion().isEmpty())
            continue;
        QString placeholder;
        if (auto *line = qobject_cast<QLineEdit *>(w))
            placeholder = line->placeholderText();
        else if (auto *text = qobject_cast<QTextEdit *>(w))
            placeholder = text->placeholderText();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            placeholder = plain->placeholderText();
        else
            continue;
        // A spin box's own line edit sits inside its frame: the spin box holds the fill.
        QWidget *frame = qobject_cast<QAbstractSpinBox *>(w->parentWidget()) ? w->parentWidget() : w;
        const QColor behind = shownAt(frame, QPoint(6, frame->height() / 2));
        const QString name = w->objectName().isEmpty() ? placeholder.left(24) : w->objectName();
        if (!placeholder.isEmpty())
            out.push_back({place, QStringLiteral("placeholder of ") + name,
                           w->palette().color(groupOf(w), QPalette::PlaceholderText), behind});
        out.push_back({place, QStringLiteral("text of ") + name, w->palette().color(groupOf(w), QPalette::Text), behind});
    }
}

// The icon and the text of every shown disabled button of `root`, over the button's own fill.
void readDisabledButtons(const QString &place, QWidget *root, std::vector<Reading> &out)
{
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        if (b->isEnabled() || !b->isVisible() || b->visibleRegion().isEmpty())
            continue;
        const QColor behind = shownAt(b, QPoint(b->width() / 2, 4));
        const QString name = b->text().isEmpty() ? b->accessibleName() : b->text();
        if (!b->text().isEmpty())
            out.push_back({place, QStringLiteral("disabled text of ") + name,
                           b->palette().color(QPalette::Disabled, QPalette::ButtonText), behind});
        if (!b->icon().isNull()) {
            const QImage icon = b->icon().pixmap(b->iconSize(), QIcon::Disabled).toImage();
            out.push_back({place, QStringLiteral("disabled icon of ") + name, iconInk(icon), behind, 3.0});
        }
    }
}

// A program with a course of two targets and an archer who has not finished setting up.
std::unique_ptr<RunningProgram> startProgram()
{
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    auto program = std::make_unique<RunningProgram>(setup);
    Course course;
    course.name = QStringLiteral("Woodland 3D");
    for (int i = 0; i < 2; ++i) {
        CourseTarget target;
        target.position = i;
        target.label = QStringLiteral("Target %1").arg(i + 1);
        target.yards = 20 + 5 * i;
        course.targets << target;
    }
    program->registry().get<CourseRepository>().save(course);
    settle();
    return program;
}

std::vector<Reading> readPlace(const QString &place, QWidget *page);

// A place of the table: its name, how to bring it up in the running program and what
// the table reads there.
struct Place
{
    QString name;
    std::function<QWidget *(RunningProgram &)> open;
    std::function<std::vector<Reading>(const QString &, QWidget *)> read = readPlace;
};

QWidget *pushed(RunningProgram &program, int section, QWidget *page)
{
    program.shell()->select(section, true);
    program.shell()->currentStack()->push(page);
    settle();
    return program.shell()->currentStack()->top();
}

std::vector<Place> places()
{
    std::vector<Place> list;
    list.push_back({QStringLiteral("course_editor"), [](RunningProgram &p) {
                        const Course course = p.registry().get<CourseRepository>().courses().front();
                        return pushed(p, AppShell::Score, PageBuilders::of(p.registry()).makeCourseEditor(
                                                              p.registry().get<CourseRepository>().byId(course.id)));
                    }});
    list.push_back({QStringLiteral("new_course"), [](RunningProgram &p) {
                        return pushed(p, AppShell::Score, PageBuilders::of(p.registry()).makeCourseEditor(std::nullopt));
                    }});
    list.push_back({QStringLiteral("walkthrough_last_page"), [](RunningProgram &p) -> QWidget * {
                        p.shell()->select(AppShell::Home, true);
                        WalkthroughScreen *walkthrough = WalkthroughScreen::show(p.shell(), p.registry());
                        walkthrough->goTo(WalkthroughScreen::pageCount - 1);
                        waitUntil([walkthrough] { return !walkthrough->mainButton()->isEnabled(); });
                        settle();
                        return walkthrough;
                    }});
    for (int section = 0; section < AppShell::sectionCount; ++section)
        list.push_back({QStringLiteral("section_") + AppShell::sectionLabel(section).toLower(),
                        [section](RunningProgram &p) {
                            p.shell()->select(section, true);
                            settle();
                            return p.shell()->currentStack()->top();
                        }});
    for (const char *tool : {"Sight tape", "Chronograph", "Kinetic energy", "Spine selector", "Arrow builder"})
        list.push_back({QStringLiteral("tool_") + QString::fromLatin1(tool).toLower().replace(QLatin1Char(' '), QLatin1Char('_')),
                        [tool](RunningProgram &p) -> QWidget * {
                            p.shell()->select(AppShell::Tools, true);
                            settle();
                            for (ToolsList *tools : p.window().findChildren<ToolsList *>())
                                if (tools->isVisible() && tools->tile(QString::fromLatin1(tool))) {
                                    tools->tile(QString::fromLatin1(tool))->tap();
                                    break;
                                }
                            settle();
                            return p.shell()->currentStack()->top();
                        }});
    return list;
}

// Everything the table reads at `place` as it shows now.
std::vector<Reading> readPlace(const QString &place, QWidget *page)
{
    std::vector<Reading> out;
    readFields(place, page, out);
    readDisabledButtons(place, page, out);
    // The ✕ of each course target row, in the error colour over the row.
    for (QToolButton *remove : page->findChildren<QToolButton *>())
        if (remove->isVisible() && remove->toolTip() == QLatin1String("Remove this target"))
            out.push_back({place, QStringLiteral("remove target"), remove->palette().color(QPalette::ButtonText),
                           shownAt(remove, QPoint(2, 2))});
    return out;
}

// A message with an action along the foot of the window: its text and its action's text.
void readMessageBar(QWidget *window, std::vector<Reading> &out)
{
    auto *bar = window->findChild<QLabel *>(QStringLiteral("messageBar"));
    if (!bar)
        return;
    const QColor behind = shownAt(bar, QPoint(4, 4));
    out.push_back({QStringLiteral("message_bar"), QStringLiteral("text"), bar->palette().color(QPalette::WindowText), behind});
    if (auto *action = bar->findChild<QPushButton *>(QStringLiteral("messageBarAction")))
        out.push_back({QStringLiteral("message_bar"), QStringLiteral("action"),
                       action->palette().color(QPalette::ButtonText), shownAt(action, QPoint(4, action->height() / 2))});
}

// Every place of the table, the message bar last (over whatever page shows then).
std::vector<Place> placesWithMessageBar()
{
    std::vector<Place> list = places();
    list.push_back({QStringLiteral("message_bar"),
                    [](RunningProgram &p) -> QWidget * {
                        showMessageBar(&p.window(), QStringLiteral("Round deleted"), 600000,
                                       MessageAction{QStringLiteral("Undo"), [] {}});
                        settle();
                        return &p.window();
                    },
                    [](const QString &, QWidget *window) {
                        std::vector<Reading> out;
                        readMessageBar(window, out);
                        return out;
                    }});
    return list;
}

QString keyOf(const Reading &r)
{
    return r.place + QLatin1Char('|') + r.part;
}

// A reading and the theme it was read in.
struct ThemedReading
{
    Reading reading;
    bool dark = false;
};

// Every place the walk switches into `dark`, in a program started in that theme.
std::vector<ThemedReading> readStarted(ScopedAppTheme &theme, bool dark, bool firstIntoDark)
{
    theme.apply(dark);
    std::unique_ptr<RunningProgram> program = startProgram();
    const std::vector<Place> list = placesWithMessageBar();
    std::vector<ThemedReading> all;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (switchedIntoDark(i, firstIntoDark) != dark)
            continue;
        QWidget *page = list[i].open(*program);
        settle();
        if (page)
            for (const Reading &r : list[i].read(list[i].name, page))
                all.push_back({r, dark});
    }
    return all;
}

// Every place, each opened in one theme and switched into the other while it shows.
std::vector<ThemedReading> readSwitched(ScopedAppTheme &theme, bool firstIntoDark)
{
    theme.apply(!firstIntoDark);
    std::unique_ptr<RunningProgram> program = startProgram();
    const std::vector<Place> list = placesWithMessageBar();
    std::vector<ThemedReading> all;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const bool dark = switchedIntoDark(i, firstIntoDark);
        QWidget *page = list[i].open(*program);
        settle();
        theme.apply(dark);
        settle();
        if (!page)
            continue;
        for (const Reading &r : list[i].read(list[i].name, page))
            all.push_back({r, dark});
        program->window().grab().save(testArtifactDir()
                                      + QStringLiteral("/finish_theme_%1_%2.png")
                                            .arg(list[i].name, dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    return all;
}

// Each parameter walks every place once, the first switched into dark (true) or light;
// the two walks together read every place started and switched in both themes.
class FinishThemeContrast : public ::testing::TestWithParam<bool>
{
};

TEST_P(FinishThemeContrast, TextsAndIconsReadWellStartedAndSwitched)
{
    const bool firstIntoDark = GetParam();
    ScopedAppTheme theme(!firstIntoDark);
    const std::vector<ThemedReading> started = [&] {
        std::vector<ThemedReading> all = readStarted(theme, false, firstIntoDark);
        for (ThemedReading &r : readStarted(theme, true, firstIntoDark))
            all.push_back(std::move(r));
        return all;
    }();
    const std::vector<ThemedReading> switched = readSwitched(theme, firstIntoDark);
    std::map<QString, QColor> startedInk;
    for (const ThemedReading &r : started)
        startedInk[keyOf(r.reading)] = r.reading.ink;

    QFile table(testArtifactDir()
                + QStringLiteral("/finish_contrast_first_into_%1.md").arg(firstIntoDark ? "dark" : "light"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream out(&table);
    out << "| how | theme | place | part | ink | behind | ratio | needed |\n|---|---|---|---|---|---|---|---|\n";
    QStringList faint, unlike;
    for (const auto &[how, readings] : {std::pair{"started", &started}, std::pair{"switched", &switched}})
        for (const auto &[r, dark] : *readings) {
            const char *themeName = dark ? "dark" : "light";
            const double ratio = r.ink.isValid() ? contrastRatio(r.ink, r.behind) : 0.0;
            out << how << " | " << themeName << " | " << r.place << " | " << r.part << " | " << r.ink.name() << " | "
                << r.behind.name() << " | " << QString::number(ratio, 'f', 2) << " | " << r.needed << " |\n";
            if (ratio < r.needed)
                faint << QStringLiteral("%1 %2 %3 %4: %5 on %6 (%7:1)")
                             .arg(QString::fromLatin1(how), QString::fromLatin1(themeName), r.place, r.part,
                                  r.ink.name(), r.behind.name())
                             .arg(ratio, 0, 'f', 2);
        }
    for (const auto &[r, dark] : switched) {
        const auto found = startedInk.find(keyOf(r));
        if (found != startedInk.end() && !near(found->second, r.ink, 2))
            unlike << QStringLiteral("%1 %2 (%3): %4 switched, %5 started")
                          .arg(r.place, r.part, dark ? QStringLiteral("dark") : QStringLiteral("light"), r.ink.name(),
                               found->second.name());
    }
    EXPECT_TRUE(faint.isEmpty()) << "below the ratio needed:\n  " << faint.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_TRUE(unlike.isEmpty()) << "switched unlike started:\n  " << unlike.join(QStringLiteral("\n  ")).toStdString();
    // The places of the table are all there: the target rows' ✕, a disabled icon, placeholders.
    const auto count = [&](const QString &part) {
        return std::count_if(switched.begin(), switched.end(),
                             [&](const ThemedReading &r) { return r.reading.part.contains(part); });
    };
    EXPECT_EQ(count(QStringLiteral("remove target")), 2);
    EXPECT_GE(count(QStringLiteral("disabled icon of Finish the checklist")), 1);
    EXPECT_GE(count(QStringLiteral("placeholder of")), 4);
    EXPECT_EQ(count(QStringLiteral("action")), 1);
}

INSTANTIATE_TEST_SUITE_P(Finish, FinishThemeContrast, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "FirstIntoDark" : "FirstIntoLight"; });

// The theme's own colours for a disabled control and a placeholder, in both themes:
// every role a disabled text or icon can be drawn in reads on the disabled fill over
// the page and over a card, and the placeholder reads in a field.
TEST(FinishThemePalette, DisabledAndPlaceholderColoursReadInBothThemes)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme &theme = dark ? AppTheme::dark() : AppTheme::light();
        const QPalette palette = theme.palette();
        const ColorScheme &s = theme.scheme();
        const QColor onSurface = QColor::fromRgba(s.onSurface);
        const auto over = [](QColor top, double alpha, const QColor &under) {
            return QColor::fromRgbF(top.redF() * alpha + under.redF() * (1 - alpha),
                                    top.greenF() * alpha + under.greenF() * (1 - alpha),
                                    top.blueF() * alpha + under.blueF() * (1 - alpha));
        };
        const QColor fills[] = {over(onSurface, 0.12, theme.pageBackground()),
                                over(onSurface, 0.12, QColor::fromRgba(s.surfaceContainerHigh)),
                                theme.pageBackground(), QColor::fromRgba(s.surfaceContainerHigh)};
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText,
              QPalette::PlaceholderText, QPalette::Link, QPalette::BrightText, QPalette::Highlight})
            for (const QColor &fill : fills)
                EXPECT_GE(contrastRatio(palette.color(QPalette::Disabled, role), fill), 4.5)
                    << "disabled role " << role << " " << palette.color(QPalette::Disabled, role).name().toStdString()
                    << " on " << fill.name().toStdString();
        EXPECT_GE(contrastRatio(palette.color(QPalette::PlaceholderText), QColor::fromRgba(s.surfaceContainerHighest)),
                  4.5);

        // A field in the whole theme (palette and style sheet) draws its placeholder so.
        ScopedAppTheme applied(dark);
        QLineEdit field;
        field.setPlaceholderText(QStringLiteral("Name"));
        field.show();
        QApplication::processEvents();
        EXPECT_EQ(field.palette().color(QPalette::PlaceholderText).rgba(), palette.color(QPalette::PlaceholderText).rgba())
            << field.palette().color(QPalette::PlaceholderText).name(QColor::HexArgb).toStdString();
    }
}

} // namespace finish_theme
