/*
 * Drives real windows holding sheets, dialogs and themed form widgets. Some tests click, resize or
 * delete and then look at what stayed open and which callbacks ran; others render widgets and
 * compare sampled pixels with the theme's colours. Open dialogs are found through
 * QApplication::activeModalWidget(), so one left open would be mistaken for the next. Layout,
 * repainting and deferred deletion need event processing, which is why events are pumped between a
 * change and its check. Theme tests put a theme in force with ScopedAppTheme and take the expected
 * colours from a separate AppTheme value, so both must be for the same theme.
 */
#include "app/app_lock.h"
#include "app/app_shell.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_actions.h"
#include "widgets/form_controls.h"
#include "widgets/option_picker.h"

#include "common/test_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Indexed by the dark flag: false gives entry 0, "light", and true gives entry 1, "dark". The
// order must stay in step with themeOf().
const QString sheetThemeNames[] = {QStringLiteral("light"), QStringLiteral("dark")};

// Supplies expected values only; the widgets under test get their colours from the ScopedAppTheme
// of the test, which has to be given the same flag.
AppTheme themeOf(bool dark)
{
    return dark ? AppTheme::dark() : AppTheme::light();
}

// The colour is chosen by pointer to member, so role(true, &ColorScheme::error) reads the error
// entry of the dark scheme. fromRgba() keeps the alpha of the stored value, which the plain
// QColor(QRgb) constructor would drop.
QColor role(bool dark, QRgb ColorScheme::*member)
{
    return QColor::fromRgba(themeOf(dark).scheme().*member);
}

void saveShot(QWidget *widget, const QString &name)
{
    // grab() renders the widget with its children off screen, so windows lying over it do not get
    // into the picture. A failed save is recorded as a test failure, but the test goes on.
    const QImage shot = widget->grab().toImage();
    EXPECT_TRUE(shot.save(testArtifactDir() + QLatin1Char('/') + screenshotName(name, widget))) << name.toStdString();
}

// The change callback holds a reference to the caller's vector, so the vector must be alive
// whenever the field can still report a change. Each report is appended, which lets a test tell
// "no report" (empty vector) from "reported as cleared" (an entry without a value).
OptionPickerField<QString>::Items bowItems(std::vector<std::optional<QString>> &changes)
{
    OptionPickerField<QString>::Items items;
    items.options = {QStringLiteral("Recurve"), QStringLiteral("Compound"), QStringLiteral("Longbow")};
    items.labelOf = [](const QString &s) { return s; };
    // Gives "Recurve bow, 40 lbs" for "Recurve".
    items.subtitleOf = [](const QString &s) { return std::optional<QString>(s + QStringLiteral(" bow, 40 lbs")); };
    items.onChanged = [&changes](const std::optional<QString> &v) { changes.push_back(v); };
    return items;
}

OptionPickerFieldBase::Options bowOptions()
{
    OptionPickerFieldBase::Options options;
    options.label = QStringLiteral("Bow");
    return options;
}

// Waits for a closed sheet or dialog to delete itself (the tests run no event
// loop of their own, so deferred deletions are sent by hand).
bool deletedSoon(const QPointer<QObject> &object)
{
    // QPointer turns null once its object is destroyed, and that is what ends the wait. A pointer
    // that was null from the start also counts as deleted, so callers must first make sure that
    // the object existed.
    return waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return object.isNull();
        });
}

// Runs `act` with the open modal sheet or dialog once there is one.
void whenModalOpens(std::function<void(QWidget *)> act)
{
    // The zero timer fires only when events are next processed, so this has to be called before
    // the action that opens the modal window, even if that action blocks. `act` is moved into the
    // timer because this function has returned by then; whatever `act` refers to must still be
    // alive. If the wait ends without a modal window, `act` receives null.
    QTimer::singleShot(0, [act = std::move(act)] {
        waitUntil([] { return QApplication::activeModalWidget() != nullptr; });
        act(QApplication::activeModalWidget());
    });
}

// A field rebuilt away (a pane re-laid out) while its list is open: picking a
// row afterwards reaches nothing of the field, and the orphaned list closes.
TEST(FrameHardeningSheets, PickAfterTheFieldWasDeletedReachesNothing)
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    std::vector<std::optional<QString>> changes;
    // Allocated on the heap so that it can be deleted in the middle of the test; the window would
    // otherwise delete it as its child.
    auto *field = new OptionPickerField<QString>(bowOptions(), bowItems(changes), &window);
    QPointer<QWidget> sheet;
    bool acted = false;
    whenModalOpens([&](QWidget *open) {
        acted = true;
        sheet = open;
        // Row 1 is the second option, "Compound". value(1) yields null instead of asserting when
        // there are fewer rows, and the QPointer notices if deleting the field takes the row away
        // too.
        QPointer<QPushButton> row = open->findChildren<QPushButton *>(QStringLiteral("optionRow")).value(1);
        delete field;
        if (row)
            row->click();
    });
    pressKey(field, Qt::Key_Space); // blocked here until the list closed, before
    // The key press may return before the timer has run. Without this wait `sheet` could still be
    // null, and deletedSoon() would pass without having watched anything.
    ASSERT_TRUE(waitUntil([&] { return acted; }));
    EXPECT_TRUE(deletedSoon(sheet.data()));
    // An entry here would mean that the click on the orphaned row still got through to the field's
    // onChanged.
    EXPECT_TRUE(changes.empty());
}

// Needs no whenModalOpens(): the click returns while the confirmation is open, so the dialog can
// be fetched on the next line. The delete counter separates the two rounds, going to 1 in the
// first and staying there in the second.
TEST(FrameHardeningSheets, ConfirmationOpensWithoutBlockingAndAnswersOnlyALiveRow)
{
    QWidget window;
    window.resize(900, 600);
    window.show();
    int deleted = 0;
    FormActionsOptions options;
    options.onDelete = [&] { ++deleted; };
    auto *actions = new FormActions(options, &window);

    // Confirmed while the row lives: deleted once.
    actions->deleteButton()->click();
    QWidget *dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr); // open, and the click has returned
    dialog->findChild<QPushButton *>(QStringLiteral("confirmAction"))->click();
    EXPECT_EQ(deleted, 1);

    // The form goes while asking: the confirmation closes and deletes nothing.
    actions->deleteButton()->click();
    // Guarded because the button may be destroyed together with the form; it is clicked only if it
    // outlived it.
    QPointer<QPushButton> confirm =
        QApplication::activeModalWidget()->findChild<QPushButton *>(QStringLiteral("confirmAction"));
    delete actions;
    if (confirm)
        confirm->click();
    // The button stands in for its dialog: as a descendant it is destroyed with the dialog at the
    // latest.
    EXPECT_TRUE(deletedSoon(confirm.data()));
    EXPECT_EQ(deleted, 1);

}

TEST(FrameHardeningSheets, BottomSheetFollowsTheWindowWhenItShrinksAndMoves)
{
    QWidget window;
    // A tall, narrow window, for which the sheet is expected to open at the bottom edge; the
    // assertion after opening confirms that before any position is compared.
    window.setGeometry(40, 40, 600, 900);
    window.show();
    QPointer<AdaptiveSheet> sheet = openAdaptiveSheet(
        [](AdaptiveSheet &) {
            auto *content = new QLabel(QStringLiteral("Sheet"));
            content->setMinimumHeight(200);
            return content;
        },
        &window, {});
    ASSERT_TRUE(sheet && sheet->isBottomSheet());
    // Worked out anew on each call, so it follows the window. With the client area at y 40 and a
    // height of 900 it gives 940, and 540 after the height shrinks to 500.
    const auto windowBottom = [&] { return window.mapToGlobal(QPoint(0, window.height())).y(); };
    // QRect::bottom() is top + height - 1, so a sheet reaching down to 940 reports 939; the + 1
    // makes up for it.
    EXPECT_EQ(sheet->geometry().bottom() + 1, windowBottom());
    window.resize(500, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->geometry().bottom() + 1, windowBottom());
    EXPECT_EQ(sheet->width(), 500);
    window.move(120, 90);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->geometry().bottom() + 1, windowBottom());
    // move() places the window frame, while the sheet lines up with the client area. The expected
    // x is therefore read back from the window, not taken as 120.
    EXPECT_EQ(sheet->x(), window.mapToGlobal(QPoint(0, 0)).x());
    sheet->reject();
}

// Under the application's real style sheet: Save filled in the primary colour,
// Delete and Cancel text buttons in the error colour, readable in both themes.
TEST(FrameHardeningStyle, FormActionsAndConfirmationKeepTheirVariants)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(sheetThemeNames[dark].toStdString());
        // Declared before the window, so the window and its children are destroyed first, while
        // this object still exists.
        ScopedAppTheme theme(dark);
        const QColor page = themeOf(dark).pageBackground();
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(560, 110);
        auto *layout = new QVBoxLayout(&window);
        FormActionsOptions options;
        options.onDelete = [] {};
        options.saveLabel = QStringLiteral("Save bow");
        auto *actions = new FormActions(options, &window);
        layout->addWidget(actions);
        window.show();

        const Probe save = probeWidget(actions->saveButton());
        EXPECT_TRUE(near(save.background, role(dark, &ColorScheme::primary))) << save.background.name().toStdString();
        EXPECT_GE(save.contrast(), 4.5);
        for (QPushButton *quiet : {actions->cancelButton(), actions->deleteButton()}) {
            // Leaves the icon out of the area searched for text colour. With an 18 px icon the
            // text area starts at 32, so a 100 px wide button is probed over its last 68 px;
            // without an icon the whole width is used.
            const int textLeft = quiet->icon().isNull() ? 0 : quiet->iconSize().width() + 14;
            const Probe probe = probeWidget(quiet, QPoint(2, quiet->height() / 2), QRect(textLeft, 0, quiet->width() - textLeft, quiet->height()));
            // A text button has no fill of its own, so the page colour must show at its left edge.
            EXPECT_TRUE(near(probe.background, page)) << quiet->text().toStdString() << probe.background.name().toStdString();
            EXPECT_TRUE(near(probe.ink, role(dark, &ColorScheme::error), 40)) << probe.ink.name().toStdString();
            EXPECT_GE(probe.contrast(), 4.5) << quiet->text().toStdString();
        }
        saveShot(&window, QStringLiteral("frame_form_actions_") + sheetThemeNames[dark]);

        actions->deleteButton()->click();
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // A fixed size keeps the screenshots of both themes comparable; the events are processed
        // so that the new layout is in place before the buttons are probed.
        dialog->resize(420, 180);
        QCoreApplication::processEvents();
        const Probe confirm = probeWidget(dialog->findChild<QPushButton *>(QStringLiteral("confirmAction")));
        const Probe cancel = probeWidget(dialog->findChild<QPushButton *>(QStringLiteral("confirmCancel")));
        EXPECT_TRUE(near(confirm.background, role(dark, &ColorScheme::error))) << confirm.background.name().toStdString();
        EXPECT_GE(confirm.contrast(), 4.5);
        EXPECT_TRUE(near(cancel.background, page)) << cancel.background.name().toStdString();
        EXPECT_GE(cancel.contrast(), 4.5);
        saveShot(dialog, QStringLiteral("frame_delete_confirmation_") + sheetThemeNames[dark]);
        dialog->reject();
        // The next pass looks up the active modal window again and must not find this dialog.
        waitUntil([] { return QApplication::activeModalWidget() == nullptr; });
    }
}

// The choice list's rows are transparent, the selected one tinted, and every
// label readable in both themes.
TEST(FrameHardeningStyle, OptionRowsAreTransparentWithATintedSelection)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(sheetThemeNames[dark].toStdString());
        ScopedAppTheme theme(dark);
        QWidget window;
        window.resize(700, 800);
        window.show();
        OptionChoiceList list;
        list.title = QStringLiteral("Bow");
        list.labels = {QStringLiteral("Recurve"), QStringLiteral("Compound"), QStringLiteral("Longbow")};
        list.subtitles = {QStringLiteral("40 lbs"), QStringLiteral("60 lbs"), QString()};
        // Counted from zero, so "Compound" starts out selected and rows[1] below is the tinted
        // row.
        list.selected = 1;
        list.addLabel = QStringLiteral("Add a new bow...");
        std::optional<OptionChoice> chosen;
        QPointer<AdaptiveSheet> sheet =
            openOptionPickerChoice(&window, list, [&](const std::optional<OptionChoice> &c) { chosen = c; });
        QCoreApplication::processEvents();
        const QList<QPushButton *> rows = sheet->findChildren<QPushButton *>(QStringLiteral("optionRow"));
        // The entry for adding a bow is not among the rows named optionRow: there are three
        // labels, so three rows.
        ASSERT_EQ(rows.size(), 3);
        // The sample points lie near the top right corner, away from the labels. For a row 600 px
        // wide they are x 596 here and x 560 on the selected row, both at y 4.
        const Probe plain = probeWidget(rows[0], QPoint(rows[0]->width() - 4, 4));
        const Probe selected = probeWidget(rows[1], QPoint(rows[1]->width() - 40, 4));
        EXPECT_TRUE(near(plain.background, themeOf(dark).pageBackground())) << plain.background.name().toStdString();
        EXPECT_TRUE(near(selected.background, themeOf(dark).selectedRowColor())) << selected.background.name().toStdString();
        EXPECT_GE(plain.contrast(), 4.5);
        EXPECT_GE(selected.contrast(), 4.5);
        // Checks each label of the selected row by its palette colour against the sampled tint,
        // because the row's own probe yields just one text colour.
        for (QLabel *label : rows[1]->findChildren<QLabel *>())
            EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText), selected.background), 4.5)
                << label->text().toStdString();
        saveShot(sheet, QStringLiteral("frame_option_sheet_") + sheetThemeNames[dark]);
        // The choice must be reported during the click itself, as `chosen` is read straight
        // afterwards without processing events. Row 2 is "Longbow".
        rows[2]->click();
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->index, 2);
        EXPECT_TRUE(deletedSoon(sheet.data()));
    }
}

// Colours set at construction used to stay: after light -> dark the banner kept
// its light box under light text.
TEST(FrameHardeningTheme, LiveSwitchRecoloursBannerProblemPickerAndLock)
{
    // Starts light so that the widgets are built with light colours; the later apply() calls then
    // have to recolour living widgets.
    ScopedAppTheme theme(false);
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(520, 640);
    auto *layout = new QVBoxLayout(&window);
    auto *banner = new OfflineBanner;
    banner->setMaximumHeight(QWIDGETSIZE_MAX); // as after the opening animation
    layout->addWidget(banner);
    auto *problem = new FormProblem;
    problem->setMessage(QStringLiteral("Still needed: Name and Bow."));
    layout->addWidget(problem);
    std::vector<std::optional<QString>> changes;
    // No option is selected, so the field shows its placeholder, whose amber colour is checked
    // after the switch.
    auto *picker = new OptionPickerField<QString>(bowOptions(), bowItems(changes));
    layout->addWidget(picker);
    AppLockInputs lockInputs;
    lockInputs.enabled = [] { return true; };
    lockInputs.deviceAuthAvailable = [] { return true; };
    // Throwing makes the unlock attempt fail, which is how the lock comes to show the error label
    // examined below.
    lockInputs.authenticate = [](const QString &) -> bool { throw std::runtime_error("no screen lock service"); };
    auto *lock = new AppLock(lockInputs, new QWidget);
    lock->setMinimumHeight(200);
    layout->addWidget(lock);
    window.show();
    QCoreApplication::processEvents();

    theme.apply(true);
    QCoreApplication::processEvents();
    const AppTheme dark = AppTheme::dark();
    for (QWidget *box : std::initializer_list<QWidget *>{banner, problem}) {
        // Sampled 8 px from the right edge at half height, to hit the box and not its message.
        const Probe probe = probeWidget(box, QPoint(box->width() - 8, box->height() / 2));
        EXPECT_TRUE(near(probe.background, QColor::fromRgba(dark.scheme().errorContainer)))
            << box->metaObject()->className() << probe.background.name().toStdString();
        EXPECT_GE(probe.contrast(), 4.5) << box->metaObject()->className();
    }
    auto *value = picker->findChild<FieldValueText *>();
    ASSERT_NE(value, nullptr);
    const Probe placeholder = probeWidget(value, QPoint(value->width() - 4, value->height() / 2));
    EXPECT_TRUE(near(placeholder.ink, dark.amberText(), 30)) << placeholder.ink.name().toStdString();
    auto *lockError = lock->findChild<QLabel *>(QStringLiteral("lockError"));
    // Visibility is required first, since the colour of a hidden label would say nothing about
    // what the user sees.
    ASSERT_TRUE(lockError && lockError->isVisible());
    EXPECT_TRUE(near(probeWidget(lockError).ink, QColor::fromRgba(dark.scheme().error), 30));
    saveShot(&window, QStringLiteral("frame_offline_banner_after_switch_dark"));

    // Switching back shows that the banner follows the theme in both directions, not just from
    // light to dark.
    theme.apply(false);
    QCoreApplication::processEvents();
    const Probe back = probeWidget(banner, QPoint(banner->width() - 8, banner->height() / 2));
    EXPECT_TRUE(near(back.background, QColor::fromRgba(AppTheme::light().scheme().errorContainer)));
    EXPECT_GE(back.contrast(), 4.5);
    saveShot(&window, QStringLiteral("frame_offline_banner_after_switch_light"));
}

// Amber as text: a darker amber in the light theme, readable on every surface a
// field sits on; the still-to-fill highlight and field errors use it.
TEST(FrameHardeningTheme, AmberTextReadsInBothThemes)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(sheetThemeNames[dark].toStdString());
        const AppTheme t = themeOf(dark);
        // The page background is a QColor and the other two surfaces are QRgb values, so it is
        // converted to let one loop cover all three.
        for (QRgb surface : {t.pageBackground().rgba(), t.scheme().surfaceContainerLow, t.scheme().surfaceContainerHighest})
            EXPECT_GE(contrastRatio(t.amberText(), QColor::fromRgba(surface)), 4.5) << QColor(surface).name().toStdString();

        ScopedAppTheme theme(dark);
        QWidget window;
        window.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&window);
        auto *pending = new QLabel(QStringLiteral("Name *"));
        layout->addWidget(pending);
        QLabel *error = makeFieldErrorLabel(&window);
        layout->addWidget(error);
        window.show();
        // The label gets the highlight before the error is shown, so one processing of events
        // covers both and both are expected in amber.
        highlightPending(pending, true);
        showFieldError(pending, error, QStringLiteral("Required"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(near(probeWidget(pending).ink, t.amberText(), 30)) << probeWidget(pending).ink.name().toStdString();
        EXPECT_TRUE(near(probeWidget(error).ink, t.amberText(), 30));
        // Taking the highlight off must bring back the normal text colour of the theme in force,
        // not leave the amber behind.
        highlightPending(pending, false);
        QCoreApplication::processEvents();
        EXPECT_TRUE(near(probeWidget(pending).ink, QColor::fromRgba(t.scheme().onSurface), 30));
    }
}

} // namespace
