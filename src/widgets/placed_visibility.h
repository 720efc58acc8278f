#pragma once

class QWidget;

// Shows or hides a part of a page as its own rules say. A part not yet placed in a
// page (it has no parent) is never shown at once: shown, it would open as a window of
// its own. It takes the visibility it was last given when it is placed.
void setVisibleInPage(QWidget *part, bool visible);
