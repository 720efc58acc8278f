#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class QWidget;

// What the user enters in the fields of a page or a sheet, and whether a quit would
// drop some of it.

// The value `widget` holds as a field the user fills in (a line, a text box, a number,
// a list, a check box, a slider), or nothing when it is none: a label, a read-only
// line, a scroll bar, the line inside a spin box or a list (read through its owner),
// or a field marked with markInputKept.
std::optional<QString> fieldValue(const QWidget *widget);

// The values of the fields under `root`, in the fields' order. Here and below, the
// fields of a dialog opened over `root` with a parent inside it are the dialog's own.
QStringList enteredValues(const QWidget *root);

// Marks a field, or a part of a page with every field in it, as one whose changes a
// quit does not drop: what is typed there is kept as it is typed (a remembered input,
// notes written once typing pauses and at the latest when the program quits), or it
// is nothing the user would miss (the search of a list).
void markInputKept(QWidget *part);

// Whether `field` takes typed text and the user changed it since it first took the keys.
bool changedTypedText(const QWidget *field);

// Whether the user changed a field under `root` that takes typed text (a line, a text
// box, a number, an editable list) since it first took the keys. Fields the program
// fills in without the user (a looked-up place, a loaded row) count only once the
// user has been in them.
bool holdsTypedInput(const QWidget *root);

// Forgets what the fields under `root` held before the user typed: what they hold now
// was used (saved, sent, signed in with, a match started with) and is no longer
// unsaved input. They hold typed input again once changed after their next visit.
// Whatever takes in typed text calls it once that succeeded.
void forgetTypedInput(QWidget *root);

// Remembers, for every field that takes typed text, what it held when it first took
// the keys or a key: the value holdsTypedInput compares with. One for the program.
class TypedInputWatch : public QObject
{
    Q_OBJECT
public:
    explicit TypedInputWatch(QObject *parent = nullptr);
    ~TypedInputWatch() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void remember(QWidget *widget);
};
