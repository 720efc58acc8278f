#pragma once

class QWidget;

// Shows or hides a part of a page as its own rules say. A part not yet placed in a
// page (it has no parent) is only ever hidden, never shown: shown, it would open as
// a window of its own, and a part left unhidden shows with the page it is put in.
void setVisibleInPage(QWidget *part, bool visible);
