#pragma once

// What a test's stand-in for a system dialog (a file picker, a save or print dialog) does
// before it answers: it runs an event loop of its own, as the modal dialog would. The loop
// delivers what is queued (a rebuild the caller asked for); after it, what waits to be
// deleted is deleted. A caller whose handler is still on the stack below the dialog thus
// meets the lifetimes it would meet under the real one.
void runModalStandInLoop();
