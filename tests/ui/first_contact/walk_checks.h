#pragma once
// What the walk through the running program checks at each stop. A stop is one
// page as the user sees it (a section root, a page it opens, a page of the page
// table, a sheet), in one theme. Further checks join the list in walk_checks.cpp.

#include <QString>

#include <functional>
#include <vector>

class QWidget;

struct WalkStop
{
    QString name;            // file-name safe, e.g. "tools_sight_tape"
    QWidget *window = nullptr;
    QWidget *page = nullptr; // the page itself (the sheet, for a sheet)
    bool dark = false;
    bool isSheet = false;
};

struct WalkCheck
{
    const char *name;
    // Reports its faults with gtest's non-fatal expectations.
    std::function<void(const WalkStop &)> run;
};

// Run in order at every stop, before the walk works the page's option pickers.
const std::vector<WalkCheck> &walkChecks();

// Writes walk_<stop>_{light,dark}.png of the stop's window (its sheet for a sheet).
void writeWalkScreenshot(const WalkStop &stop);

// The checks of a sheet that comes up during a stop (a picker's choices): its texts,
// no sideways scrolling, no taller than 85 % of the stop's window.
void checkSheet(QWidget *sheet, const WalkStop &stop);
