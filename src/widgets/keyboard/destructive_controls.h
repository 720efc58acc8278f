#pragma once

class QWidget;

// A control that deletes, discards or ends something (a Delete, a Discard, a Sign
// out): the keys never start on it, nor land on it when a page shows or a form
// goes; only the user moves them there.
namespace DestructiveControls {

// Marks `control` as one, whatever it looks like.
void mark(QWidget *control);
// A button in a destructive style or role, one whose text, name or tip begins with
// "Delete", "Remove" or "Discard", or one marked so.
bool isDestructive(const QWidget *widget);
// The first control of `root` in Tab order that the keys can land on now and that
// is not destructive, outside `except` (a part about to go); none when there is none.
QWidget *firstSafeControl(QWidget *root, const QWidget *except = nullptr);

} // namespace DestructiveControls
