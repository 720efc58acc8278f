#pragma once

#include <QKeySequence>
#include <QObject>

class QAbstractButton;
class QDialog;
class QKeyEvent;
class QWidget;

// The keys of a good desktop program that Qt leaves to each window, for the whole
// application while it lives:
//  - no push button makes itself the default (autoDefault off): Enter in a field
//    of a dialog presses only the button the dialog chose as its default;
//  - Enter (Return or the keypad's) on a focused push or tool button presses it,
//    as Space does, link-style buttons included; on a section's expand tile it
//    opens or closes the section;
//  - Enter in a one-line field that let the key go saves the form the field
//    belongs to (the Save of its form's button row), else does nothing; a
//    widget with the property "ownsEnter" answers Enter in its fields itself;
//  - a dialog with text fields opens with the focus in its first field; one
//    without opens on its default button, else its first control, and never on
//    a button that ends something (the declining button takes the keys instead);
//    nor is such a button ever a dialog's default: the declining one is;
//  - an arrow on a plain push or tool button, which Qt takes as Tab, stays on
//    the page the button is on: at the page's first or last control it does
//    nothing, rather than take the keys off to the section rail;
//  - an "&" in the text of a button or tab shows as itself: the program uses no
//    mnemonics, so a lone "&" ("Bow & equipment") is escaped when it is shown.
//    The standard buttons of a button box ("&Save" of the file dialog) and every
//    button of Qt's own dialogs ("P&roperties" of the print dialog) keep the
//    text and mnemonic Qt gave them.
class DesktopKeys : public QObject
{
    Q_OBJECT
public:
    explicit DesktopKeys(QObject *parent = nullptr);
    ~DesktopKeys() override;

    // Presses the save button of the form around `field`, when there is one that
    // can be pressed; returns whether it did.
    static bool submitFormOf(QWidget *field);
    // The keys that quit the program, on every platform: Ctrl+Q.
    static QKeySequence quitKeys();
    // `text` with every lone "&" doubled, so that Qt shows it instead of reading
    // a mnemonic.
    static QString literalText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool isEnter(const QKeyEvent &key);
    // Whether `key` is an arrow that would take the keys from the plain button
    // `focus` off its page.
    static bool keepsArrowInPage(QWidget *focus, const QKeyEvent &key);
    static void showAmpersands(QWidget *widget);
    static bool hasQtsOwnText(const QAbstractButton *button);
    static void focusFirstField(QDialog *dialog);
};
