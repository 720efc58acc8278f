#pragma once
// Checks a reviewer makes on any shown window or sheet, for the page walks:
// each returns what it found wrong, one line per control, empty when all is well.

#include <QStringList>

#include <string>

class QPushButton;
class QWidget;

namespace DeskChecks {

// Texts of buttons, tabs, group boxes and buddy labels that Qt would read as a
// mnemonic: a lone "&" (shown as an underscore or dropped), not a doubled "&&".
QStringList loneMnemonics(QWidget *root);

// Shown labels and buttons whose text does not fit their width or height.
QStringList clippedTexts(QWidget *root);

// Horizontal scroll bars shown inside `sheet`, and content wider than the sheet.
QStringList sheetScrollBars(QWidget *sheet);

// `sheet` taller than 85 % of `window`.
QStringList sheetTooTall(QWidget *sheet, QWidget *window);

// Moves the focus by Tab through `window` (at most `maxStops` stops, once round)
// and reports every control whose focused look does not differ from its
// unfocused look by a ring of 3:1 contrast or better.
QStringList focusRingsMissing(QWidget *window, int maxStops = 80);

// The text and sheet checks at once on what `window` shows now, and on the modal
// sheet or dialog open over it, if any (the focus check moves the focus, so it
// runs on its own).
QStringList pageProblems(QWidget *window);

// The name of `widget` in a problem line: class, object name and text.
QString describe(const QWidget *widget);

// The name of the control that has the keys, or "nothing".
std::string keysName();

// The visible push button in `root` that reads `text`, if any.
QPushButton *buttonLabelled(QWidget *root, const QString &text);

} // namespace DeskChecks
