// "Use" on a reading by keys, with the store changing while "Set arrow speed on" is open:
// the page is built anew under the question, and the answer still sets the speed of the
// bow picked, with the keys back on the reading's "Use".
#include "ui/chrono/chrono_test_support.h"

#include "features/chrono/ui/chrono_cards.h"
#include "ui/ui_test_support.h"
#include "widgets/keyboard/desktop_keys.h"

#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QPushButton *useButtonOf(QWidget *screen)
{
    QWidget *result = screen->findChild<QWidget *>(QStringLiteral("resultBlock"));
    if (!result)
        return nullptr;
    for (QPushButton *button : result->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Use") && button->isVisible())
            return button;
    return nullptr;
}

QDialog *openDialog(QWidget *window)
{
    for (QDialog *dialog : window->findChildren<QDialog *>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST(FirmChronoUse, TheQuestionOutlivesThePageBuiltAnewUnderIt)
{
    ChronoRig rig;
    DesktopKeys keys;
    rig.shot();
    const qint64 hunter = rig.addBow(QStringLiteral("Hunter"));
    const qint64 picked = rig.addBow(QStringLiteral("Target"));
    // The program's own question, not the rig's answer.
    rig.neighbours.chooseBow = nullptr;
    rig.open();
    QApplication::setActiveWindow(rig.screen.get());
    rig.record(5.0);
    ASSERT_TRUE(rig.state().reading());
    const ChronoReading reading = *rig.state().reading();
    const double speed = std::round(reading.launchSpeedFps.value_or(reading.averageFps) * 10.0) / 10.0;
    QStringList shown;
    QObject::connect(&rig.state(), &ChronoScreenState::message, &rig.state(), [&](const QString &t) { shown << t; });

    QPointer<QPushButton> use = useButtonOf(rig.screen.get());
    ASSERT_TRUE(use);
    use->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();

    // What happens while the question is open, whether or not Enter waits for it: a
    // store change builds the page anew, then the bow is picked by keys.
    bool rebuiltUnderIt = false;
    bool answered = false;
    QTimer::singleShot(0, rig.screen.get(), [&] {
        QDialog *question = nullptr;
        if (!waitFor([&] { return (question = openDialog(rig.screen.get())); }))
            return;
        QPointer<QDialog> open = question;
        BowProfile other = *rig.services.profiles().bowById(hunter);
        other.name = QStringLiteral("Hunter 2");
        rig.services.profiles().saveBow(other);
        rebuiltUnderIt = waitFor([&] { return !use && useButtonOf(rig.screen.get()); }) && open && open->isVisible();
        if (!open)
            return;
        auto *list = open->findChild<QListWidget *>();
        for (int row = 0; list && row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toLongLong() == picked)
                list->setCurrentRow(row);
        if (list)
            pressKey(list, Qt::Key_Return);
        answered = true;
    });
    pressKey(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return answered; }));
    EXPECT_TRUE(rebuiltUnderIt) << "the page was not built anew with the question open";
    ASSERT_TRUE(waitFor([&] { return !openDialog(rig.screen.get()); }));

    // The speed went to the bow picked, once, and the keys are on the new "Use".
    EXPECT_DOUBLE_EQ(rig.services.profiles().bowById(picked)->arrowSpeedFps, speed);
    EXPECT_EQ(shown, QStringList{QString::number(speed, 'f', 1) + QStringLiteral(" fps saved to the bow profile.")});
    EXPECT_TRUE(waitFor([&] {
        QWidget *focus = QApplication::focusWidget();
        return focus && focus == useButtonOf(rig.screen.get());
    })) << "the keys are not on the reading's Use";
    rig.close();
}

} // namespace
