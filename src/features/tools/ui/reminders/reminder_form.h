#pragma once

#include "features/tools/reminders/reminder_form_options.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class AdaptiveSheet;
class FormActions;
class FormProblem;
class NumberField;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class RequiredTextField;
class ServiceRegistry;
template<class T>
class OptionPickerField;

// The reminder sheet's content: idea chips, what, how often and when next, the bow
// and notes, with an optional AI suggestion of what to practise next.
class ReminderForm : public QWidget
{
    Q_OBJECT
public:
    ReminderForm(AdaptiveSheet &sheet, ServiceRegistry &services, ReminderFormOptions options,
                 QWidget *parent = nullptr);

    QString titleText() const;
    QString intervalText() const;
    QDateTime next() const { return _next; }
    std::optional<qint64> bowId() const { return _bowId; }
    QString notesText() const;
    std::optional<QString> problem() const;
    std::optional<QString> suggestError() const { return _suggestError; }
    bool suggesting() const { return _suggesting; }
    QPushButton *suggestButton() const { return _suggest; }
    FormActions *actions() const { return _actions; }
    RequiredTextField *titleField() const { return _title; }
    NumberField *intervalField() const { return _interval; }
    QPlainTextEdit *notesField() const { return _notes; }

    // An idea chip: its title and interval, and the next date that interval gives unless
    // the user has picked a date here.
    void chooseIdea(const QString &label, int days);
    // A date the user picked: kept from then on, whatever idea or suggestion follows.
    void setNext(const QDateTime &next);
    void chooseBow(std::optional<qint64> bowId);
    void suggest();
    // Stores the reminder and closes the sheet, or shows what blocks it.
    bool save();
    void deleteReminder();

private:
    void clearProblem();
    void refreshNext();
    // The next date an idea or suggestion of `days` gives: now plus that many days,
    // unless the user has picked a date.
    void proposeNext(int days);
    void showSuggesting();
    // The reminder this form would store now.
    MaintenanceReminder formReminder() const;

    AdaptiveSheet &_sheet;
    ServiceRegistry &_services;
    ReminderFormOptions _options;
    // The reminder as this form would have stored it when it opened: what differs from
    // it at Save is the user's change.
    std::optional<MaintenanceReminder> _opened;
    QDateTime _next;
    // The user picked `_next` in the date picker.
    bool _nextPicked = false;
    std::optional<qint64> _bowId;
    bool _suggesting = false;
    std::optional<QString> _suggestError;
    FormProblem *_problem;
    QPushButton *_suggest = nullptr;
    QLabel *_suggestErrorLabel = nullptr;
    RequiredTextField *_title;
    NumberField *_interval;
    QPushButton *_nextButton;
    QPlainTextEdit *_notes;
    FormActions *_actions;
};

// Opens the reminder form over `context`; the reminder store tells callers of a change.
AdaptiveSheet *showReminderForm(QWidget *context, ServiceRegistry &services, const ReminderFormOptions &options);
