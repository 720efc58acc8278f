/*
 * Tests the gear page and its list against real stores: what rows say, how selecting and deleting
 * work, picking the active bow, the catalog button and the photo cache. Each test saves its gear
 * first and then builds the widget, so the first build already shows the data. Rows are found by
 * object names made of a kind and a database id, such as "bow-1". Dialogs come back as pointers
 * while still open, so a test can answer them with accept() or reject() and then let events run
 * before checking the stores.
 */
#include "quiver_fixture.h"

#include "data/catalog/catalog_data.h"
#include "data/catalog/catalog_store.h"
#include "features/profiles/ui/gear/gear_list.h"
#include "features/profiles/ui/gear/gear_screen.h"
#include "features/profiles/ui/gear/gear_thumbnails.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/gesture_row.h"
#include "widgets/run_button.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using Section = GearList::Section;

class QuiverGear : public QuiverTest
{
protected:
    // Finds a section by its title, as in "header-Bows". An empty result means that either the
    // header or its select button is missing.
    static QString selectLabel(QWidget *page, const QString &header)
    {
        QWidget *h = page->findChild<QWidget *>(QStringLiteral("header-") + header);
        if (!h)
            return {};
        auto *button = h->findChild<QPushButton *>(QStringLiteral("select-action"));
        return button ? button->text() : QString();
    }
    // Gives an empty string when the row or its subtitle is missing, so a wrong row name fails the
    // text comparison and does not crash.
    static QString subtitleOf(QWidget *page, const QString &row)
    {
        QWidget *w = page->findChild<QWidget *>(row);
        auto *label = w ? w->findChild<QLabel *>(QStringLiteral("subtitle")) : nullptr;
        return label ? label->text() : QString();
    }
    // Lets the work that follows a closed dialog run before the test looks at the outcome.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

TEST_F(QuiverGear, InUseOnlyWithAnArcher)
{
    // A bow without any archer is a valid state: the bow is listed, but there is nobody whose gear
    // could be in use.
    addBow(QStringLiteral("Hunter"));
    {
        GearScreen page(registry);
        EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("in-use")), nullptr);
        EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("archer-name")), nullptr);
        EXPECT_TRUE(subtitleOf(&page, QStringLiteral("bow-%1").arg(*profiles->bows().first().id))
                        .endsWith(QStringLiteral("0 accessories · 0 tapes")));
    }
    addArcher(QStringLiteral("Robin"));
    // A second page is built after the archer is saved, so the test does not depend on an open
    // page updating itself.
    GearScreen page(registry);
    EXPECT_NE(page.findChild<QWidget *>(QStringLiteral("in-use")), nullptr);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("archer-name"))->text(), QStringLiteral("Robin"));
}

TEST_F(QuiverGear, BowSubtitleCountsAccessoriesAndTapes)
{
    const qint64 archer = addArcher();
    const BowProfile bow = addBow(QStringLiteral("Hunter"));
    // Two items tied to the bow give "2 accessories" in the subtitle below.
    for (int i = 0; i < 2; ++i) {
        GearItem item;
        item.archerId = archer;
        item.bowId = bow.id;
        item.category = QStringLiteral("Sight");
        archers->saveGear(item);
    }
    SightTape tape;
    tape.bowId = *bow.id;
    tape.name = QStringLiteral("Field tape");
    tape.arrowSpeedFps = 280;
    // The lowest and highest distance become the "20–60 yd" range in the tape's subtitle.
    tape.marks = {{20, 1.5}, {60, 4.2}};
    profiles->saveTape(tape);
    GearList list(registry);
    EXPECT_EQ(subtitleOf(&list, QStringLiteral("bow-%1").arg(*bow.id)),
              QStringLiteral("60 lb · 28.5 in draw · 2 accessories · 1 tapes"));
    const qint64 tapeId = *profiles->tapes().first().id;
    EXPECT_EQ(subtitleOf(&list, QStringLiteral("tape-%1").arg(tapeId)), QStringLiteral("Hunter · 280 fps · 20–60 yd"));
    // The tape's bin deletes at once.
    list.findChild<QWidget *>(QStringLiteral("tape-%1").arg(tapeId))->findChild<QToolButton *>(QStringLiteral("tape-bin"))->click();
    EXPECT_TRUE(profiles->tapes().isEmpty());
}

TEST_F(QuiverGear, SelectionModeAndBatchDelete)
{
    addArcher();
    // Three arrows and two bows: enough to tell one selected, all selected and none selected
    // apart, and to check that the sections do not affect each other.
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        addArrow(name);
    addBow(QStringLiteral("Hunter"));
    addBow(QStringLiteral("Spare"));
    GearList list(registry);
    EXPECT_EQ(selectLabel(&list, QStringLiteral("Bows")), QString()); // "Add" outside selection mode

    // A long press starts selection for bows only.
    const qint64 firstBow = *profiles->bows().first().id;
    auto *row = list.findChild<GestureRow *>(QStringLiteral("bow-%1").arg(firstBow));
    emit row->longPressed();
    EXPECT_EQ(list.selection(Section::bows), QList<qint64>{firstBow});
    // One of two bows is ticked, so the action offers the rest. Once both are ticked it turns to
    // "None", and using it again empties the selection.
    EXPECT_EQ(selectLabel(&list, QStringLiteral("Bows")), QStringLiteral("Select all"));
    // Looked up again, because the old pointer may not outlive the change of selection.
    row = list.findChild<GestureRow *>(QStringLiteral("bow-%1").arg(firstBow));
    EXPECT_FALSE(row->swipeEnabled());
    EXPECT_NE(row->findChild<QCheckBox *>(), nullptr);
    // Selection belongs to one section, so arrow rows can still be swiped while bows are being
    // selected.
    EXPECT_TRUE(list.findChild<GestureRow *>(QStringLiteral("arrow-%1").arg(*profiles->arrows().first().id))->swipeEnabled());
    list.selectAction(Section::bows);
    EXPECT_EQ(selectLabel(&list, QStringLiteral("Bows")), QStringLiteral("None"));
    list.selectAction(Section::bows);
    EXPECT_TRUE(list.selection(Section::bows).isEmpty());

    // "Delete 3 arrows?", Cancel keeps the selection, Delete removes them.
    for (const ArrowProfile &a : profiles->arrows())
        list.toggle(Section::arrows, *a.id);
    // The call returns with the question still open; the deletion waits for the answer. The
    // guarded pointer copes with a dialog that deletes itself after closing.
    QPointer<QDialog> ask = list.batchDelete(Section::arrows);
    EXPECT_TRUE(hasText(ask, QStringLiteral("Delete 3 arrows?")));
    EXPECT_TRUE(hasText(ask, QStringLiteral("This can't be undone.")));
    ask->reject();
    settle();
    EXPECT_EQ(list.selection(Section::arrows).size(), 3);
    // The kept selection is used again, so the second question covers the same three arrows.
    ask = list.batchDelete(Section::arrows);
    ask->accept();
    settle();
    EXPECT_TRUE(profiles->arrows().isEmpty());
    EXPECT_TRUE(list.selection(Section::arrows).isEmpty());

    // The bow selection was emptied above, so this leaves exactly one ticked and the question must
    // use the singular.
    list.toggle(Section::bows, firstBow);
    ask = list.batchDelete(Section::bows);
    EXPECT_TRUE(hasText(ask, QStringLiteral("Delete 1 bow?")));
    ask->reject();
    settle();
}

TEST_F(QuiverGear, SelectTicksTheFirstTapeOnly)
{
    addArcher();
    const BowProfile bow = addBow(QStringLiteral("Hunter"));
    // With two tapes, ticking just the first can be told apart from ticking all of them.
    for (const QString &name : {QStringLiteral("One"), QStringLiteral("Two")}) {
        SightTape tape;
        tape.bowId = *bow.id;
        tape.name = name;
        tape.marks = {{20, 1.0}};
        profiles->saveTape(tape);
    }
    GearList list(registry);
    EXPECT_EQ(selectLabel(&list, QStringLiteral("Saved tapes")), QStringLiteral("Select"));
    list.selectAction(Section::tapes);
    EXPECT_EQ(list.selection(Section::tapes), QList<qint64>{*profiles->tapes().first().id});
}

TEST_F(QuiverGear, ActivePickerNoneClearsAndSyncsOnce)
{
    const qint64 archer = addArcher();
    const BowProfile bow = addBow(QStringLiteral("Hunter"));
    activate(archer, bow.id);
    GearList list(registry);
    list.resize(900, 800);
    list.show();
    // True opens the picker for bows, false the one for arrows.
    QPointer<AdaptiveSheet> sheet = list.pickActive(true);
    ASSERT_TRUE(sheet);
    buttonWithText<QPushButton>(sheet, QStringLiteral("None"))->click();
    settle();
    EXPECT_FALSE(archers->active()->activeBowId);
    // The count is not reset after the setup, so 1 also says that saving directly through the
    // stores in activate() started no sync.
    EXPECT_EQ(sync.runs, 1);
    list.rebuild();
    // Fetched after the rebuild, so that the row shown now is the one checked.
    auto *activeRow = list.findChild<QWidget *>(QStringLiteral("active-bow"));
    EXPECT_EQ(activeRow->findChild<QLabel *>(QStringLiteral("subtitle"))->text(), QStringLiteral("None"));

    // No arrow was added, so this picker has nothing to offer and has to explain where to add one.
    sheet = list.pickActive(false);
    EXPECT_TRUE(hasText(sheet, QStringLiteral("No arrows yet. Close this and tap Add under \"Arrows\" on this page.")));
    sheet->reject();
    settle();
}

TEST_F(QuiverGear, EmptyListsAndCatalogRow)
{
    addArcher();
    GearList list(registry);
    EXPECT_TRUE(hasText(&list, QStringLiteral(
        "Add a bow -- pick it from the catalog to get its dimensions, finishes and a 3D model.")));
    EXPECT_TRUE(hasText(&list, QStringLiteral("Generated tapes you save (Tools › Sight tape) show up here.")));
    EXPECT_TRUE(hasText(&list, QStringLiteral("Manufacturer catalogs")));
    // No catalog store is registered yet, so the button has to exist and stay idle without one.
    // The guarded pointer turns null if the button is deleted later.
    const QPointer<RunButton> refresh = list.findChild<RunButton *>(QStringLiteral("catalog-refresh"));
    ASSERT_TRUE(refresh);
    EXPECT_FALSE(refresh->isRunning());

    // While a refresh runs the same button turns a spinner in place of its icon.
    CatalogData data;
    // The running state is set in the data, so the test does not have to start a download and
    // catch it midway.
    data.refreshing = true;
    CatalogStore store(data, clock, QUrl(QStringLiteral("http://127.0.0.1:9/")));
    registry.addExternal(store);
    list.rebuild();
    // Still set after the rebuild, which proves that the button was kept and not replaced by a new
    // one.
    ASSERT_TRUE(refresh);
    EXPECT_TRUE(refresh->isRunning());
    EXPECT_EQ(refresh->accessibleName(), QStringLiteral("Working"));
}

TEST_F(QuiverGear, BowPhotosAreDecodedOncePerPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bow.png"));
    // The photo is wider than it is high, so the size check below also shows that thumbnails come
    // out square.
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(path));
    ThumbnailCache cache;
    ASSERT_TRUE(cache.thumbnail(path));
    ASSERT_TRUE(cache.thumbnail(path));
    // Two requests for the same path, one decode: the second was answered from the cache.
    EXPECT_EQ(cache.decodeCount(), 1);
    EXPECT_EQ(cache.thumbnail(path)->size(), QSize(ThumbnailCache::edge, ThumbnailCache::edge));
    QFile::remove(path);
    // A cached picture must not outlive its file, so the cache has to notice the removal by
    // itself.
    EXPECT_FALSE(cache.thumbnail(path)); // a removed photo falls back to the drawn icon
}

TEST_F(QuiverGear, Screenshots)
{
    const qint64 archer = addArcher(QStringLiteral("Robin"));
    const BowProfile bow = addBow(QStringLiteral("Hunter"));
    addBow(QStringLiteral("Spare"));
    const ArrowProfile arrow = addArrow(QStringLiteral("Field 400"));
    addArrow(QStringLiteral("Indoor 23"));
    activate(archer, bow.id, arrow.id);
    GearItem item;
    // Left without a bow id, unlike the accessories in the subtitle test, so this item belongs to
    // the archer alone.
    item.archerId = archer;
    item.category = QStringLiteral("Release");
    item.brand = QStringLiteral("Acme");
    archers->saveGear(item);
    SightTape tape;
    tape.bowId = *bow.id;
    tape.name = QStringLiteral("Field tape");
    tape.arrowSpeedFps = 280;
    tape.dragCoefficient = 1.8;
    tape.densityAltitudeFt = 1200;
    tape.marks = {{20, 1.5}, {30, 2.25}, {40, 3.1}, {60, 4.2}};
    profiles->saveTape(tape);
    screenshots(QStringLiteral("gear"), [this] { return new GearScreen(registry); }, QSize(1280, 1000));
    screenshots(QStringLiteral("gear_selecting"), [this] {
        auto *list = new GearList(registry);
        // Selection starts before the widget is returned, so the picture shows the arrows section
        // in that state.
        list->selectAction(Section::arrows);
        return list;
    }, QSize(600, 1100));
    dialogShots(QStringLiteral("gear_active_picker"), [this](QWidget *host) -> QWidget * {
        // The list is made a child of the host, which deletes it; the picker it returns is what
        // gets captured.
        return (new GearList(registry, host))->pickActive(true);
    });
    dialogShots(QStringLiteral("gear_tape_sheet"), [this](QWidget *host) -> QWidget * {
        return (new GearList(registry, host))->showTape(profiles->tapes().first());
    });
}
