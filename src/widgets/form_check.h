#pragma once

class QWidget;

// What a form does when its Save finds a problem: the user is shown it, wherever
// the form was scrolled to. The shared fields (text, number, location, option
// picker) and the form's problem line mark themselves while they show a message;
// a form marks a part it checks itself (a group of controls and its message line).
// The button row of every form reveals the first marked part after a Save that
// left the form open.
namespace FormCheck {

// Marks `part` as showing a message about what it holds, or clears the mark;
// `message` is the line showing it, when it lies outside `part`.
void markInvalid(QWidget *part, bool invalid, QWidget *message = nullptr);
bool isMarkedInvalid(const QWidget *part);

// The part of `form` to show after a Save that found problems: the first marked
// part holding a control (a field), in the order of the screen; else the first
// marked part (a message line). Parts in a folded section count, hidden ones
// do not. None when nothing is marked.
QWidget *firstInvalid(QWidget *form);

// Shows `part` to the user, wherever it is: brings its page to the front (the
// window's section holding it, a view of its page), unfolds a folded section
// holding it, scrolls every scroll area around it until the part with its message
// is in view, and puts the keys in its first control (a field to type into first),
// if it has one.
void reveal(QWidget *part);

// Reveals the first invalid part of `form`; false when there is none.
bool revealFirstInvalid(QWidget *form);

} // namespace FormCheck
