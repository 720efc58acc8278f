#pragma once

#include "support/form_rules.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The height a multi-line text field needs to show `lines` lines of its font
// inside its frame, the style sheet's border and padding included.
int plainTextLinesHeight(const QPlainTextEdit *edit, int lines);

struct RequiredTextFieldOptions
{
    QString label;
    bool nameMode = false;       // a person's name: text holding "@" is rejected
    int maxLines = 1;            // more than 1: a multi-line field
    std::optional<int> minLines; // multi-line fields only
};

// A text field that must not be blank. Its label shows in the secondary colour
// while the trimmed text is empty; the message ("Required", or for a name one
// rejecting an email address) shows from the first edit on.
class RequiredTextField : public QWidget
{
    Q_OBJECT
public:
    explicit RequiredTextField(const RequiredTextFieldOptions &options, QWidget *parent = nullptr);

    static std::optional<QString> check(const QString &text, bool nameMode) { return checkRequiredText(text, nameMode); }

    QString text() const;
    void setText(const QString &text);
    // Form-level validation: shows the message even before the first edit.
    bool validate();
    std::optional<QString> error() const { return _error; }
    bool isPending() const;

    QLabel *label() const { return _label; }
    // The editor: a QLineEdit, or a QPlainTextEdit for multi-line fields.
    QWidget *editor() const;

signals:
    // Every edit by the user, with the new text.
    void edited(const QString &text);

private:
    void onEdited();
    void showError(const std::optional<QString> &message);

    RequiredTextFieldOptions _options;
    QLabel *_label;
    QLineEdit *_line = nullptr;
    QPlainTextEdit *_multi = nullptr;
    QLabel *_errorLabel;
    bool _settingText = false;
    std::optional<QString> _error;
};
