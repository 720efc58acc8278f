#pragma once

class QWidget;

// A control that deletes, discards or ends something (a Delete, a Discard, a Sign
// out): the keys never start on it, nor land on it when a page shows or a form
// goes; only the user moves them there.
namespace DestructiveControls {

// Marks `control` as one (or, with `ends` false, as one no more), whatever it looks
// like. Every control that deletes, removes, discards or signs out is marked where it
// is made: what it says is never read.
void mark(QWidget *control, bool ends = true);
// A control marked so, or a button in a destructive style or a question's
// destructive role.
bool isDestructive(const QWidget *widget);
// The first control of `root` in Tab order that the keys can land on now and that
// is not destructive, outside `except` (a part about to go); none when there is none.
QWidget *firstSafeControl(QWidget *root, const QWidget *except = nullptr);

} // namespace DestructiveControls
