// The archer form at a narrow width: the Goals field shows its placeholder's
// lines whole and every preset avatar, badge and all, sits inside its row.

#include "features/profiles/ui/forms/archer_form.h"
#include "ui/profiles/profiles_test_support.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollArea>

namespace {

TEST(PolishArcherForm, GoalsAndPresetAvatarsShowWholeInANarrowForm)
{
    ProfileServices services;
    for (const bool dark : {false, true}) {
        ScopedAppTheme theme(dark);
        ArcherForm form(services.registry, ArcherFormOptions());
        form.resize(380, 1400);
        form.show();
        QApplication::processEvents();

        auto *goals = form.findChild<QPlainTextEdit *>();
        ASSERT_NE(goals, nullptr);
        // Room for three lines of text inside the field's padding.
        EXPECT_GE(goals->viewport()->height(),
                  3 * goals->fontMetrics().lineSpacing() + int(goals->document()->documentMargin() * 2))
            << goals->height();

        int shown = 0;
        for (QWidget *ring : form.findChildren<QWidget *>()) {
            // Each preset's ring lies inside the row holding it.
            if (!ring->toolTip().startsWith(QStringLiteral("Preset ")) || !ring->isVisible())
                continue;
            ++shown;
            EXPECT_TRUE(ring->parentWidget()->rect().contains(ring->geometry())) << ring->toolTip().toStdString();
        }
        EXPECT_EQ(shown, 10);
        form.grab().save(testArtifactDir() + QLatin1Char('/')
                         + screenshotName(dark ? QStringLiteral("polish_archer_form_narrow_dark")
                                               : QStringLiteral("polish_archer_form_narrow_light"),
                                          &form));
    }
}

} // namespace
