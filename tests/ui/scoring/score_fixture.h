#pragma once
// A Score section over a fresh database: the stores, a fake clock, dialog answers
// and screenshots.

#include "common/test_support.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/course_repository.h"
#include "data/shoot_repository.h"
#include "support/service_registry.h"
#include "support/sync_trigger.h"
#include "ui/ui_test_support.h"
#include "widgets/page_builders.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <functional>
#include <memory>

// Runs `act` on the next modal dialog once it is open.
inline void whenDialogOpens(const std::function<void(QWidget *)> &act)
{
    QTimer::singleShot(0, [act] {
        waitUntil([] { return QApplication::activeModalWidget() != nullptr; });
        act(QApplication::activeModalWidget());
    });
}

// A button of `root` whose text or object name is `text`.
inline QAbstractButton *buttonNamed(QWidget *root, const QString &text)
{
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if ((b->text() == text || b->objectName() == text || b->toolTip() == text) && b->isVisibleTo(root))
            return b;
    return nullptr;
}

// Clicks `text` in the next dialog; records the dialog's label texts.
inline void answerNextDialog(const QString &text, QStringList *seen = nullptr)
{
    whenDialogOpens([text, seen](QWidget *dialog) {
        if (!dialog)
            return;
        if (seen)
            for (QLabel *l : dialog->findChildren<QLabel *>())
                if (l->isVisibleTo(dialog))
                    *seen << l->text();
        if (QAbstractButton *b = buttonNamed(dialog, text))
            b->click();
        else if (auto *d = qobject_cast<QDialog *>(dialog))
            d->reject();
    });
}

// Dialogs open without blocking: lets the answer set up with answerNextDialog or
// whenDialogOpens reach the dialog the last action opened, and the dialog close.
inline void settleDialogs()
{
    QApplication::processEvents();
    EXPECT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }))
        << "a dialog stays open: " << QApplication::activeModalWidget()->windowTitle().toStdString();
    QApplication::processEvents();
}

// Opens the choice list of an option picker field with a click and clicks the row
// whose label starts with `label`; false when there is no such row.
inline bool chooseOption(QWidget *field, const QString &label)
{
    QWidget *before = QApplication::activeModalWidget();
    const QPointF centre = QRectF(field->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, field->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, field->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(field, &release);
    if (!waitUntil([before] {
            QWidget *modal = QApplication::activeModalWidget();
            return modal && modal != before;
        }))
        return false;
    for (QAbstractButton *row : QApplication::activeModalWidget()->findChildren<QAbstractButton *>(
             QStringLiteral("optionRow")))
        if (row->accessibleName().startsWith(label)) {
            row->click();
            waitUntil([before] { return QApplication::activeModalWidget() == before; });
            return true;
        }
    return false;
}

// Writes `widget` at `size` as <name>_{light,dark}.png.
inline void writeScreenshots(QWidget *widget, const QString &name, QSize size = QSize(1280, 800))
{
    for (const bool dark : {false, true}) {
        QApplication::setPalette(themePalette(dark));
        widget->resize(size);
        widget->show();
        QApplication::processEvents();
        widget->grab().save(testArtifactDir() + QStringLiteral("/") + name +
                            (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
    }
    QApplication::setPalette(themePalette(false));
}

class ScoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = AppDatabase::openFile(QStringLiteral(":memory:"));
        registry.addExternal<Clock>(clock);
        archers = &registry.add(std::make_unique<ArcherRepository>(*db, clock));
        rounds = &registry.add(std::make_unique<ShootRepository>(*db, clock));
        courses = &registry.add(std::make_unique<CourseRepository>(*db, clock));
        pages = &registry.add(std::make_unique<PageBuilders>());
        registry.addExternal<SyncTrigger>(sync);
        archers->load();
        rounds->load();
        courses->load();
    }

    qint64 addArcher(const QString &name)
    {
        ArcherProfile profile;
        profile.name = name;
        return *archers->save(profile).id;
    }

    ShootRound makeRound(const QString &format, QStringList names, int targets = 0, const QString &system = "asa")
    {
        NewRound round;
        for (const QString &n : names)
            round.shooters << NewShooter{n};
        round.format = format;
        round.name = QStringLiteral("Test round");
        round.scoringSystem = system;
        round.targetCount = targets;
        round.options = QJsonObject{{QStringLiteral("bonus"), true}};
        return rounds->createRound(round);
    }

    ShootRound fresh(qint64 id) const { return *rounds->byId(id); }

    FakeClock clock;
    std::unique_ptr<AppDatabase> db;
    ServiceRegistry registry;
    ArcherRepository *archers = nullptr;
    ShootRepository *rounds = nullptr;
    CourseRepository *courses = nullptr;
    PageBuilders *pages = nullptr;
    CountingSync sync;
};
