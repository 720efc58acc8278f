#pragma once
// The layout check of the window size tables, shared by their suites.

#include <QStringList>

class QWidget;

namespace polish_layout {

// What is wrong with the layout under `root`, one line per fault: a widget outside
// its parent, a horizontal scroll bar, a text cut (or elided where `elidingAllowed`
// is false).
QStringList layoutFaults(QWidget *root, bool elidingAllowed);

} // namespace polish_layout
