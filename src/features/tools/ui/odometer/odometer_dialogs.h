#pragma once

#include "data/odometer/bow_odometer_repository.h"

#include <QDialog>

#include <functional>
#include <optional>

class FormProblem;
class QLineEdit;

// A whole number typed as text: trimmed, an optional sign, digits, within 32 bits.
std::optional<int> readWholeNumber(const QString &text);

// Asks for one whole number: Cancel or dismissing gives nothing, Save the number or
// nothing when the text is not one.
class NumberDialog : public QDialog
{
    Q_OBJECT
public:
    NumberDialog(const QString &title, const QString &label, const QString &helpTerm, std::optional<int> initial,
                 QWidget *parent = nullptr);
    QLineEdit *field() const { return _field; }
    std::optional<int> value() const;

private:
    QLineEdit *_field;
};

// Opens the number dialog over `context` without blocking; `done` gets the answer.
NumberDialog *askNumber(QWidget *context, const QString &title, const QString &label, const QString &helpTerm,
                        std::optional<int> initial, std::function<void(std::optional<int>)> done);

// Adds or edits a service job: Save hands the job to `store` (when the name and
// interval pass) and closes; a store that throws leaves the dialog open and says so.
// Delete asks for the job's deletion.
class ServiceJobDialog : public QDialog
{
    Q_OBJECT
public:
    enum Outcome { cancelled = 0, saved = 1, deleted = 2 };
    using Store = std::function<void(const BowServiceItem &)>;

    ServiceJobDialog(qint64 bowId, int bowTotal, const std::optional<BowServiceItem> &job, Store store,
                     QWidget *parent = nullptr);
    QLineEdit *nameField() const { return _name; }
    QLineEdit *intervalField() const { return _interval; }
    FormProblem *problem() const { return _problem; }
    // The job Save would store, when the fields pass.
    std::optional<BowServiceItem> result() const;

private:
    void save();

    qint64 _bowId;
    int _bowTotal;
    std::optional<BowServiceItem> _job;
    Store _store;
    FormProblem *_problem;
    QLineEdit *_name;
    QLineEdit *_interval;
};
