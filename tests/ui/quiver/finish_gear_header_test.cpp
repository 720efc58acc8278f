// The Gear page's app bar names the active archer, also after a switch or a rename.

#include "quiver_fixture.h"

#include "features/profiles/ui/gear/gear_screen.h"
#include "widgets/brand_app_bar.h"

#include <QLabel>

namespace {

class FinishGearHeader : public QuiverTest
{
protected:
    // Reads the names from the page as it stands. Pending events run first, so updates queued by
    // an archer change are in the widgets before the search. Hidden labels are skipped, so
    // comparing with a one-entry list also proves that no second name is on show.
    static QStringList shownNames(QWidget *page)
    {
        QApplication::processEvents();
        QStringList names;
        for (QLabel *label : page->findChildren<QLabel *>(QStringLiteral("archer-name")))
            if (label->isVisibleTo(page))
                names << label->text();
        return names;
    }
};

TEST_F(FinishGearHeader, NamesTheArcherSwitchedToAndRenamed)
{
    const qint64 robin = addArcher(QStringLiteral("Robin"));
    const qint64 sam = addArcher(QStringLiteral("Sam"));
    archers->setActive(robin);
    GearScreen page(registry);
    page.resize(1280, 900);
    page.show();
    EXPECT_EQ(shownNames(&page), QStringList{QStringLiteral("Robin")});

    archers->setActive(sam);
    EXPECT_EQ(shownNames(&page), QStringList{QStringLiteral("Sam")});
    EXPECT_TRUE(page.bar()->isVisible());

    // Starts from a copy of the active record, Sam's at this point, so the save carries the same
    // id with only the name changed.
    ArcherProfile renamed = *archers->active();
    renamed.name = QStringLiteral("Samantha");
    archers->save(renamed);
    EXPECT_EQ(shownNames(&page), QStringList{QStringLiteral("Samantha")});

    // A change that leaves the name keeps the bar.
    BrandAppBar *bar = page.bar();
    renamed = *archers->active();
    renamed.location = QStringLiteral("Denver, CO");
    archers->save(renamed);
    EXPECT_EQ(page.bar(), bar);

    archers->setActive(robin);
    EXPECT_EQ(shownNames(&page), QStringList{QStringLiteral("Robin")});

    // Opened for Robin, then switched to Sam.
    screenshots(QStringLiteral("finish_gear_header"), [this, robin, sam] {
        // A run of this lambda ends with Sam active, so Robin is set first to make the page start
        // out with his name each time.
        archers->setActive(robin);
        auto *screen = new GearScreen(registry);
        archers->setActive(sam);
        return screen;
    }, QSize(1280, 700));
}

} // namespace
