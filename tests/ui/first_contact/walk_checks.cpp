#include "ui/first_contact/walk_checks.h"

#include "common/test_support.h"

#include <QApplication>
#include <QWidget>

void writeWalkScreenshot(const WalkStop &stop)
{
    QWidget *shown = stop.isSheet ? stop.page : stop.window;
    QApplication::processEvents();
    shown->grab().save(testArtifactDir() + QStringLiteral("/walk_%1_%2.png")
                                               .arg(stop.name, stop.dark ? QStringLiteral("dark") : QStringLiteral("light")));
}

const std::vector<WalkCheck> &walkChecks()
{
    static const std::vector<WalkCheck> checks = {
        {"screenshot", writeWalkScreenshot},
    };
    return checks;
}
