// The club directory page, the details sheet and the editor against the stand-in's `clubs`.

#include "cloud/newcomer/newcomer_world.h"
#include "features/clubs/ui/club_details_sheet.h"
#include "features/clubs/ui/club_directory_screen.h"
#include "features/clubs/ui/club_editor.h"
#include "features/clubs/ui/club_list_view.h"
#include "features/events/geocoder.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/location_field.h"
#include "widgets/navigation_stack.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Place look-ups that answer when the test says so.
class HeldPlaces : public PlaceLookup
{
public:
    // Keeps the callback and ignores the text, so a look-up stays open until answer() is called
    // and a test can check the page in between.
    void resolve(const QString &, std::function<void(std::optional<LatLon>, bool)> done) override
    {
        pending.push_back(std::move(done));
    }
    // Uses the real distance formula; only the look-up itself is held back.
    double miles(const LatLon &from, const LatLon &to) const override
    {
        return Geocoder::miles(from.first, from.second, to.first, to.second);
    }
    // Gives the same position to every look-up that is waiting. The list is moved out first, so a
    // callback that starts another look-up adds to an emptied list and not to the one being walked
    // through.
    void answer(std::optional<LatLon> position)
    {
        auto calls = std::move(pending);
        pending.clear();
        for (auto &call : calls)
            call(position, true);
    }
    std::vector<std::function<void(std::optional<LatLon>, bool)>> pending;
};

// Works on its own copy of the row and adds a position and the approved status. A row that is not
// passed through here has no position from the test.
QJsonObject placed(QJsonObject row, double lat, double lon)
{
    row.insert(QStringLiteral("lat"), lat);
    row.insert(QStringLiteral("lon"), lon);
    row.insert(QStringLiteral("review_status"), QStringLiteral("approved"));
    return row;
}

// Follows the model's row order, so comparing the result checks the filter and the sorting at
// once.
QStringList listed(ClubDirectoryScreen &page)
{
    QStringList out;
    for (int i = 0; i < page.model()->rowCount(); ++i)
        out << page.model()->club(i).name;
    return out;
}

// Saves one picture per theme, such as newcomer_clubs_empty_light.png. Events are processed after
// each theme change so that the widget is up to date when grabbed, and the light theme is put back
// at the end for the checks that follow.
void snap(QWidget *widget, const QString &name)
{
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        QApplication::processEvents();
        widget->grab().save(testArtifactDir() + QStringLiteral("/newcomer_clubs_") + name
                            + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    }
    applyTheme(false);
}

// Returns null after a timeout, besides recording a failure, so the caller must check the pointer
// before using it.
AdaptiveSheet *openSheet()
{
    // Open and with the keys, as a user meets it: an answer before then would race the
    // window system's activation of the sheet.
    AdaptiveSheet *sheet = nullptr;
    const bool active = waitUntil([&] {
        sheet = qobject_cast<AdaptiveSheet *>(QApplication::activeModalWidget());
        return sheet && sheet->isActiveWindow();
    });
    EXPECT_TRUE(active) << "the sheet did not open with the keys";
    return active ? sheet : nullptr;
}

// A null result is how the tests see that a button is not offered. isVisibleTo skips buttons
// hidden inside root, but does not need root itself to be on screen.
QPushButton *buttonIn(QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->text() == text && button->isVisibleTo(root))
            return button;
    return nullptr;
}

// No message bar and an empty one both give an empty text, so a wait on a certain message simply
// goes on.
QString messageOn(QWidget *window)
{
    auto *bar = window->findChild<QLabel *>(QStringLiteral("messageBar"));
    return bar ? bar->text() : QString();
}

// Rejects one sheet at a time until the active modal widget is no AdaptiveSheet. Processing events
// after each lets the closing finish before the next look.
void closeSheets()
{
    while (auto *sheet = qobject_cast<AdaptiveSheet *>(QApplication::activeModalWidget())) {
        sheet->reject();
        QApplication::processEvents();
    }
}

// Sends the events to the viewport, where an item view handles the mouse. A click on the card
// lands a quarter of the row's width left of its centre, so 100 px left of it in a row 400 px
// wide.
void clickRow(QListView *list, int row, bool onStar = false)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    const QPoint at = onStar ? ClubCardDelegate::starRect(rect).center() : rect.center() - QPoint(rect.width() / 4, 0);
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    // The released button is no longer held, hence NoButton for the state of the buttons.
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
}

} // namespace

TEST(NewcomerClubDirectory, EmptyNoArcherAndErrors)
{
    NewcomerWorld world;
    ClubDirectoryScreen page(world.registry());
    page.resize(1280, 800);
    page.show();
    // The first load is still running and there are no rows, so the spinner shows.
    EXPECT_TRUE(page.spinnerShown());
    ASSERT_TRUE(waitUntil([&] { return !world.clubs->loading(); }));
    QApplication::processEvents();
    EXPECT_FALSE(page.spinnerShown());
    // An empty directory invites a first entry, while a search without hits, further down,
    // suggests widening it. The two texts must not be mixed up.
    EXPECT_EQ(page.emptyText(), QStringLiteral("Nothing in the directory yet -- be the first to add one."));
    snap(&page, QStringLiteral("empty"));

    world.addClubs({placed(clubRow(QStringLiteral("Oak Archers"), QStringLiteral("Columbus, OH")), 40, -83)});
    // The page does not see a row added at the backend until it loads again.
    page.reload();
    ASSERT_TRUE(waitUntil([&] { return page.model()->rowCount() == 1; }));
    // No archer: no star, no chip, no distances.
    EXPECT_EQ(page.model()->starred(0), std::nullopt);
    EXPECT_EQ(page.nearChip(), nullptr);
    EXPECT_EQ(page.model()->miles(0), std::nullopt);

    page.setQuery(QStringLiteral("zzz"));
    EXPECT_EQ(page.emptyText(),
              QStringLiteral("Nothing matches -- try widening the search or turning off the distance filter."));
    snap(&page, QStringLiteral("no_match"));

    // A failing reload keeps the list and offers "Try again"; no spinner over a list.
    page.setQuery(QString());
    // Has to be set before the reload, as it fails just the next request to this path.
    world.backend.failNext(QStringLiteral("/rest/v1/clubs"), 1, 500);
    page.reload();
    // Checked while the reload is still running: the row from the earlier load is there, so no
    // spinner covers it.
    EXPECT_FALSE(page.spinnerShown());
    ASSERT_TRUE(waitUntil([&] { return page.errorText().has_value(); }));
    EXPECT_EQ(*page.errorText(), QString::fromLatin1(ClubRepository::loadError));
    // The old row survives the failed load, next to the error text.
    EXPECT_EQ(listed(page), QStringList{QStringLiteral("Oak Archers")});
    snap(&page, QStringLiteral("error"));
}

TEST(NewcomerClubDirectory, DistanceChipStarsAndOrder)
{
    NewcomerWorld world;
    HeldPlaces places;
    EventCollaborators collaborators;
    collaborators.places = &places;
    // Set before a page exists, so that the pages' look-ups go to the held places and not to a
    // real service.
    world.events->setCollaborators(collaborators);
    world.addClubs({placed(clubRow(QStringLiteral("Near Range")), 40.0, -83.0),
                    placed(clubRow(QStringLiteral("Far Range")), 45.0, -83.0),
                    clubRow(QStringLiteral("Nowhere Shop"), QStringLiteral("Somewhere"), QStringLiteral("shop"))});
    // Loaded up front, because the short-lived pages below ask for row 0 without waiting.
    world.loadClubs();

    // Blank location or radius 0: no chip.
    world.addArcher(QStringLiteral("   "));
    {
        // The inner block ends this page before the next archer is added, so each case starts with
        // a fresh page.
        ClubDirectoryScreen page(world.registry());
        QApplication::processEvents();
        EXPECT_EQ(page.nearChip(), nullptr);
        // An archer without a usable location still gets a star; only the chip depends on the
        // place and the radius.
        EXPECT_TRUE(page.model()->starred(0).has_value());
    }
    world.addArcher(QStringLiteral("Columbus, OH"), 0);
    {
        ClubDirectoryScreen page(world.registry());
        QApplication::processEvents();
        EXPECT_EQ(page.nearChip(), nullptr);
    }

    world.addArcher(QStringLiteral("Columbus, OH"), 100);
    ClubDirectoryScreen page(world.registry());
    page.resize(1280, 800);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return !world.clubs->loading(); }));
    QApplication::processEvents();
    ASSERT_NE(page.nearChip(), nullptr);
    EXPECT_EQ(page.nearChip()->text(), QStringLiteral("Within 100 mi of Columbus, OH"));
    // On while the look-up runs: nothing changes yet.
    page.nearChip()->click();
    // All three rows are still there: without a home position the distance filter has nothing to
    // measure from.
    EXPECT_EQ(listed(page), (QStringList{"Nowhere Shop", "Near Range", "Far Range"}));
    // Near Range is 0.04 degrees of latitude away, about 3 mi. Far Range is 5.04 degrees away,
    // about 348 mi, and so outside the 100.
    places.answer(LatLon{39.96, -83.0});
    ASSERT_TRUE(waitUntil([&] { return page.home().has_value(); }));
    QApplication::processEvents();
    EXPECT_EQ(listed(page), QStringList{QStringLiteral("Near Range")});
    page.nearChip()->click();
    // With the chip off the position still sorts the list: nearest first, and the shop without a
    // place last.
    EXPECT_EQ(listed(page), (QStringList{"Near Range", "Far Range", "Nowhere Shop"}));
    EXPECT_EQ(page.model()->miles(0).has_value(), true);

    // The star toggles the archer's preferred row.
    EXPECT_EQ(page.model()->starred(0), false);
    // Aimed at the star's own rectangle, so it toggles the star; the click in the middle of the
    // card further down opens the details.
    clickRow(page.list(), 0, true);
    QApplication::processEvents();
    EXPECT_EQ(page.model()->starred(0), true);
    // Asks the stored archer as well as the model, so a star that only changed on screen would not
    // pass.
    EXPECT_TRUE(world.profile.archers().isPreferredClub(*world.profile.archers().active()->id,
                                                        *page.model()->club(0).id));
    snap(&page, QStringLiteral("near"));

    // A tap on the card opens its details.
    clickRow(page.list(), 0);
    AdaptiveSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Shown for a club even if somebody else entered it; a shop has no such button.
    EXPECT_NE(buttonIn(sheet, QStringLiteral("Use for a new course")), nullptr);
    EXPECT_EQ(buttonIn(sheet, QStringLiteral("Edit")), nullptr); // not the user's own
    closeSheets();
}

TEST(NewcomerClubDirectory, ThousandsOfRowsComeInPages)
{
    NewcomerWorld world;
    QJsonArray rows;
    // The numbers are padded to four digits, as in "Club 0007", so sorting by name and by number
    // agree.
    for (int i = 0; i < 2500; ++i)
        rows.append(clubRow(QStringLiteral("Club %1").arg(i, 4, 10, QLatin1Char('0'))));
    world.addClubs(rows);
    // Leaves out the requests made while adding the rows, so that the log holds what the page asks
    // for.
    world.backend.clearLog();
    ClubDirectoryScreen page(world.registry());
    ASSERT_TRUE(waitUntil([&] { return page.model()->rowCount() == 2500; }));
    QStringList offsets;
    for (const QJsonValue &request : world.backend.log()) {
        const QJsonObject r = request.toObject();
        // Other requests may be in the log too; just those for the clubs count.
        if (r.value(QStringLiteral("path")).toString() == QStringLiteral("/rest/v1/clubs"))
            offsets << r.value(QStringLiteral("query")).toObject().value(QStringLiteral("offset")).toString();
    }
    // The third page brings 500 rows, fewer than a full 1000, so loading ends there without a
    // request at offset 3000.
    EXPECT_EQ(offsets, (QStringList{"0", "1000", "2000"}));
}

TEST(NewcomerClubDetails, OwnEntriesReviewStatesAndLinks)
{
    NewcomerWorld world;
    NavigationStack stack(new QWidget);
    stack.resize(1280, 800);
    stack.show();
    // The sheets are opened from the stack's root, so a page opened from a sheet lands on this
    // stack, as its depth shows at the end.
    QWidget *context = stack.root();

    ArcheryClub mine;
    mine.id = QStringLiteral("c-mine");
    // The signed-in user as creator is what brings up "Edit" and "Remove".
    mine.createdBy = world.userId();
    mine.name = QStringLiteral("Oak Archers");
    mine.location = QStringLiteral("12 Oak Rd, Columbus, OH");
    mine.website = QStringLiteral("oakarchers.example");
    mine.phone = QStringLiteral("+1 614 555 0100");
    // The question mark tests that the rest stays in the address when the mail link is built.
    mine.email = QStringLiteral("hi@oakarchers.example?body=x");
    mine.rangeTypes = {QStringLiteral("Indoor"), QStringLiteral("3D")};
    mine.notes = QStringLiteral("Open Saturdays.");

    struct Case
    {
        ClubReviewStatus status;
        const char *name;
        std::optional<QString> chip;
        std::optional<QString> explanation;
    };
    const std::vector<Case> cases{
        {ClubReviewStatus::pending, "pending", QStringLiteral("Pending review"),
         QStringLiteral("Only visible to you until it's reviewed -- usually automatic, sometimes needs a human to take a "
                        "look.")},
        {ClubReviewStatus::rejected, "rejected", QStringLiteral("Rejected"),
         QStringLiteral("We couldn't confirm this listing, so other archers can't see it. A full street address plus a "
                        "website or phone number is what lets it be checked. Edit it to fix the details, or remove it.")},
        {ClubReviewStatus::approved, "approved", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        ArcheryClub club = mine;
        club.reviewStatus = c.status;
        AdaptiveSheet *sheet = showClubDetailsSheet(context, world.registry(), club);
        ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
        // An approved entry has no chip at all, so a missing label counts as no value and not as
        // an empty text.
        auto *chip = sheet->findChild<QLabel *>(QStringLiteral("reviewChip"));
        EXPECT_EQ(chip ? std::optional<QString>(chip->text()) : std::nullopt, c.chip) << c.name;
        bool explained = false;
        // Looks through all labels for the exact text. For the approved case there is no text to
        // look for, so the result stays false, as expected.
        for (QLabel *label : sheet->findChildren<QLabel *>())
            explained = explained || (c.explanation && label->text() == *c.explanation);
        EXPECT_EQ(explained, c.explanation.has_value()) << c.name;
        EXPECT_NE(buttonIn(sheet, QStringLiteral("Edit")), nullptr);
        EXPECT_NE(buttonIn(sheet, QStringLiteral("Remove")), nullptr);
        if (c.status != ClubReviewStatus::approved)
            snap(sheet, QStringLiteral("details_") + QString::fromLatin1(c.name));
        closeSheets();
    }

    // Links: the website opens as https; the e-mail stays in the path; a refused phone says so.
    AdaptiveSheet *sheet = showClubDetailsSheet(context, world.registry(), mine);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    // The order of these clicks fixes the order in the opener's list, which is checked by position
    // below.
    buttonIn(sheet, QStringLiteral("Website"))->click();
    buttonIn(sheet, QStringLiteral("Email"))->click();
    buttonIn(sheet, QStringLiteral("Call"))->click();
    ASSERT_EQ(world.opener.opened.size(), 3);
    EXPECT_EQ(world.opener.opened.at(0).toString(), QStringLiteral("https://oakarchers.example"));
    EXPECT_TRUE(world.opener.opened.at(1).query().isEmpty());
    // The whole address, question mark included, is in the path, and the query is empty.
    EXPECT_EQ(world.opener.opened.at(1).path(), QStringLiteral("hi@oakarchers.example?body=x"));
    EXPECT_EQ(world.opener.opened.at(2).scheme(), QStringLiteral("tel"));

    // A failing removal keeps the sheet open.
    world.backend.failNext(QStringLiteral("/rest/v1/clubs"), 1, 500);
    buttonIn(sheet, QStringLiteral("Remove"))->click();
    QDialog *confirm = nullptr;
    // The sheet is modal too, so the wait must go on until the active modal widget is a different
    // dialog, the confirmation.
    ASSERT_TRUE(waitUntil([&] {
        confirm = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        return confirm && confirm != sheet;
    }));
    // The confirmation has a "Remove" button of its own; only this one sends the request that was
    // set to fail.
    buttonIn(confirm, QStringLiteral("Remove"))->click();
    // The message appears on the details sheet, which has to stay open for it to be read.
    ASSERT_TRUE(waitUntil([&] { return messageOn(sheet) == QStringLiteral("Couldn't remove it. Check your connection and try again."); }));
    EXPECT_TRUE(sheet->isVisible());
    closeSheets();

    // A shop: no course button.
    ArcheryClub shop = mine;
    shop.kind = ClubKind::shop;
    // Without a creator the entry is not the user's own, so "Edit" is missing as well.
    shop.createdBy.reset();
    sheet = showClubDetailsSheet(context, world.registry(), shop);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(buttonIn(sheet, QStringLiteral("Use for a new course")), nullptr);
    EXPECT_EQ(buttonIn(sheet, QStringLiteral("Edit")), nullptr);
    closeSheets();

    // "Use for a new course": the editor page, prefilled and not stored.
    std::optional<Course> given;
    // Replaces the page builder with one that keeps the course it is handed and returns a blank
    // page, so the prefilled values can be checked without the real editor.
    world.registry().get<PageBuilders>().courseEditorScreen = [&given](std::optional<Course> course) {
        given = course;
        return new QWidget;
    };
    sheet = showClubDetailsSheet(context, world.registry(), mine);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    buttonIn(sheet, QStringLiteral("Use for a new course"))->click();
    // Checked right after the click, so the page must be built within the click itself.
    ASSERT_TRUE(given);
    EXPECT_EQ(given->name, QStringLiteral("Oak Archers"));
    EXPECT_EQ(given->club, QStringLiteral("Oak Archers"));
    EXPECT_EQ(given->location, mine.location);
    EXPECT_EQ(given->notes, mine.notes);
    EXPECT_EQ(given->scoringSystem, QStringLiteral("asa"));
    EXPECT_TRUE(given->targets.isEmpty());
    // No id means that the course has not been stored; that is left to the editor.
    EXPECT_FALSE(given->id);
    // The root page and the editor page on top of it.
    EXPECT_EQ(stack.depth(), 2);
    closeSheets();
}

TEST(NewcomerClubEditor, FailedSaveKeepsEverythingAndSuccessCloses)
{
    NewcomerWorld world;
    NavigationStack stack(new QWidget);
    stack.resize(1280, 800);
    stack.show();
    // No club is passed in, so the editor works on a new entry and applies the stricter rules for
    // one.
    AdaptiveSheet *sheet = editClub(stack.root(), world.registry(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    auto *editor = sheet->findChild<ClubEditor *>();
    ASSERT_NE(editor, nullptr);
    snap(sheet, QStringLiteral("editor_new"));
    // Pressing save on an empty form names what is missing and leaves the sheet open.
    editor->saveButton()->click();
    EXPECT_EQ(editor->stillNeeded(), QStringLiteral("Still needed: a name, a full street address (not just a city), a "
                                                    "website or phone number."));
    EXPECT_TRUE(sheet->isVisible());

    editor->nameEdit()->setText(QStringLiteral("Oak Archers"));
    editor->locationField()->setText(QStringLiteral("12 Oak Rd, Columbus, OH"));
    editor->phoneEdit()->setText(QStringLiteral("614 555 0100"));
    ASSERT_NE(editor->rangeChip(QStringLiteral("3D")), nullptr);
    editor->rangeChip(QStringLiteral("3D"))->click();
    editor->setKind(ClubKind::shop);
    // The chips exist only for a club. They are looked up anew after each change of kind, as a
    // pointer kept from before could be out of date.
    EXPECT_EQ(editor->rangeChip(QStringLiteral("3D")), nullptr);
    editor->setKind(ClubKind::club);
    // The tick made before the change to a shop and back is still set.
    EXPECT_TRUE(editor->rangeChip(QStringLiteral("3D"))->isChecked());
    EXPECT_EQ(editor->stillNeeded(), QString());

    // One failure only: the save after it, with the same input, goes through.
    world.backend.failNext(QStringLiteral("/rest/v1/clubs"), 1, 500);
    editor->saveButton()->click();
    // Checked without processing events, so the saving state must begin within the click.
    EXPECT_TRUE(editor->saving());
    // At work it keeps its place; a press then saves nothing more (the one failure
    // above would otherwise go to the first save only).
    EXPECT_EQ(editor->saveButton()->accessibleName(), QStringLiteral("Working"));
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !editor->saving(); }));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(messageOn(sheet), QString::fromLatin1(clubs::saveFailedText));
    // The input must survive the failure, since the second save below sends it without typing it
    // again.
    EXPECT_EQ(editor->nameEdit()->text(), QStringLiteral("Oak Archers"));
    EXPECT_EQ(editor->phoneEdit()->text(), QStringLiteral("614 555 0100"));
    snap(sheet, QStringLiteral("editor_failed"));

    // The sheet may be deleted when it closes, so the wait uses a guarded pointer and takes both a
    // deleted and a hidden sheet as closed.
    QPointer<AdaptiveSheet> alive(sheet);
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }));
    const QJsonArray rows = world.backend.rows(QStringLiteral("clubs"));
    // Exactly one row: neither the failed save nor the press during it left an entry behind.
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    EXPECT_EQ(row.value(QStringLiteral("created_by")).toString(), world.userId());
    // The ticked types are stored as text, here the single "3D".
    EXPECT_EQ(row.value(QStringLiteral("range_types")).toString(), QStringLiteral("3D"));
    // The repository on the device holds the new club as well, not only the backend.
    EXPECT_EQ(world.clubs->clubs().size(), 1);
}
