#pragma once

#include "widgets/question_dialog.h"

#include <functional>

class QDialog;
class QWidget;

// What drops unsaved input when the user lets it: the program quitting, or a sheet
// closing (Escape).
enum class Leaving { quit, closeSheet };

// The one question asked before unsaved input is dropped, over `over`: "Stay",
// "Save and quit" (or "Save and close"; the default) and "Discard and quit" (or
// "Discard and close"); where nothing can save it, only "Stay" and the discard.
// `onAnswer` gets `action` for the save, `alternative` for the discard and `cancel`
// for Stay or a dismissal. Opens without blocking.
QDialog *askAboutUnsavedInput(QWidget *over, Leaving leaving, bool canSave,
                              std::function<void(QuestionAnswer answer)> onAnswer);
