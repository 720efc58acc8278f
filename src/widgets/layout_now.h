#pragma once

class QScrollArea;

// Lays a scrolled page out at once: parts a layout placed are shown, every layout is
// brought up to date from the innermost outwards, and the scroll area takes the page's
// new size. Left to the event loop, each level of nesting would wait a turn for the
// one inside it, so a change made while the user types would settle over several
// turns and the parts under it would jump for a moment. Does nothing while hidden.
void layOutPageNow(QScrollArea *scroll);
