/*
 * Two modal dialogs share one strict number reader, so text that is not a plain whole number comes
 * out as an empty optional and never as zero. The number dialog keeps no result of its own: its
 * opener reads the field once the dialog finishes and passes the answer to a callback. The job
 * dialog works the other way round, writing the job through the store it was given while still
 * open, then closing with an outcome code. Its fields are turned into a job in one place, which
 * both Save and outside callers use.
 */
#include "features/tools/ui/odometer/odometer_dialogs.h"

#include "features/profiles/ui/profile_widgets.h"
#include "help/ui/controls/help_controls.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPushButton *dialogButton(const QString &text, const char *variant)
{
    // Made without a parent; the layout it is added to hands it over to the dialog.
    auto *button = new QPushButton(text);
    if (variant)
        setButtonVariant(button, variant);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // Cancel or Delete.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The pattern settles the shape and toInt the range. " -2 " gives -2 and "007" gives 7; "", "1.5"
// and "1 000" fail the pattern, while "3000000000" passes it but does not fit an int. Both kinds
// of failure give nothing.
std::optional<int> readWholeNumber(const QString &text)
{
    // Static, so the pattern is compiled once and not on every call.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = trimmed.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

NumberDialog::NumberDialog(const QString &title, const QString &label, const QString &helpTerm,
                           std::optional<int> initial, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("number-dialog"));
    setWindowTitle(title);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title);
    QFont font = heading->font();
    // Scaled from the label's own font so the heading keeps pace with it: 12 points become 15.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    heading->setFont(font);
    column->addWidget(heading);
    column->addWidget(new QLabel(label));
    auto *row = new QHBoxLayout;
    _field = new QLineEdit;
    _field->setAccessibleName(label);
    // The hint only picks an on-screen keyboard and blocks no typed letters, so value() still has
    // to check the text.
    _field->setInputMethodHints(Qt::ImhDigitsOnly);
    if (initial)
        _field->setText(QString::number(*initial));
    row->addWidget(_field, 1);
    if (!helpTerm.isEmpty())
        row->addWidget(new HelpTip(helpTerm, 18));
    column->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = dialogButton(QStringLiteral("Cancel"), "text");
    auto *save = dialogButton(QStringLiteral("Save"), nullptr);
    // Enter in the field presses Save, since no button here is auto-default.
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    // The focus is set on the next turn of the event loop, after askNumber() has opened the
    // dialog. With the field as context, the call is dropped if the field is gone by then.
    QTimer::singleShot(0, _field, [this] { _field->setFocus(); });
}

// Parses the text afresh on each call. Zero and negative numbers pass, so a caller that needs a
// range has to check it.
std::optional<int> NumberDialog::value() const
{
    return readWholeNumber(_field->text());
}

// Cancel and a Save on unreadable text both reach `done` as nothing, so the caller can't tell them
// apart. Without a context the dialog has no parent window.
NumberDialog *askNumber(QWidget *context, const QString &title, const QString &label, const QString &helpTerm,
                        std::optional<int> initial, std::function<void(std::optional<int>)> done)
{
    auto *dialog = new NumberDialog(title, label, helpTerm, initial, context ? context->window() : nullptr);
    // Turns null when the dialog is deleted, so the handler below never reads the field of a dead
    // dialog.
    QPointer<NumberDialog> guard(dialog);
    whenDialogFinishes(dialog, context, [guard, done = std::move(done)](int result) {
        if (result == QDialog::Accepted && guard)
            done(guard->value());
        else
            done(std::nullopt);
    });
    // Opened after the handler is attached, so no finish can be missed.
    dialog->open();
    return dialog;
}

// Whether `job` holds a value decides the mode: an existing job fills the fields and adds Delete,
// a missing one leaves them empty and puts the cursor in the name.
ServiceJobDialog::ServiceJobDialog(qint64 bowId, int bowTotal, const std::optional<BowServiceItem> &job, Store store,
                                   QWidget *parent)
    : QDialog(parent), _bowId(bowId), _bowTotal(bowTotal), _job(job), _store(std::move(store))
{
    setObjectName(QStringLiteral("service-job-dialog"));
    const QString title = job ? QStringLiteral("Edit service job") : QStringLiteral("Add a service job");
    setWindowTitle(title);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    heading->setFont(font);
    column->addWidget(heading);
    _problem = new FormProblem;
    _problem->setObjectName(QStringLiteral("job-problem"));
    column->addWidget(_problem);
    column->addWidget(new QLabel(QStringLiteral("What to do")));
    _name = new QLineEdit(job ? job->name : QString());
    _name->setPlaceholderText(QStringLiteral("Wax the string"));
    _name->setAccessibleName(QStringLiteral("What to do"));
    column->addWidget(_name);
    column->addWidget(new QLabel(QStringLiteral("Every how many arrows")));
    auto *row = new QHBoxLayout;
    _interval = new QLineEdit(job ? QString::number(job->intervalArrows) : QString());
    _interval->setAccessibleName(QStringLiteral("Every how many arrows"));
    _interval->setInputMethodHints(Qt::ImhDigitsOnly);
    row->addWidget(_interval, 1);
    row->addWidget(new QLabel(QStringLiteral("arrows")));
    row->addWidget(new HelpTip(QStringLiteral("service interval"), 18));
    column->addLayout(row);

    auto *buttons = new QHBoxLayout;
    if (job) {
        auto *remove = dialogButton(QStringLiteral("Delete"), "destructiveText");
        remove->setObjectName(QStringLiteral("delete-job"));
        // Only closes with code 2, which is neither Accepted nor Rejected; the deletion is up to
        // whoever handles the finished result.
        connect(remove, &QPushButton::clicked, this, [this] { done(deleted); });
        buttons->addWidget(remove);
    }
    buttons->addStretch(1);
    auto *cancel = dialogButton(QStringLiteral("Cancel"), "text");
    auto *save = dialogButton(QStringLiteral("Save"), nullptr);
    save->setObjectName(QStringLiteral("save-job"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { done(cancelled); });
    connect(save, &QPushButton::clicked, this, &ServiceJobDialog::save);
    if (!job)
        QTimer::singleShot(0, _name, [this] { _name->setFocus(); });
}

// The tests run in order: with no valid job or no store there is nothing to write, and only a
// failed write keeps the dialog open.
void ServiceJobDialog::save()
{
    const std::optional<BowServiceItem> item = result();
    if (item && _store && !profiles::tryStore(QStringLiteral("Service job"), _problem, [&] { _store(*item); }))
        return;
    done(saved);
}

// The name must hold more than spaces and the interval must be at least 1; "0" and "-5" parse as
// numbers but are turned down here.
std::optional<BowServiceItem> ServiceJobDialog::result() const
{
    const QString name = _name->text().trimmed();
    const std::optional<int> interval = readWholeNumber(_interval->text());
    if (name.isEmpty() || !interval || *interval <= 0)
        return std::nullopt;
    BowServiceItem item;
    if (_job) {
        // Editing starts from a copy of the job, so what the form doesn't show, such as
        // lastDoneArrows, is kept.
        item = *_job;
    } else {
        // A new job counts as done at the bow's present total: on a bow with 1200 arrows it starts
        // at 1200 and not at 0.
        item.lastDoneArrows = _bowTotal;
    }
    item.bowId = _bowId;
    item.name = name;
    item.intervalArrows = *interval;
    return item;
}
