// Putting a course's stations in order by keys, and the New round sheet's one-of-
// several choices as segmented controls: one Tab stop each, the arrows move the choice.
#include "features/scoring/ui/course_editor/course_editor_screen.h"
#include "features/scoring/ui/round_list/new_round_sheet.h"
#include "widgets/keyboard/segment_keys.h"

#include "ui/desk/polish_key_checks.h"
#include "ui/scoring/score_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

// Read from the editor's stations and not from the list's rows, so the check is on what a save
// would take.
QStringList stationOrder(const CourseEditorScreen &editor)
{
    QStringList order;
    for (const CourseTarget &t : editor.targets())
        order << t.label;
    return order;
}

// The control of the station list's row `row` named `name`; the list for an empty name.
QWidget *rowControl(QListWidget *list, int row, const QString &name)
{
    if (name.isEmpty())
        return list;
    // Null when the row has no widget or no such button. The test asserts on the start control, so
    // a wrong name fails there and not at the key press.
    QWidget *rowWidget = list->itemWidget(list->item(row));
    return rowWidget ? rowWidget->findChild<QToolButton *>(name) : nullptr;
}

void settleKeys()
{
    // Handling one event can post another, such as a focus change after the rows are laid out
    // anew, so one round may not be enough.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

class LastCourseTargetKeys : public ScoreFixture
{
};

// Each case has its own editor with the stations A, B and C, makes one move, and then checks the
// order and where the keys are. The keys have to follow the moved station, so that the same key
// can be pressed again.
TEST_F(LastCourseTargetKeys, StationsMoveByTheirRowsButtonsAndAltArrowsWithTheKeys)
{
    ScopedAppTheme theme(false);
    struct Case
    {
        const char *what;
        int row;           // the row the keys start on
        const char *start; // the row's control that holds them; "" for the list
        bool byAlt;        // Alt+Up/Down rather than Space on the control
        // Picks the arrow in the Alt cases. With Space the button that holds the keys decides the
        // direction, and the step just records it.
        int step;
        const char *order;  // the stations after
        int keysRow;        // where the keys are then
        const char *keysOn; // the row's control; "" for the list
    };
    // In the first case A leaves row 0 for row 1, which gives B A C with the keys on A's down
    // button in row 1. In the third, B moves to row 2, where nothing is below it, so the keys pass
    // to its up button.
    const Case cases[] = {
        {"down from the first", 0, "moveTargetDown", false, 1, "B A C", 1, "moveTargetDown"},
        {"up from the last", 2, "moveTargetUp", false, -1, "A C B", 1, "moveTargetUp"},
        {"down onto the end, where only up is left", 1, "moveTargetDown", false, 1, "A C B", 2, "moveTargetUp"},
        {"Alt+Up on the list", 1, "", true, -1, "B A C", 0, ""},
        {"Alt+Down on a row's remove button", 0, "removeTarget", true, 1, "B A C", 1, "removeTarget"},
        {"Alt+Up on the first does nothing", 0, "", true, -1, "A B C", 0, ""},
        {"Alt+Down on the last does nothing", 2, "", true, 1, "A B C", 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CourseEditorScreen editor(registry, std::nullopt);
        for (const QString &label : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            CourseTarget target;
            target.label = label;
            target.animal = QStringLiteral("Deer");
            // Without an index the station is added at the end, so the order of the labels is the
            // order of the rows.
            editor.applyTarget(std::nullopt, target);
        }
        editor.resize(700, 900);
        editor.show();
        // Focus goes to a widget of the active window. Without this, focusWidget would not report
        // the control.
        QApplication::setActiveWindow(&editor);
        settleKeys();
        auto *list = editor.findChild<QListWidget *>(QStringLiteral("targets"));
        ASSERT_NE(list, nullptr);
        // Set before the focus, as Alt with an arrow on the list itself acts on the current row.
        list->setCurrentRow(c.row);
        QWidget *start = rowControl(list, c.row, QString::fromLatin1(c.start));
        ASSERT_NE(start, nullptr);
        start->setFocus(Qt::TabFocusReason);
        const int key = c.step < 0 ? Qt::Key_Up : Qt::Key_Down;
        if (c.byAlt)
            typeKey(&editor, key, Qt::AltModifier);
        else
            typeKey(&editor, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        settleKeys();
        EXPECT_EQ(stationOrder(editor).join(u' '), QString::fromLatin1(c.order));
        // The control is looked up again after the move, in the row where the station should be
        // now.
        EXPECT_EQ(QApplication::focusWidget(), rowControl(list, c.keysRow, QString::fromLatin1(c.keysOn)))
            << "the keys are on " << DeskChecks::describe(QApplication::focusWidget()).toStdString();
        // When the list holds the keys, the focus alone doesn't tell which station they are on;
        // the current row does.
        if (!*c.keysOn) {
            EXPECT_EQ(list->currentRow(), c.keysRow);
        }
    }
    // A separate editor for the pictures, as those of the cases are gone by now.
    CourseEditorScreen editor(registry, std::nullopt);
    for (const QString &label : {QStringLiteral("Ridge"), QStringLiteral("Creek")}) {
        CourseTarget target;
        target.label = label;
        target.animal = QStringLiteral("Bear");
        editor.applyTarget(std::nullopt, target);
    }
    for (const bool dark : {false, true}) {
        theme.apply(dark);
        editor.resize(700, 900);
        editor.show();
        settleKeys();
        editor.grab().save(testArtifactDir() + QStringLiteral("/last_course_move_keys_%1.png").arg(dark ? "dark" : "light"));
    }
}

class LastNewRoundSegments : public ScoreFixture
{
};

TEST_F(LastNewRoundSegments, UnitsAndScoringSystemsTakeOneTabStopAndTheArrowsMoveTheChoice)
{
    ScopedAppTheme theme(false);
    SegmentKeys segments;
    addArcher(QStringLiteral("Robin"));
    NewRoundSheet sheet(registry, std::nullopt, [](const NewRoundResult &) {});
    sheet.resize(560, 900);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    settleKeys();
    // The system ids expected below are those offered for this format, so a different default
    // should fail here first.
    ASSERT_EQ(sheet.formatId(), QStringLiteral("3d"));

    // Tab once round the sheet: one stop for each control, on its selected segment.
    sheet.nameField()->setFocus(Qt::TabFocusReason);
    const PolishKeys::TabRound round = PolishKeys::tabRound(&sheet);
    QStringList unitStops, systemStops;
    for (QWidget *stop : round.stops) {
        // The buttons for yards and metres both start with this name. If each were a Tab stop, the
        // list would hold two texts and the comparison below would fail.
        if (stop->objectName().startsWith(QLatin1String("unit")))
            unitStops << static_cast<QAbstractButton *>(stop)->text();
        if (stop->property("systemId").isValid())
            systemStops << stop->property("systemId").toString();
    }
    EXPECT_EQ(unitStops, QStringList{QStringLiteral("Yards")});
    EXPECT_EQ(systemStops, QStringList{QStringLiteral("asa")});

    // The arrows move the choice, and the keys with it; each control stays one choice.
    auto *yards = sheet.findChild<QPushButton *>(QStringLiteral("unitYards"));
    auto *metres = sheet.findChild<QPushButton *>(QStringLiteral("unitMetres"));
    ASSERT_TRUE(yards && metres);
    yards->setFocus(Qt::TabFocusReason);
    typeKey(&sheet, Qt::Key_Right);
    EXPECT_TRUE(metres->isChecked());
    EXPECT_FALSE(yards->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), metres);

    // Found by its system id, as the test has no object name for it.
    QAbstractButton *asa = nullptr;
    for (QPushButton *b : sheet.findChildren<QPushButton *>())
        if (b->property("systemId").toString() == QLatin1String("asa"))
            asa = b;
    ASSERT_NE(asa, nullptr);
    asa->setFocus(Qt::TabFocusReason);
    typeKey(&sheet, Qt::Key_Right);
    // The choice goes from asa to ibo, on to wa3d and back to ibo. The keys are not set again in
    // between, so each press also shows that they moved with the choice.
    EXPECT_EQ(sheet.systemId(), QStringLiteral("ibo"));
    typeKey(&sheet, Qt::Key_Right);
    EXPECT_EQ(sheet.systemId(), QStringLiteral("wa3d"));
    typeKey(&sheet, Qt::Key_Left);
    EXPECT_EQ(sheet.systemId(), QStringLiteral("ibo"));
    // A checked system button adds one and other buttons add nothing. A sum of 2 would mean that
    // an arrow left the earlier choice checked.
    int checked = 0;
    for (QPushButton *b : sheet.findChildren<QPushButton *>())
        checked += b->property("systemId").isValid() && b->isChecked();
    EXPECT_EQ(checked, 1);

    for (const bool dark : {false, true}) {
        theme.apply(dark);
        settleKeys();
        sheet.grab().save(testArtifactDir() + QStringLiteral("/last_new_round_segments_%1.png").arg(dark ? "dark" : "light"));
    }
}

} // namespace
