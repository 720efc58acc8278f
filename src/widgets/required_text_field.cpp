/*
 * Keeps a label's colour, an error message and a form-wide invalid mark in step with one text
 * editor. The constructor builds either a multi-line or a single-line editor and leaves the other
 * pointer null, which editor() and text() use to tell them apart. User edits go through
 * onEdited(), which checks the text, recolours the label and then emits edited(); setText() emits
 * nothing and only refreshes a message already showing.
 */
#include "widgets/required_text_field.h"

#include "widgets/form_check.h"
#include "widgets/text_case.h"

#include "widgets/form_controls.h"
#include "widgets/multi_line_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

int plainTextLinesHeight(const QPlainTextEdit *edit, int lines)
{
    // The style sheet's border and padding count only once the field is polished.
    edit->ensurePolished();
    const QMargins m = edit->contentsMargins();
    return edit->fontMetrics().lineSpacing() * lines + int(edit->document()->documentMargin() * 2) + m.top()
           + m.bottom() + 2 * edit->frameWidth();
}

RequiredTextField::RequiredTextField(const RequiredTextFieldOptions &options, QWidget *parent)
    : QWidget(parent), _options(options), _label(new QLabel(options.label, this)), _errorLabel(makeFieldErrorLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(_label);
    if (options.maxLines > 1) {
        _multi = new MultiLineField(this);
        _multi->setTabChangesFocus(true);
        // The minimum stays between 1 and maxLines: with maxLines 4, an unset or zero minLines
        // gives 1 and a minLines of 6 gives 4.
        const int minLines = std::clamp(options.minLines.value_or(1), 1, options.maxLines);
        _multi->setMinimumHeight(plainTextLinesHeight(_multi, minLines));
        _multi->setMaximumHeight(plainTextLinesHeight(_multi, options.maxLines));
        // QPlainTextEdit has no signal for user edits alone, so _settingText filters out the
        // changes setText() makes.
        connect(_multi, &QPlainTextEdit::textChanged, this, [this] {
            if (!_settingText)
                onEdited();
        });
        column->addWidget(_multi);
    } else {
        _line = new QLineEdit(this);
        // People's names: each word capitalised as it is typed.
        if (_options.nameMode)
            capitalizeWordsAsTyped(_line);
        // textEdited stays silent on QLineEdit::setText(), so this branch needs no flag. Connected
        // after the capitaliser, whose slot therefore runs first.
        connect(_line, &QLineEdit::textEdited, this, &RequiredTextField::onEdited);
        column->addWidget(_line);
    }
    editor()->setAccessibleName(options.label);
    editor()->setAccessibleDescription(QStringLiteral("Required"));
    _label->setBuddy(editor());
    column->addWidget(_errorLabel);
    highlightPending(_label, true);
}

QWidget *RequiredTextField::editor() const
{
    return _multi ? static_cast<QWidget *>(_multi) : static_cast<QWidget *>(_line);
}

QString RequiredTextField::text() const
{
    return _multi ? _multi->toPlainText() : _line->text();
}

void RequiredTextField::setText(const QString &text)
{
    _settingText = true;
    if (_multi)
        _multi->setPlainText(text);
    else
        _line->setText(text);
    _settingText = false;
    highlightPending(_label, isPending());
    // A shown message follows the new text; an untouched field stays quiet.
    if (_error)
        showError(check(text, _options.nameMode));
}

bool RequiredTextField::isPending() const
{
    return text().trimmed().isEmpty();
}

bool RequiredTextField::validate()
{
    showError(check(text(), _options.nameMode));
    return !_error;
}

void RequiredTextField::onEdited()
{
    // Read from the editor, not from the signal's argument, which still holds the text as typed
    // before capitalising.
    const QString current = text();
    showError(check(current, _options.nameMode));
    highlightPending(_label, isPending());
    emit edited(current);
}

void RequiredTextField::showError(const std::optional<QString> &message)
{
    _error = message;
    showFieldError(editor(), _errorLabel, message);
    FormCheck::markInvalid(this, message.has_value());
}
