// The program's form sheets in its window: each opens as tall as its form, up to the
// sheet's cap (85 % of the window), with the field the keys start on in view, at the
// desk size, at the narrow width that makes it a bottom sheet and at the smallest
// window; a field the keys go to is brought into view.

#include "cloud/club_repository.h"
#include "features/clubs/ui/club_details_sheet.h"
#include "features/clubs/ui/club_editor.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/scoring/ui/round_list/new_round_sheet.h"
#include "ui/desk/desk_key_support.h"
#include "ui/first_contact/running_program.h"
#include "ui/open_sheet.h"
#include "ui/ui_test_support.h"
#include "widgets/adaptive_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <functional>

namespace {

// The part of `widget` that shows on `top`, in `top`'s coordinates: cut by every
// ancestor's edge (a scroll area's view among them).
QRect shownPart(const QWidget *widget, const QWidget *top)
{
    QRect part = widget->rect();
    for (const QWidget *w = widget; w != top && w->parentWidget(); w = w->parentWidget())
        part = part.translated(w->pos()).intersected(w->parentWidget()->rect());
    return part;
}

bool shownWhole(const QWidget *widget, const QWidget *top)
{
    return widget && widget->isVisible() && shownPart(widget, top).size() == widget->size();
}

QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
}

// The window with the sheet over it, as the user sees them.
void saveShot(QWidget &window, QWidget &sheet, const QString &name)
{
    QPixmap shot = window.grab();
    QPainter painter(&shot);
    painter.drawPixmap(sheet.mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()), sheet.grab());
    painter.end();
    shot.save(testArtifactDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

int sheetCap(const QWidget *window)
{
    return int(window->height() * 0.85);
}

// What keeps `sheet` from showing as it should: a scroller with room to scroll in a
// sheet below the cap, a sheet above the cap, the keys outside it or their field cut.
QStringList sheetProblems(const AdaptiveSheet *sheet, const QWidget *window)
{
    QStringList problems;
    const int cap = sheetCap(window);
    if (sheet->height() > cap + 1)
        problems << QStringLiteral("the sheet is %1 px high, above the cap of %2").arg(sheet->height()).arg(cap);
    if (sheet->height() < cap - 1)
        for (const QScrollArea *area : sheet->findChildren<QScrollArea *>())
            if (area->isVisible() && area->verticalScrollBar()->maximum() > 0)
                problems << QStringLiteral("%1 scrolls %2 px in a sheet %3 px high, below the cap of %4")
                                .arg(describe(area))
                                .arg(area->verticalScrollBar()->maximum())
                                .arg(sheet->height())
                                .arg(cap);
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || !sheet->isAncestorOf(focus))
        problems << QStringLiteral("the keys are on %1, outside the sheet").arg(describe(focus));
    else if (!shownWhole(focus, sheet))
        problems << QStringLiteral("%1 with the keys shows %2 of its %3 px")
                        .arg(describe(focus))
                        .arg(shownPart(focus, sheet).height())
                        .arg(focus->height());
    return problems;
}

struct ProgramSheet
{
    const char *name;
    std::function<void(QWidget *context, ServiceRegistry &registry)> open;
};

ArcheryClub sampleClub()
{
    ArcheryClub club;
    club.id = QStringLiteral("club-1");
    club.name = QStringLiteral("Oak Archers");
    club.location = QStringLiteral("12 Oak Rd, Columbus, OH");
    club.website = QStringLiteral("https://oak-archers.example");
    club.phone = QStringLiteral("614 555 0100");
    club.email = QStringLiteral("hello@oak-archers.example");
    club.rangeTypes = {QStringLiteral("Indoor"), QStringLiteral("Outdoor"), QStringLiteral("3D")};
    // Notes of a few paragraphs: more than a few lines of the sheet.
    club.notes = QStringLiteral("Open range on Saturdays from nine to noon. Beginners' lessons every second Sunday; "
                                "bring your own arrows or borrow a set at the desk.\n\n"
                                "The field course has 28 targets in the woods behind the clubhouse, marked in yellow. "
                                "Broadheads only on the lower butts; the upper range is for field points.\n\n"
                                "Members' evenings are on Wednesdays from six. Visitors shoot for a day fee and sign "
                                "the range book at the gate. Juniors under 14 shoot with an adult.\n\n"
                                "Parking is along the lane; please keep the farm gate clear at all times.");
    return club;
}

const ProgramSheet programSheets[] = {
    {"Archer", [](QWidget *context, ServiceRegistry &registry) { showArcherForm(context, registry, std::nullopt); }},
    {"Bow", [](QWidget *context, ServiceRegistry &registry) { showBowForm(context, registry, std::nullopt); }},
    {"Arrow", [](QWidget *context, ServiceRegistry &registry) { showArrowForm(context, registry, std::nullopt); }},
    {"ClubEditor", [](QWidget *context, ServiceRegistry &registry) { editClub(context, registry, std::nullopt); }},
    {"ClubDetails",
     [](QWidget *context, ServiceRegistry &registry) { showClubDetailsSheet(context, registry, sampleClub()); }},
    {"NewRound",
     [](QWidget *context, ServiceRegistry &registry) {
         openNewRoundSheet(context, registry, std::nullopt, [](const NewRoundResult &) {});
     }},
};

struct WindowSize
{
    const char *name;
    QSize size;
};

// The desk size, a width that makes the sheet a bottom sheet, and the smallest window.
const WindowSize windowSizes[] = {
    {"desk", {1200, 800}},
    {"narrow", {800, 800}},
    {"smallest", MainWindow::minimumWindowSize},
};

class WholeProgramSheets : public ::testing::TestWithParam<ProgramSheet>
{
};

TEST_P(WholeProgramSheets, OpenAsTallAsTheFormUpToTheCapWithTheFirstFieldInView)
{
    const ProgramSheet &form = GetParam();
    ScopedAppTheme theme(false);
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    MainWindow &window = program.window();
    for (const WindowSize &size : windowSizes) {
        SCOPED_TRACE(size.name);
        window.resize(size.size);
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(waitUntil([&] { return window.size() == size.size; }));
        withOpenSheet([&] { form.open(&window, program.registry()); },
                      [&](AdaptiveSheet &sheet) {
                          EXPECT_EQ(sheet.isBottomSheet(), size.size.width() < wideWindowWidth);
                          EXPECT_TRUE(waitUntil([&] { return sheetProblems(&sheet, &window).isEmpty(); }))
                              << sheetProblems(&sheet, &window).join('\n').toStdString();
                          if (size.size.width() < 1000)
                              return;
                          for (const bool dark : {false, true}) {
                              theme.apply(dark);
                              program.settle();
                              saveShot(window, sheet,
                                       QStringLiteral("whole_sheet_%1_%2")
                                           .arg(QLatin1String(form.name), dark ? QLatin1String("dark") : QLatin1String("light")));
                          }
                          theme.apply(false);
                      });
    }
}

INSTANTIATE_TEST_SUITE_P(WholeForms, WholeProgramSheets, ::testing::ValuesIn(programSheets),
                         [](const auto &info) { return std::string(info.param.name); });

bool isField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
           || qobject_cast<const QTextEdit *>(widget);
}

// The bow sheet in the smallest window scrolls: a field given the keys while it is
// scrolled away (as a closing picker hands them back) comes into view, as does every
// control Tab goes to.
TEST(WholeSheetKeys, TheFieldWithTheKeysComesIntoView)
{
    ScopedAppTheme theme(false);
    RunningProgram::Setup setup;
    setup.seed = seedGuestArcher;
    RunningProgram program(setup);
    MainWindow &window = program.window();
    window.resize(MainWindow::minimumWindowSize);
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitUntil([&] { return window.size() == MainWindow::minimumWindowSize; }));
    withOpenSheet([&] { showBowForm(&window, program.registry(), std::nullopt); },
                  [&](AdaptiveSheet &sheet) {
                      QWidget *first = QApplication::focusWidget();
                      ASSERT_TRUE(first && sheet.isAncestorOf(first) && isField(first)) << describe(first).toStdString();
                      ASSERT_TRUE(waitUntil([&] { return shownWhole(first, &sheet); }));

                      // Every scroller of the sheet at its end: the first field is out of view.
                      const auto scrollToEnd = [&] {
                          for (QScrollArea *area : sheet.findChildren<QScrollArea *>())
                              area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                      };
                      // Once the opening has settled (the sheet keeps the first field in view as it opens).
                      ASSERT_TRUE(waitUntil([&] {
                          scrollToEnd();
                          return !shownWhole(first, &sheet);
                      })) << "the bow form fits the smallest window";
                      QWidget *last = nullptr;
                      for (QWidget *w : sheet.findChildren<QWidget *>())
                          if (isField(w) && w->isVisible() && w->focusPolicy() != Qt::NoFocus && w != first)
                              last = w;
                      ASSERT_NE(last, nullptr);
                      last->setFocus(Qt::OtherFocusReason);
                      first->setFocus(Qt::OtherFocusReason);
                      EXPECT_TRUE(waitUntil([&] { return shownWhole(first, &sheet); }))
                          << "the first field shows " << shownPart(first, &sheet).height() << " of "
                          << first->height() << " px";

                      // Tab from the first field to the form's end.
                      QStringList cut;
                      for (int step = 0; step < 60; ++step) {
                          typeKey(&sheet, Qt::Key_Tab);
                          QWidget *now = QApplication::focusWidget();
                          if (!now || !sheet.isAncestorOf(now) || now == first)
                              break;
                          if (!waitUntil([&] { return shownWhole(now, &sheet) || now->height() > sheet.height() / 2; }))
                              cut << describe(now);
                      }
                      EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
                  });
}

} // namespace
