#pragma once

#include "support/number_rules.h"

#include <QWidget>

#include <optional>

class CappedText;
class QLabel;
class QLineEdit;

struct NumberFieldOptions
{
    QString label;
    QString unit;     // "yd", "lbs", "fps" ...; optional
    QString hint;     // shown while empty
    QString helper;   // line under the field, at most 3 lines
    bool required = false;
    std::optional<double> min;
    std::optional<double> max;
    QString helpTerm; // glossary term key: a "?" for the term beside the field
};

// The one numeric input of every form: decimal keyboard and input filter, the
// shared rule set with its messages, validation after the first edit.
class NumberField : public QWidget
{
    Q_OBJECT
public:
    explicit NumberField(const NumberFieldOptions &options, QWidget *parent = nullptr);

    // The single rule set: nothing when acceptable, else the message to show.
    static std::optional<QString> check(const QString &text, const NumberRules &rules) { return checkNumber(text, rules); }

    QString text() const;
    void setText(const QString &text);
    // The text shown greyed while the field is empty.
    QString hint() const;
    void setHint(const QString &hint);
    // The typed value, or `fallback` when the text is no number.
    double value(double fallback = 0) const;
    std::optional<double> valueOrNone() const;

    // A new upper bound (none: no bound). A field already edited shows its message
    // under the new bound at once.
    void setMax(std::optional<double> max);

    // Keeps the room of a one-line message under the field while none shows, so that
    // what lies under the field stays put as its message comes and goes.
    void keepMessageRoom();

    // Form-level validation: shows the message even before the first edit.
    bool validate();
    // Whether the text passes the field's rules now, whether or not its message shows.
    bool acceptable() const { return !check(text(), rules()); }
    // What the field would say of `text` under its rules; nothing when acceptable.
    std::optional<QString> problemWith(const QString &text) const { return check(text, rules()); }
    std::optional<QString> error() const { return _error; }
    bool unitInLabel() const { return _unitInLabel; }
    QLineEdit *lineEdit() const { return _edit; }
    // The term's "?" button (none without a help term); hidden while the rules leave it out.
    QWidget *helpTip() const { return _helpTip; }

signals:
    void edited(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    NumberRules rules() const;
    void onEdited(const QString &text);
    void showError(const std::optional<QString> &message);
    void placeUnit();
    void refreshLabel();

    NumberFieldOptions _options;
    QLabel *_label;
    QLineEdit *_edit;
    QLabel *_suffix;
    CappedText *_helper;
    QLabel *_errorLabel;
    QWidget *_helpTip = nullptr;
    bool _touched = false;
    bool _unitInLabel = false;
    std::optional<QString> _error;
};

// The optional shooting distance of the group screens: yards, 1 to 200, with a
// note that 20 yd is assumed when left blank. Read it with distanceYdFrom.
class OptionalDistanceField : public NumberField
{
    Q_OBJECT
public:
    explicit OptionalDistanceField(QWidget *parent = nullptr);
};
