#pragma once

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QString>

#include <functional>
#include <optional>

class QDialog;

// Plain building blocks of forms and lists.

// A list section's title, upper-cased in small muted letters, with an optional
// view at its right end. AdaptiveSections splits lists at these headers.
class SectionHeader : public QWidget
{
    Q_OBJECT
public:
    explicit SectionHeader(const QString &title, QWidget *trailing = nullptr, QWidget *parent = nullptr);
    QString title() const { return _title; }

private:
    QString _title;
};

// `text` laid out in lines of `width` in `font`: unchanged when it takes at most
// `maxLines` lines, else the first lines whole and the rest elided on the last
// line (lines joined with newlines).
QString elideToLines(const QString &text, const QFont &font, int width, int maxLines,
                     Qt::TextElideMode mode = Qt::ElideRight);

// A wrapping label limited to `maxLines` lines: beyond them the last line is
// elided, so no line is ever cut in half. Helper lines of fields use it.
class CappedText : public QLabel
{
    Q_OBJECT
public:
    explicit CappedText(const QString &text, QWidget *parent = nullptr);
    void setMaxLines(std::optional<int> maxLines, Qt::TextElideMode overflow = Qt::ElideRight);
    void setText(const QString &text);
    QString fullText() const { return _fullText; }
    // With a line limit, the text never asks for more width than a few letters: it
    // wraps or elides to the width it gets, so that one long word (a name typed
    // without spaces) cannot widen its page.
    QSize minimumSizeHint() const override;
    // With a line limit, the sizes follow from the whole text and the width asked
    // about alone, never from the lines shown at the width the label has now: a
    // layout that tries a width and goes back gets the same answers again.
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    // How much of the label's width the text does not get (margins, indent).
    int besideText() const;
    // The whole text on one line.
    QString flatText() const;
    // What the label shows in a label `width` wide.
    QString shownAt(int width) const;
    // The size of a label `width` wide that shows `shown`.
    QSize sizeShowing(const QString &shown, int width) const;

    QString _fullText;
    std::optional<int> _maxLines;
    Qt::TextElideMode _overflow = Qt::ElideRight;
};

// The value line inside picker fields, in the large body style; optionally in
// a given colour, limited to `maxLines` lines and elided at the end beyond them.
class FieldValueText : public CappedText
{
    Q_OBJECT
public:
    explicit FieldValueText(const QString &text, QWidget *parent = nullptr);
    void setColor(const std::optional<QColor> &color);
};

// What a list shows while it has nothing: centred, an icon (56 px, muted) or a
// given view, the title, the message (muted) and an optional action under them.
struct EmptyStateOptions
{
    QIcon icon;
    QWidget *iconWidget = nullptr; // used instead of the icon
    QString title;
    QString message;
    QWidget *action = nullptr;
};

class EmptyState : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyState(const EmptyStateOptions &options, QWidget *parent = nullptr);
};

// A hint or an empty-list note in a full-width card.
class SectionNote : public QFrame
{
    Q_OBJECT
public:
    explicit SectionNote(const QString &text, QWidget *parent = nullptr);
};

// What blocks saving, in an error-coloured box; nothing while there is no message.
class FormProblem : public QFrame
{
    Q_OBJECT
public:
    explicit FormProblem(QWidget *parent = nullptr);
    void setMessage(const std::optional<QString> &message);
    std::optional<QString> message() const { return _message; }

private:
    std::optional<QString> _message;
    QLabel *_text;
};

// Asks before a deletion: "Cancel" (a text button in the error colour) and the
// action text (filled in the error colours). Opens without blocking and calls
// `onAnswer` with true only for the action; Cancel and dismissing give false.
// Nothing is called once `context` is gone (the dialog then closes).
QDialog *confirmDelete(QWidget *context, const QString &title, const QString &message,
                       std::function<void(bool confirmed)> onAnswer, const QString &action = QStringLiteral("Delete"));
// Asks before unsaved changes are dropped: "Keep editing" (a text button; false)
// and "Discard" (filled in the error colours; true). Dismissing it gives false.
QDialog *confirmDiscard(QWidget *context, const QString &title, const QString &message,
                        std::function<void(bool discard)> onAnswer);

// The error-container colours of the current palette (background, text).
QColor errorContainerColor(const QPalette &palette);
QColor onErrorContainerColor(const QPalette &palette);
QColor errorColor(const QPalette &palette);
// Draws `label` in the secondary colour while `pending`, else in its usual colour.
void highlightPending(QLabel *label, bool pending);
// The line under a field that shows its validation message (hidden while none).
QLabel *makeFieldErrorLabel(QWidget *parent);
// Shows `message` under `input` (or hides the line) and marks the input in error.
void showFieldError(QWidget *input, QLabel *errorLabel, const std::optional<QString> &message);
// The user's text scaling of `widget`'s text (1 at the application's own size).
double textScale(const QWidget *widget);
// Fills `widget` with the error-container colour and draws its text in the matching colour.
void useErrorContainer(QWidget *widget);
