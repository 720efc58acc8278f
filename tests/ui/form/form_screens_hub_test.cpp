// The coaching hub that opens the form screens fits its column: at the window sizes a
// desktop gives it, no part of the list asks for more width than the list has.

#include "features/coaching/ui/coaching_screen.h"
#include "ui/coaching/mentor_test_support.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class FormScreensHub : public MentorFixture
{
protected:
    // The three widest parts of a list's content at their smallest, to name the culprit.
    static QString widest(const QWidget *content)
    {
        QList<const QWidget *> parts;
        for (const QWidget *w : content->findChildren<QWidget *>())
            if (w->isVisibleTo(content))
                parts << w;
        std::sort(parts.begin(), parts.end(), [](const QWidget *a, const QWidget *b) {
            return a->minimumSizeHint().width() > b->minimumSizeHint().width();
        });
        QStringList names;
        for (const QWidget *w : parts.mid(0, 3))
            names << QStringLiteral("%1 '%2' %3")
                         .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                         .arg(w->minimumSizeHint().width());
        return names.join(QStringLiteral("; "));
    }
};

TEST_F(FormScreensHub, NoSidewaysScrollingAtDesktopSizes)
{
    // The first case has no archer; each later one adds and picks its own.
    const struct
    {
        const char *experience;
        QSize window;
    } cases[] = {
        {nullptr, {1280, 800}},       {"beginner", {1280, 800}}, {"youth", {1280, 800}},
        {"intermediate", {1280, 800}}, {"beginner", {1000, 700}}, {"intermediate", {1920, 1080}},
        {"beginner", {800, 600}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at %2x%3")
                         .arg(QString::fromLatin1(c.experience ? c.experience : "no archer"))
                         .arg(c.window.width())
                         .arg(c.window.height())
                         .toStdString());
        if (c.experience)
            addArcher(QString::fromLatin1(c.experience));
        // The program's own style: its padding and fonts set the widths.
        const ScopedAppTheme theme(false);
        CoachingScreen screen(registry);
        screen.resize(c.window);
        screen.show();
        QApplication::processEvents();
        // Both note buttons show whole, whichever way they stand.
        QWidget *pair = screen.list()->findChild<QWidget *>(QStringLiteral("noteButtons"));
        ASSERT_TRUE(pair);
        for (const char *name : {"getNote", "askQuestion"}) {
            const QWidget *button = pair->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_TRUE(button);
            EXPECT_TRUE(button->isVisibleTo(&screen)) << name;
            EXPECT_GE(button->height(), button->minimumSizeHint().height()) << name;
            EXPECT_GE(button->width(), button->minimumSizeHint().width()) << name;
            EXPECT_TRUE(pair->rect().contains(button->geometry())) << name;
        }
        for (const QAbstractScrollArea *area : screen.list()->findChildren<QAbstractScrollArea *>()) {
            if (!area->isVisibleTo(&screen))
                continue;
            EXPECT_FALSE(area->horizontalScrollBar()->isVisibleTo(&screen))
                << area->viewport()->width() << " wide, holding " << widest(area->viewport()).toStdString();
        }
    }
}

} // namespace
