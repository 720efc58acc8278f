// A delete question asked from a list row answers to its page: the row that asked may be
// retired or brought up to date by a store change (a sync) while the question is open,
// and the answer still reaches the right item, or nothing when that item went meanwhile.

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/profiles/ui/bow/bow_detail_screen.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/profiles/ui/profiles_screen.h"
#include "ui/profiles/profiles_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

ArcherProfile addArcher(ProfileServices &services)
{
    ArcherProfile archer;
    archer.name = QStringLiteral("Robin");
    archer.style = QStringLiteral("Recurve (Olympic)");
    return services.archers().save(archer);
}

// A list page with two rows, "Sam" (the one asked about) and "Kim".
struct Place
{
    const char *name;
    std::function<QWidget *(ProfileServices &, const ArcherProfile &)> page;
    // Sam's delete button and the row it sits in.
    std::function<std::pair<QAbstractButton *, QWidget *>(QWidget *page)> samRow;
    // What a sync does to Sam: a new name ("Sammy"), or Sam deleted on another device.
    std::function<void(ProfileServices &, bool deleted)> syncChangesSam;
    // The names the store keeps.
    std::function<QStringList(ProfileServices &, const ArcherProfile &)> names;
};

// The row of `page` that shows Sam (as its title, or as a part of its subtitle) and
// its button named `button`.
std::pair<QAbstractButton *, QWidget *> samRow(QWidget *page, const QString &button)
{
    const QString sam = QStringLiteral("Sam");
    for (auto *row : page->findChildren<profiles::CardRow *>()) {
        if (row->titleLabel()->text() != sam && !row->subtitleLabel()->text().split(QStringLiteral(" · ")).contains(sam))
            continue;
        for (QAbstractButton *remove : row->findChildren<QAbstractButton *>())
            if (remove->accessibleName() == button)
                return {remove, row};
    }
    return {nullptr, nullptr};
}

const Place partners{
    "ShootingPartners",
    [](ProfileServices &services, const ArcherProfile &robin) -> QWidget * {
        for (const char *name : {"Sam", "Kim"}) {
            RosterFriend partner;
            partner.archerId = *robin.id;
            partner.name = QString::fromLatin1(name);
            services.archers().saveRosterFriend(partner);
        }
        return new ProfilesScreen(services.registry);
    },
    [](QWidget *page) { return samRow(page, QStringLiteral("Remove")); },
    [](ProfileServices &services, bool deleted) {
        // A copy: each write loads the repository's list anew.
        const QList<RosterFriend> roster = services.archers().roster();
        for (RosterFriend partner : roster)
            if (partner.name == QLatin1String("Sam")) {
                if (deleted) {
                    services.archers().deleteRosterFriend(*partner.id);
                } else {
                    partner.name = QStringLiteral("Sammy");
                    services.archers().saveRosterFriend(partner);
                }
            }
    },
    [](ProfileServices &services, const ArcherProfile &robin) {
        QStringList names;
        for (const RosterFriend &partner : services.archers().rosterFor(*robin.id))
            names << partner.name;
        return names;
    },
};

const Place bowGear{
    "GearOnABow",
    [](ProfileServices &services, const ArcherProfile &robin) -> QWidget * {
        services.archers().setActive(*robin.id);
        BowProfile bow;
        bow.name = QStringLiteral("Hunter");
        bow = services.profiles().saveBow(bow);
        for (const char *name : {"Sam", "Kim"}) {
            GearItem item;
            item.archerId = *robin.id;
            item.bowId = bow.id;
            item.category = QStringLiteral("Sight");
            item.brand = QString::fromLatin1(name);
            services.archers().saveGear(item);
        }
        return new BowDetailScreen(services.registry, *bow.id);
    },
    [](QWidget *page) { return samRow(page, QStringLiteral("Delete")); },
    [](ProfileServices &services, bool deleted) {
        // A copy: each write loads the repository's list anew.
        const QList<GearItem> gear = services.archers().gear();
        for (GearItem item : gear)
            if (item.brand == QLatin1String("Sam")) {
                if (deleted) {
                    services.archers().deleteGear(*item.id);
                } else {
                    item.brand = QStringLiteral("Sammy");
                    services.archers().saveGear(item);
                }
            }
    },
    [](ProfileServices &services, const ArcherProfile &robin) {
        QStringList names;
        for (const GearItem &item : services.archers().gearFor(*robin.id))
            names << item.brand;
        return names;
    },
};

// Whether the page took the sync's change to Sam's row: the row went, or (a page that
// brings its rows up to date in place) it shows Sam's new name.
bool syncShown(const QPointer<QWidget> &row)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!row)
        return true;
    for (const QLabel *label : row->findChildren<QLabel *>())
        if (label->text().contains(QStringLiteral("Sammy")))
            return true;
    return false;
}

struct RowQuestionCase
{
    const Place *place;
    bool deletedElsewhere;
};

class SoundRowQuestion : public ::testing::TestWithParam<RowQuestionCase>
{
};

QDialog *openQuestion()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top);
            dialog && dialog->objectName() == QLatin1String("question") && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST_P(SoundRowQuestion, TheAnswerReachesTheItemWhenASyncRetiredTheRow)
{
    const Place &place = *GetParam().place;
    const bool deletedElsewhere = GetParam().deletedElsewhere;
    ProfileServices services;
    const ArcherProfile robin = addArcher(services);
    std::unique_ptr<QWidget> page(place.page(services, robin));
    page->resize(520, 1400);
    page->show();
    QApplication::processEvents();
    auto [remove, row] = place.samRow(page.get());
    ASSERT_NE(remove, nullptr);
    QPointer<QWidget> askingRow(row);

    // The question is open once the click is over: the row's own handler holds no
    // event loop of its own in which a rebuild could delete the row under it.
    bool clickOver = false;
    bool askedInsideTheClick = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            if (clickOver)
                return;
            askedInsideTheClick = true;
            if (QDialog *question = openQuestion())
                question->reject();
        },
        Qt::QueuedConnection);
    remove->click();
    clickOver = true;
    ASSERT_FALSE(askedInsideTheClick) << "the question ran its own event loop inside the row's click";
    QPointer<QDialog> question = openQuestion();
    ASSERT_TRUE(question);

    // A sync changes Sam meanwhile: the page takes the change, and the row that asked
    // goes or shows the new name.
    place.syncChangesSam(services, deletedElsewhere);
    ASSERT_TRUE(waitUntil([&] { return syncShown(askingRow); }));
    ASSERT_TRUE(question);
    auto *confirm = question->findChild<QPushButton *>(QStringLiteral("confirmAction"));
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !question;
    }));

    // Sam is gone, renamed or not, and Kim stays.
    EXPECT_EQ(place.names(services, robin), QStringList{QStringLiteral("Kim")});
    QApplication::processEvents();
    EXPECT_EQ(place.samRow(page.get()).first, nullptr);
}

// Tapping the row opens its form the same way: the row's tap is over before the form
// runs, and the form stays open over the page when a sync retires the row.
TEST_P(SoundRowQuestion, TheRowsFormOpensOnceTheTapIsOver)
{
    const Place &place = *GetParam().place;
    ProfileServices services;
    const ArcherProfile robin = addArcher(services);
    std::unique_ptr<QWidget> page(place.page(services, robin));
    page->resize(520, 1400);
    page->show();
    QApplication::processEvents();
    auto *row = qobject_cast<profiles::CardRow *>(place.samRow(page.get()).second);
    ASSERT_NE(row, nullptr);
    QPointer<QWidget> tappedRow(row);

    bool tapOver = false;
    bool formInsideTheTap = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            if (tapOver)
                return;
            formInsideTheTap = true;
            if (auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                form->reject();
        },
        Qt::QueuedConnection);
    row->click();
    tapOver = true;
    ASSERT_FALSE(formInsideTheTap) << "the form ran its own event loop inside the row's tap";
    QPointer<QDialog> form;
    ASSERT_TRUE(waitUntil([&] { return (form = qobject_cast<QDialog *>(QApplication::activeModalWidget())) != nullptr; }));

    place.syncChangesSam(services, GetParam().deletedElsewhere);
    ASSERT_TRUE(waitUntil([&] { return syncShown(tappedRow); }));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    form->reject();
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !form;
    }));
    EXPECT_EQ(place.names(services, robin).size(), GetParam().deletedElsewhere ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(SoundRows, SoundRowQuestion,
                         ::testing::Values(RowQuestionCase{&partners, false}, RowQuestionCase{&partners, true},
                                           RowQuestionCase{&bowGear, false}, RowQuestionCase{&bowGear, true}),
                         [](const ::testing::TestParamInfo<RowQuestionCase> &info) {
                             return std::string(info.param.place->name)
                                    + (info.param.deletedElsewhere ? "DeletedElsewhere" : "Renamed");
                         });

} // namespace
