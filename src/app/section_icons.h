#pragma once

#include <QIcon>

// The icons of the shell's five sections (house, meditating figure, checkered
// flag, tools, person): an outline when unselected, filled when selected (the
// icon's On state, which a checked tool button shows).
QIcon sectionIcon(int index);
