// The course editor and its station sheet: order on save, the leave question, the
// station number rules, the prefilled course and the one sync per save.

#include "app/app_shell.h"
#include "cloud/backend_client.h"
#include "cloud/club_repository.h"
#include "features/scoring/ui/course_editor/course_editor_screen.h"
#include "features/scoring/ui/round_list/round_rows.h"
#include "features/scoring/ui/round_list/score_screen.h"
#include "ui/scoring/photo/photo_score_support.h"
#include "ui/scoring/score_fixture.h"
#include "data/catalog/catalog_data.h"
#include "support/http_client.h"
#include "support/picture_cache.h"
#include "common/loopback_http_server.h"
#include "widgets/catalog_photo.h"
#include "widgets/form_actions.h"
#include "widgets/keyboard/focus_keeper.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QToolButton>

namespace {

// Both looks with the program's whole theme, its style sheet too (filled and
// error-coloured buttons come from there).
void writeThemedScreenshots(QWidget *widget, const QString &name, QSize size)
{
    ScopedAppTheme theme(false);
    for (const bool dark : {false, true}) {
        theme.apply(dark);
        widget->resize(size);
        // The widget stays shown at this size afterwards, and some tests rely on that for what
        // they do next.
        widget->show();
        QApplication::processEvents();
        widget->grab().save(testArtifactDir() + QStringLiteral("/") + name +
                            (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    }
}

// A deer station with neither yardage nor angle, so that a test sets just the values it is about.
CourseTarget station(const QString &label)
{
    CourseTarget t;
    t.label = label;
    t.animal = QStringLiteral("deer");
    return t;
}

class PhotoScoreCourseEditor : public ScoreFixture
{
protected:
    // A picture cache of the test's own that already holds a picture for every catalog
    // target: the photos show it without a download.
    PictureCache &pictures()
    {
        // Filled on the first call. Later calls in the same test get the same cache, so several
        // sheets can share it.
        if (!_pictures) {
            _pictures = std::make_unique<PictureCache>(_http, _cacheDir.path());
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(QColor(0x8d, 0x6e, 0x4c));
            QByteArray png;
            QBuffer buffer(&png);
            image.save(&buffer, "PNG");
            for (const CatalogTarget &t : CatalogData::instance().targetCatalog()) {
                // A catalog target without a picture address gets no file.
                if (const auto address = CatalogData::instance().catalogImageFor(t.id())) {
                    // The name comes from the cache itself, so a lookup by address finds this
                    // file.
                    QFile file(QDir(_cacheDir.path()).filePath(PictureCache::fileNameFor(*address)));
                    file.open(QIODevice::WriteOnly);
                    file.write(png);
                }
            }
        }
        return *_pictures;
    }

    // Stores another course on each call and gives its id. The club and the notes stay blank.
    qint64 storedCourse()
    {
        Course course;
        course.name = QStringLiteral("Ridge");
        course.targets = {station(QStringLiteral("A")), station(QStringLiteral("B")), station(QStringLiteral("C"))};
        for (int i = 0; i < 3; ++i)
            course.targets[i].position = i;
        return *courses->save(course)->id;
    }

private:
    // The directory and the HTTP client stand before the cache that uses them, so they outlive it
    // when the fixture goes.
    QTemporaryDir _cacheDir;
    HttpClient _http;
    std::unique_ptr<PictureCache> _pictures;
};

// A tap at the middle of `target`, delivered to its window as the platform would:
// the window picks the widget under the press and routes the release to it.
void tap(QWidget *target)
{
    // A widget has a window handle once its window has been created, so the target has to be shown
    // before it is tapped.
    QWindow *window = target->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF local = QRectF(target->rect()).center();
    // The event goes to the window, so the position is counted from the window's corner and not
    // from the target's.
    const QPointF at = target->mapTo(target->window(), local);
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, {}, {});
    QApplication::sendEvent(window, &press);
    QApplication::sendEvent(window, &release);
}

// The chips' texts in order, with " *" after a chosen one, such as "Pine Ridge *". The list is
// empty too when the editor has no favourites section.
QStringList chipNames(const CourseEditorScreen &editor)
{
    QStringList out;
    if (editor.favoritesSection())
        for (QPushButton *chip : editor.favoritesSection()->findChildren<QPushButton *>(QStringLiteral("clubChip")))
            out << chip->text() + (chip->isChecked() ? QStringLiteral(" *") : QString());
    return out;
}

// One club as the loopback server sends it to the club repository.
QJsonObject clubRow(const QString &id, const QString &name, const QString &location)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("location"), location},
            {QStringLiteral("kind"), QStringLiteral("club")}};
}

} // namespace

TEST_F(PhotoScoreCourseEditor, MovedStationsSaveInTheirNewOrderWithOneSync)
{
    const qint64 id = storedCourse();
    const Course before = *courses->byId(id);
    CourseEditorScreen editor(registry, before, [] { return QList<FavoriteClub>{}; });
    EXPECT_EQ(editor.title(), QStringLiteral("Edit course"));
    EXPECT_NE(editor.actions()->deleteButton(), nullptr);
    // Taken before the next check, which thereby also shows that drawing and theming the editor
    // count as no change.
    writeThemedScreenshots(&editor, QStringLiteral("photo_score_course_editor"), QSize(720, 900));
    EXPECT_FALSE(editor.dirty());
    // The last station goes to the front and the other two move down by one: A B C becomes C A B,
    // saved with the positions 0, 1 and 2.
    editor.moveTarget(2, 0);
    EXPECT_TRUE(editor.dirty());
    editor.save();
    EXPECT_EQ(sync.runs, 1);
    const Course after = *courses->byId(id);
    ASSERT_EQ(after.targets.size(), 3);
    QStringList labels;
    for (const CourseTarget &t : after.targets)
        labels << t.label + QString::number(t.position);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("C0"), QStringLiteral("A1"), QStringLiteral("B2")}));
    // Old and new stations are paired by label, as their places differ. The same uuid shows that a
    // move keeps the station and doesn't store a new one in its place.
    for (int i = 0; i < 3; ++i) {
        const auto old = std::find_if(before.targets.begin(), before.targets.end(),
                                      [&](const CourseTarget &t) { return t.label == after.targets[i].label; });
        EXPECT_EQ(after.targets[i].uuid, old->uuid);
    }
}

TEST_F(PhotoScoreCourseEditor, BlanksAloneAskNothingAndAnEmptyNameIsRefused)
{
    const qint64 id = storedCourse();
    CourseEditorScreen editor(registry, courses->byId(id), [] { return QList<FavoriteClub>{}; });
    // Compared without the blanks around it, this is still the stored name.
    editor.setName(QStringLiteral("  Ridge "));
    EXPECT_FALSE(editor.dirty());
    editor.setName(QStringLiteral("Ridge loop"));
    EXPECT_TRUE(editor.dirty());
    // Blanks alone count as no name. Save then stops before the repository, which the unchanged
    // stored name and the missing sync show.
    editor.setName(QStringLiteral("   "));
    editor.save();
    EXPECT_EQ(editor.nameError()->text(), QStringLiteral("Give the course a name"));
    EXPECT_EQ(sync.runs, 0);
    EXPECT_EQ(courses->byId(id)->name, QStringLiteral("Ridge"));
    // Leaving with changes asks first; "Keep editing" stays.
    QStringList seen;
    // Set up before the leave is requested, so the answer is ready when the question opens.
    answerNextDialog(QStringLiteral("Keep editing"), &seen);
    editor.requestLeave();
    waitUntil([&] { return !seen.isEmpty(); });
    EXPECT_TRUE(seen.contains(QStringLiteral("This course has changes that haven't been saved.")));
}

TEST_F(PhotoScoreCourseEditor, StationSheetNumbers)
{
    // Empty until the sheet hands over a station, so it also shows that a refused Save handed over
    // nothing.
    std::optional<CourseTarget> saved;
    CourseTarget start = station(QStringLiteral("Elk"));
    // The sheet shows whole yards and rounds the half up: 32.5 is shown as 33.
    start.yards = 32.5;
    CourseTargetSheet sheet(start, 4, [&](const CourseTarget &t) { saved = t; }, {});
    EXPECT_EQ(sheet.yards()->text(), QStringLiteral("33"));
    EXPECT_EQ(sheet.animalField()->displayedText(), QStringLiteral("Deer"));
    EXPECT_EQ(sheet.terrainField()->displayedText(), QStringLiteral("Flat"));
    EXPECT_EQ(sheet.facingField()->displayedText(), QStringLiteral("—"));
    writeThemedScreenshots(&sheet, QStringLiteral("photo_score_course_station_sheet"), QSize(520, 900));
    // Letters never reach the field; a lone sign is no number: the field says so
    // while typing, and Save refuses with the sheet's own line.
    sheet.yards()->clear();
    // insert has its result checked by the field's validator, as typing does; setText would not.
    sheet.yards()->insert(QStringLiteral("abc"));
    EXPECT_EQ(sheet.yards()->text(), QString());
    // Accepted as text because a negative number starts this way, yet it can't be read as a number
    // until a digit follows.
    sheet.yards()->insert(QStringLiteral("-"));
    EXPECT_EQ(sheet.yardsField()->error(), std::optional<QString>(QStringLiteral("Enter a number")));
    sheet.save();
    EXPECT_FALSE(saved);
    EXPECT_EQ(sheet.errorLabel()->text(), QStringLiteral("Yardage and angle need to be numbers (or leave them blank)."));
    writeThemedScreenshots(&sheet, QStringLiteral("photo_score_course_station_sheet_error"), QSize(520, 900));
    // A valid yardage again, so the next Save depends on the angle alone.
    sheet.yards()->setText(QStringLiteral("33"));
    // The shared rule frowns on a zero angle; it informs and does not block Save.
    sheet.angle()->insert(QStringLiteral("0"));
    EXPECT_TRUE(sheet.angleField()->error());
    sheet.save();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->yards, 33.0);
    // The position is the sheet's second argument. The station passed in was given none.
    EXPECT_EQ(saved->position, 4);
    // The zero is kept as a value and not turned into a blank angle.
    EXPECT_EQ(saved->angleDeg, 0.0);
    // The start station named no terrain: what the sheet showed as Flat is what it stores. The
    // dash shown for the facing is stored as an empty text.
    EXPECT_EQ(saved->terrain, QStringLiteral("flat"));
    EXPECT_EQ(saved->facing, QString());
    // Another animal clears the chosen model.
    sheet.chooseModel(QStringLiteral("some-model"));
    // A model belongs to one animal, so a deer's model can't stay on a bear.
    sheet.setAnimal(QStringLiteral("bear"));
    EXPECT_FALSE(sheet.catalogId());
    EXPECT_EQ(sheet.modelTitle(), QStringLiteral("Any / unknown model"));
    EXPECT_EQ(sheet.animalField()->displayedText(), QStringLiteral("Bear"));
}

TEST_F(PhotoScoreCourseEditor, StationSheetPickersSetTheStation)
{
    std::optional<CourseTarget> saved;
    // No station to start from, as when one is added to a course.
    CourseTargetSheet sheet(std::nullopt, 0, [&](const CourseTarget &t) { saved = t; }, {});
    sheet.resize(520, 900);
    sheet.show();
    ASSERT_TRUE(chooseOption(sheet.terrainField(), QStringLiteral("Downhill")));
    ASSERT_TRUE(chooseOption(sheet.facingField(), QStringLiteral("Quartering away")));
    ASSERT_TRUE(chooseOption(sheet.animalField(), QStringLiteral("Bear")));
    EXPECT_EQ(sheet.terrainField()->displayedText(), QStringLiteral("Downhill"));
    sheet.save();
    ASSERT_TRUE(saved);
    // The animal and the terrain are stored as lower-case keys, while the facing is stored in the
    // words that were shown.
    EXPECT_EQ(saved->animal, QStringLiteral("bear"));
    EXPECT_EQ(saved->terrain, QStringLiteral("downhill"));
    EXPECT_EQ(saved->facing, QStringLiteral("Quartering away"));
    // Fields left blank come out unset. A 0 here would be read as a real yardage or angle.
    EXPECT_FALSE(saved->yards);
    EXPECT_FALSE(saved->angleDeg);
}

TEST_F(PhotoScoreCourseEditor, PrefilledCourseFromThePageTableIsStoredAsNew)
{
    // As the club directory opens it: not stored yet, named after the club.
    Course prefilled;
    prefilled.name = QStringLiteral("Oak Hollow");
    prefilled.club = QStringLiteral("Oak Hollow");
    prefilled.location = QStringLiteral("Tacoma, WA");
    prefilled.scoringSystem = QStringLiteral("asa");
    // Puts the real editor into the page table. The page is then made through the table, as other
    // screens make it.
    registerCourseEditorPage(registry);
    std::unique_ptr<QWidget> page(PageBuilders::of(registry).makeCourseEditor(prefilled));
    auto *editor = qobject_cast<CourseEditorScreen *>(page.get());
    ASSERT_NE(editor, nullptr);
    // The title is the same for a course that isn't stored yet; the missing Delete button is what
    // tells the two apart.
    EXPECT_EQ(editor->title(), QStringLiteral("Edit course"));
    EXPECT_EQ(editor->actions()->deleteButton(), nullptr);
    // What was filled in beforehand is the starting state, so leaving at once would lose nothing
    // the user did.
    EXPECT_FALSE(editor->dirty());
    editor->applyTarget(std::nullopt, station(QStringLiteral("One")));
    EXPECT_EQ(editor->header()->text(), QStringLiteral("1 targets"));
    // Another course is stored while the editor is open. Save has to add a second one beside it
    // and leave this one alone.
    const qint64 stored = storedCourse();
    editor->save();
    ASSERT_EQ(courses->courses().size(), 2);
    EXPECT_EQ(courses->byId(stored)->name, QStringLiteral("Ridge"));
    // With two courses in the store, the one with the other id is the one the editor added.
    const auto added = std::find_if(courses->courses().begin(), courses->courses().end(),
                                    [&](const Course &c) { return c.id != stored; });
    EXPECT_EQ(added->name, QStringLiteral("Oak Hollow"));
    EXPECT_EQ(added->club, QStringLiteral("Oak Hollow"));
    EXPECT_EQ(added->targets.size(), 1);
    // Storing Ridge through the repository started no sync; the one run is from the editor's save.
    EXPECT_EQ(sync.runs, 1);
    // A stored course opens as itself, with Delete.
    std::unique_ptr<QWidget> stored_page(PageBuilders::of(registry).makeCourseEditor(courses->byId(stored)));
    auto *storedEditor = qobject_cast<CourseEditorScreen *>(stored_page.get());
    ASSERT_NE(storedEditor, nullptr);
    EXPECT_NE(storedEditor->actions()->deleteButton(), nullptr);
    EXPECT_EQ(storedEditor->targets().size(), 3);
}

TEST_F(PhotoScoreCourseEditor, ScoreSectionOpensTheEditorWithTheStoredCourseOrNone)
{
    const qint64 id = storedCourse();
    std::vector<std::optional<Course>> opened;
    // Takes the place of the real editor and notes what it was asked to open. The label is merely
    // a page to return.
    pages->courseEditorScreen = [&opened](std::optional<Course> course) {
        opened.push_back(course);
        return new QLabel(QStringLiteral("editor"));
    };
    ScoreScreen screen(registry);
    auto *card = screen.findChild<ListCard *>(QStringLiteral("course"));
    ASSERT_NE(card, nullptr);
    // The card comes first and the button second, which is the order the entries are checked in
    // below.
    emit card->tapped();
    buttonNamed(&screen, QStringLiteral("New course"))->click();
    ASSERT_EQ(opened.size(), 2u);
    ASSERT_TRUE(opened[0]);
    EXPECT_EQ(opened[0]->id, std::optional<qint64>(id));
    EXPECT_EQ(opened[0]->targets.size(), 3);
    EXPECT_FALSE(opened[1]);
}

TEST_F(PhotoScoreCourseEditor, FavouriteClubsFillClubLocationAndBlankNotes)
{
    Course prefilled;
    prefilled.name = QStringLiteral("Oak Hollow");
    const QList<FavoriteClub> favourites{{QStringLiteral("Pine Ridge"), QStringLiteral("Olympia, WA"), QStringLiteral("Gate code 12")}};
    // The course has no id yet, so the editor offers the favourites.
    CourseEditorScreen editor(registry, prefilled, [favourites] { return favourites; });
    ASSERT_NE(editor.favoritesSection(), nullptr);
    writeThemedScreenshots(&editor, QStringLiteral("photo_score_course_editor_prefilled"), QSize(720, 900));
    // The notes are blank here, so the club's own are taken over along with its name.
    editor.chooseClub(favourites[0]);
    EXPECT_EQ(editor.clubField()->text(), QStringLiteral("Pine Ridge"));
    EXPECT_EQ(editor.notesField()->text(), QStringLiteral("Gate code 12"));
    // A stored course shows none.
    CourseEditorScreen stored(registry, courses->byId(storedCourse()), [favourites] { return favourites; });
    EXPECT_EQ(stored.favoritesSection(), nullptr);
}

TEST_F(PhotoScoreCourseEditor, ModelPickerListsTheAnimalsModels)
{
    // Deer is the station's animal, so the picker should list the deer models. The test's own
    // picture cache spares the download.
    CourseTargetSheet sheet(station(QStringLiteral("Elk")), 0, [](const CourseTarget &) {}, {}, nullptr, &pictures());
    sheet.resize(520, 720);
    sheet.show();
    int models = 0;
    // Counted from the catalog and not written as a number, so the test holds when models are
    // added.
    for (const CatalogTarget &t : CatalogData::instance().targetCatalog())
        models += t.animal == QStringLiteral("deer") ? 1 : 0;
    // With no deer model there would be no second row to click below.
    ASSERT_GT(models, 0);
    sheet.openModelPicker();
    QListWidget *list = nullptr;
    waitUntil([&] {
        // Looked up anew on each try, as the picker may not exist yet on the first.
        list = sheet.findChild<QListWidget *>(QStringLiteral("modelPicker"));
        return list && list->isVisible();
    });
    ASSERT_NE(list, nullptr);
    // One row more than there are models: the first stands for any or an unknown model.
    EXPECT_EQ(list->count(), models + 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Any / unknown model"));
    EXPECT_FALSE(list->item(0)->icon().isNull());
    QWidget *picker = list->window();
    writeThemedScreenshots(picker, QStringLiteral("photo_score_course_model_picker"), picker->size());
    // Read before the click, since the picker and its rows may be gone once a model is chosen.
    const QString id = list->item(1)->data(Qt::UserRole).toString();
    emit list->itemClicked(list->item(1));
    settleEvents();
    EXPECT_EQ(sheet.catalogId(), std::optional<QString>(id));
}

namespace {

// An editor pushed on a page stack, as the Score section opens it.
class PhotoScoreCourseEditorLeaving : public PhotoScoreCourseEditor
{
protected:
    // Stores a course of its own for each editor. The stack deletes the page when it closes, so a
    // test that looks at the editor afterwards holds it in a QPointer.
    CourseEditorScreen *push(NavigationStack &stack)
    {
        auto *editor = new CourseEditorScreen(registry, courses->byId(storedCourse()), [] { return QList<FavoriteClub>{}; });
        stack.push(editor);
        stack.resize(720, 900);
        stack.show();
        settleEvents();
        return editor;
    }

    static QAbstractButton *backButton(QWidget *page)
    {
        // Found by tooltip among the visible buttons. It is looked up before each click and not
        // kept, because a theme change makes the bar's buttons anew.
        for (QToolButton *b : page->findChildren<QToolButton *>())
            if (b->toolTip() == QStringLiteral("Back") && b->isVisibleTo(page))
                return b;
        return nullptr;
    }
};

} // namespace

TEST_F(PhotoScoreCourseEditorLeaving, BackWithChangesAsksAndOnlyDiscardCloses)
{
    // The plain page at the bottom counts too, so a depth of 1 below means that the editor has
    // closed.
    NavigationStack stack(new QWidget);
    QPointer<CourseEditorScreen> editor = push(stack);
    ASSERT_NE(backButton(editor), nullptr);
    editor->setName(QStringLiteral("Ridge loop"));

    QStringList seen;
    // Registered before the click that opens the dialog. The texts are gathered while it is open,
    // as it is gone when they are checked.
    whenDialogOpens([&seen](QWidget *dialog) {
        ASSERT_NE(dialog, nullptr);
        for (QLabel *l : dialog->findChildren<QLabel *>())
            seen << l->text();
        // At least 420 wide; the height is what the dialog asks for.
        writeThemedScreenshots(dialog, QStringLiteral("photo_score_course_discard_dialog"), dialog->sizeHint().expandedTo(QSize(420, 0)));
        buttonNamed(dialog, QStringLiteral("Keep editing"))->click();
    });
    backButton(editor)->click(); // the app bar rebuilds with the theme
    settleDialogs();
    EXPECT_TRUE(seen.contains(QStringLiteral("Discard your changes?")));
    EXPECT_TRUE(seen.contains(QStringLiteral("This course has changes that haven't been saved.")));
    EXPECT_EQ(stack.top(), editor.data());

    // Escape on the dialog dismisses it: the editor stays too.
    whenDialogOpens([](QWidget *dialog) { pressKey(dialog, Qt::Key_Escape); });
    // Cancel goes through the same question as the back button.
    editor->actions()->cancelButton()->click();
    settleDialogs();
    EXPECT_EQ(stack.top(), editor.data());

    answerNextDialog(QStringLiteral("Discard"));
    backButton(editor)->click(); // the app bar rebuilds with the theme
    settleDialogs();
    settleEvents();
    EXPECT_EQ(stack.depth(), 1);
    // The QPointer turns null when the page is deleted, which shows that the editor is gone and
    // not merely hidden.
    EXPECT_TRUE(editor.isNull());
    // The typed name was dropped: the store still has the old one, and no sync ran.
    EXPECT_EQ(courses->courses().first().name, QStringLiteral("Ridge"));
    EXPECT_EQ(sync.runs, 0);
}

TEST_F(PhotoScoreCourseEditorLeaving, WithoutChangesEveryBackClosesAtOnceAndSaveNeverAsks)
{
    NavigationStack stack(new QWidget);
    // The app bar's back button, Cancel, and a save with changes: none of them asks.
    const std::function<void(CourseEditorScreen *)> leaves[] = {
        [](CourseEditorScreen *e) { backButton(e)->click(); },
        [](CourseEditorScreen *e) { e->actions()->cancelButton()->click(); },
        [](CourseEditorScreen *e) {
            e->setName(QStringLiteral("Renamed"));
            // A save closes the page by itself, so changes that are being stored raise no
            // question.
            e->actions()->saveButton()->click();
        },
    };
    for (const auto &leave : leaves) {
        CourseEditorScreen *editor = push(stack);
        leave(editor);
        // Checked right after the click, before further events are handled.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        settleEvents();
        // Back at the bottom page, so the next way of leaving starts from the same state.
        EXPECT_EQ(stack.depth(), 1);
    }
    // Three editors were closed but just one of them saved.
    EXPECT_EQ(sync.runs, 1);
}

TEST_F(PhotoScoreCourseEditorLeaving, ShellBackAndEscapeGoThroughTheQuestion)
{
    AppShell shell;
    new FocusKeeper(&shell); // as the program's window keeps the keys on its pages
    shell.resize(1000, 800);
    shell.show();
    // Comes before currentStack, so that the stack taken below is the Score section's.
    shell.select(AppShell::Score);
    NavigationStack &stack = *shell.currentStack();
    QPointer<CourseEditorScreen> editor = push(stack);
    editor->setName(QStringLiteral("Ridge loop"));
    const std::function<void()> backs[] = {
        [&] { shell.back(); },
        [&] { shell.systemBack(); },
        [&] {
            // The keys start on the shell itself and not in a field of the editor, which could use
            // Escape or Alt+Left for itself.
            shell.setFocus();
            pressKey(&shell, Qt::Key_Escape);
        },
        [&] {
            shell.setFocus();
            pressKey(&shell, Qt::Key_Left, Qt::AltModifier);
        },
    };
    // "Keep editing" leaves the page as it was, so the same changed editor serves all four ways
    // back.
    for (const auto &back : backs) {
        // New in each round, so a question from an earlier way back can't pass for this one.
        QStringList seen;
        answerNextDialog(QStringLiteral("Keep editing"), &seen);
        back();
        settleDialogs();
        EXPECT_TRUE(seen.contains(QStringLiteral("Discard your changes?")));
        EXPECT_EQ(stack.top(), editor.data());
        // While the question is open or refused, back must not leave the section either.
        EXPECT_EQ(shell.currentIndex(), AppShell::Score);
    }
    answerNextDialog(QStringLiteral("Discard"));
    shell.systemBack();
    settleDialogs();
    EXPECT_EQ(stack.depth(), 1);
}

TEST_F(PhotoScoreCourseEditor, ModelCardShowsTheChosenModelAndOpensThePickerBesideThePhoto)
{
    std::optional<CatalogTarget> deer;
    int models = 0;
    for (const CatalogTarget &t : CatalogData::instance().targetCatalog())
        if (t.animal == QStringLiteral("deer")) {
            // Keeps the first deer target found, while the count goes on over the rest.
            deer = deer.value_or(t);
            ++models;
        }
    ASSERT_TRUE(deer);
    const QString listed = QStringLiteral("Tap to choose the maker's model (%1 listed)").arg(models);
    struct Case
    {
        QString animal;
        std::optional<QString> catalogId;
        QString title;
        QString subtitle;
        bool tappable;
    };
    // An id that isn't in the catalog is shown like no model at all, and the picker stays open to
    // choose another. The unicorn has no models, so its card has nothing to open and takes no tap.
    const QList<Case> cases{
        {QStringLiteral("deer"), deer->id(), deer->brand + QStringLiteral(" ") + deer->model, listed, true},
        {QStringLiteral("deer"), std::nullopt, QStringLiteral("Any / unknown model"), listed, true},
        {QStringLiteral("deer"), QStringLiteral("gone-from-the-catalog"), QStringLiteral("Any / unknown model"), listed, true},
        {QStringLiteral("unicorn"), std::nullopt, QStringLiteral("Any / unknown model"),
         QStringLiteral("No catalog targets for this animal yet"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.title + QStringLiteral(" / ") + c.animal).toStdString());
        CourseTarget start = station(QStringLiteral("Buck"));
        start.animal = c.animal;
        start.targetCatalogId = c.catalogId;
        CourseTargetSheet sheet(start, 0, [](const CourseTarget &) {}, {}, nullptr, &pictures());
        sheet.resize(520, 900);
        sheet.show();
        QWidget *card = sheet.modelCard();
        auto *photo = card->findChild<CatalogPhoto *>(QStringLiteral("modelPhoto"));
        ASSERT_NE(photo, nullptr);
        EXPECT_EQ(photo->size(), QSize(72, 54));
        EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("modelTitle"))->text(), c.title);
        EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("modelSubtitle"))->text(), c.subtitle);
        EXPECT_EQ(sheet.modelCardTappable(), c.tappable);
        // The photo keeps its own tap (it enlarges); the rest of the card opens the picker.
        tap(photo);
        settleEvents();
        // The photo's tap must not reach the card behind it, whatever the case.
        EXPECT_EQ(sheet.findChild<QListWidget *>(QStringLiteral("modelPicker")), nullptr);
        tap(card->findChild<QLabel *>(QStringLiteral("modelSubtitle")));
        QListWidget *picker = nullptr;
        // A picker that should open is waited for as long as needed. Where none should open, the
        // wait has to run out, so it is kept to 200 ms.
        const bool opened = waitUntil([&] {
            picker = sheet.findChild<QListWidget *>(QStringLiteral("modelPicker"));
            return picker && picker->isVisible();
        }, c.tappable ? waitLimitMs : 200);
        EXPECT_EQ(opened, c.tappable);
        if (picker) {
            // Each model entry shows the same photo as the card.
            EXPECT_EQ(picker->findChildren<CatalogPhoto *>(QStringLiteral("modelPhoto")).size(), models);
            picker->window()->close();
            settleEvents();
        }
    }
    CourseTarget chosen = station(QStringLiteral("Buck"));
    chosen.targetCatalogId = deer->id();
    CourseTargetSheet sheet(chosen, 2, [](const CourseTarget &) {}, {}, nullptr, &pictures());
    auto *photo = sheet.modelCard()->findChild<CatalogPhoto *>(QStringLiteral("modelPhoto"));
    // The picture arrives after the sheet is made, even from the cache, so the test waits for it
    // before tapping.
    ASSERT_TRUE(waitUntil([&] { return photo->state() == CatalogPhoto::State::picture; }));
    // This also shows the sheet, which the tap below needs for its window handle.
    writeThemedScreenshots(&sheet, QStringLiteral("photo_score_course_station_sheet_model"), QSize(520, 900));
    tap(photo);
    settleEvents();
    // The photo opened its enlarged view as a dialog of its own, and the picker stayed closed.
    EXPECT_NE(photo->findChild<QDialog *>(), nullptr);
    EXPECT_EQ(sheet.findChild<QListWidget *>(QStringLiteral("modelPicker")), nullptr);
}

TEST_F(PhotoScoreCourseEditor, FavouriteClubsFollowTheClubListAndTheActiveArcher)
{
    LoopbackHttpServer server;
    QJsonArray rows{clubRow(QStringLiteral("c1"), QStringLiteral("Pine Ridge"), QStringLiteral("Olympia, WA"))};
    // Reads the rows as they are at the time of the call, so it is called again after a club is
    // added.
    const auto serve = [&] { server.route(QStringLiteral("/rest/v1/clubs"), QJsonDocument(rows).toJson()); };
    serve();
    BackendClient::Options options;
    options.baseUrl = server.baseUrl();
    options.publishableKey = QStringLiteral("test-key");
    BackendClient client(options);
    ClubRepository clubs(client);
    registry.addExternal<ClubRepository>(clubs);
    const auto reload = [&] {
        clubs.load();
        // A failed assertion here leaves just this helper; the test itself goes on.
        ASSERT_TRUE(waitUntil([&] { return !clubs.loading(); }));
        ASSERT_FALSE(clubs.error());
    };
    reload();
    const qint64 ann = addArcher(QStringLiteral("Ann"));
    const qint64 bob = addArcher(QStringLiteral("Bob"));
    archers->setActive(ann);
    archers->togglePreferredClub(ann, QStringLiteral("c1"));
    // Bob marks a club that the server doesn't list yet.
    archers->togglePreferredClub(bob, QStringLiteral("c2"));

    // No list of favourites is passed in, unlike in the tests above, so the editor takes them from
    // the registry's club and archer repositories.
    CourseEditorScreen editor(registry, std::nullopt);
    EXPECT_EQ(chipNames(editor), QStringList{QStringLiteral("Pine Ridge")});
    editor.setName(QStringLiteral("Back forty"));
    // The blanks around the name don't keep the chip from being shown as chosen.
    editor.clubField()->setText(QStringLiteral(" Pine Ridge "));
    EXPECT_EQ(chipNames(editor), QStringList{QStringLiteral("Pine Ridge *")});

    // Marked before the club is listed: it shows once the club list has it, newest first.
    clock.advanceMs(1000);
    archers->togglePreferredClub(ann, QStringLiteral("c2"));
    // A mark holds just the club's id. Until the list brings the name there is nothing to show.
    EXPECT_EQ(chipNames(editor), QStringList{QStringLiteral("Pine Ridge *")});
    rows.append(clubRow(QStringLiteral("c2"), QStringLiteral("Elk Hollow"), QStringLiteral("Bend, OR")));
    serve();
    reload();
    EXPECT_EQ(chipNames(editor), (QStringList{QStringLiteral("Elk Hollow"), QStringLiteral("Pine Ridge *")}));

    // Another archer brings their own; nobody's favourites touch what was typed.
    archers->setActive(bob);
    EXPECT_EQ(chipNames(editor), QStringList{QStringLiteral("Elk Hollow")});
    EXPECT_EQ(editor.clubField()->text(), QStringLiteral(" Pine Ridge "));
    // The snapshot begins with the course name, so this checks that the typed name is still there.
    EXPECT_TRUE(editor.snapshot().startsWith(QStringLiteral("Back forty")));
    editor.favoritesSection()->findChild<QPushButton *>(QStringLiteral("clubChip"))->click();
    EXPECT_EQ(editor.clubField()->text(), QStringLiteral("Elk Hollow"));
    EXPECT_EQ(chipNames(editor), QStringList{QStringLiteral("Elk Hollow *")});
    // A second toggle takes the mark off. With no favourite left, the whole section goes and no
    // empty one remains.
    archers->togglePreferredClub(bob, QStringLiteral("c2"));
    EXPECT_EQ(editor.favoritesSection(), nullptr);
}

namespace {

class MendCourseEditor : public PhotoScoreCourseEditorLeaving
{
};

} // namespace

TEST_F(MendCourseEditor, SaveOfACourseDeletedMeanwhileSaysSoAndStays)
{
    NavigationStack stack(new QWidget);
    QPointer<CourseEditorScreen> editor = push(stack);
    ASSERT_EQ(courses->courses().size(), 1);
    // Removed through the repository while the editor still holds the course.
    courses->remove(*courses->courses().first().id);
    editor->setName(QStringLiteral("Ridge loop"));
    editor->actions()->saveButton()->click();
    settleEvents();
    // The page stays open so that what was typed isn't lost with the failed save.
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(stack.top(), editor.data());
    // Looked for from the window, as the bar need not be inside the editor.
    auto *bar = editor->window()->findChild<QLabel *>(QStringLiteral("messageBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), QStringLiteral("Couldn't save. Try again."));
    // Save must not bring the deleted course back as a new one, and with nothing stored there is
    // nothing to sync.
    EXPECT_TRUE(courses->courses().isEmpty());
    EXPECT_EQ(sync.runs, 0);
    writeThemedScreenshots(editor->window(), QStringLiteral("mend_course_editor_failed_save"), QSize(720, 900));
}
