/*
 * Fills, checks and stores one reminder, new or existing, inside a sheet that it closes itself.
 * Ideas and an optional suggestion fill the same fields the user types in, and may also move the
 * next date until the user has picked one by hand. One function turns the fields into a reminder;
 * it is used once after the fields are filled, as the starting point, and again on saving. An
 * existing reminder is saved as the difference between those two, a new one as a whole. Repository
 * failures are caught, and the sheet then stays open.
 */
#include "features/tools/ui/reminders/reminder_form.h"

#include "data/profile_repository.h"
#include "data/reminder_repository.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/tools/common/tool_formats.h"
#include "features/tools/reminders/reminder_rules.h"
#include "support/form_rules.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/flow_row.h"
#include "widgets/form_actions.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/list_parts.h"
#include "widgets/multi_line_field.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"
#include "widgets/required_text_field.h"
#include "widgets/run_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace listparts;

namespace {
// 86,400 seconds, held in 64 bits so that days times seconds is computed wide: 30 days are
// 2,592,000 seconds.
constexpr qint64 daySeconds = 24 * 3600;
}

// Holds references to the sheet and the services, so both must outlive the form. The options are
// its own copy.
ReminderForm::ReminderForm(AdaptiveSheet &sheet, ServiceRegistry &services, ReminderFormOptions options,
                           QWidget *parent)
    : QWidget(parent), _sheet(sheet), _services(services), _options(std::move(options))
{
    setObjectName(QStringLiteral("reminder-form"));
    const std::optional<MaintenanceReminder> &existing = _options.existing;
    // A new reminder starts 30 days ahead, in step with the "30" put into the interval field
    // below.
    _next = existing ? existing->nextDate : QDateTime::currentDateTime().addSecs(30 * daySeconds);
    // An existing reminder's bow wins even when it has none; the bow in the options counts only
    // for a new one.
    _bowId = existing ? existing->bowId : _options.bowId;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(10);
    const QString heading = existing                                          ? QStringLiteral("Edit reminder")
                            : _options.category == QLatin1String("practice") ? QStringLiteral("Practice reminder")
                                                                              : QStringLiteral("Maintenance reminder");
    auto *title = listparts::heading(heading);
    title->setObjectName(QStringLiteral("form-title"));
    column->addWidget(title);
    _problem = new FormProblem;
    column->addWidget(_problem);

    // Suggestions are offered only for a new reminder and only when the caller supplied a way to
    // get them. Otherwise the button and its error label are not made, which showSuggesting()
    // allows for.
    if (_options.onSuggest && !existing) {
        _suggest = new QPushButton;
        _suggest->setObjectName(QStringLiteral("suggest"));
        setButtonVariant(_suggest, "outlined");
        connect(new RunState(_suggest), &RunState::run, this, &ReminderForm::suggest);
        column->addWidget(_suggest, 0, Qt::AlignLeft);
        _suggestErrorLabel = new QLabel;
        _suggestErrorLabel->setWordWrap(true);
        setStyleRole(_suggestErrorLabel, "alertText");
        _suggestErrorLabel->hide();
        column->addWidget(_suggestErrorLabel);
        showSuggesting();
    }

    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("ideas"));
    auto *flow = new FlowRow(chips, 6, 6);
    for (const reminders::Idea &idea : reminders::ideasFor(_options.category)) {
        auto *chip = new QPushButton(idea.label);
        setButtonVariant(chip, "chip");
        // The idea is captured by value, as the loop variable is gone when the chip is clicked.
        connect(chip, &QPushButton::clicked, this, [this, idea] { chooseIdea(idea.label, idea.days); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);

    RequiredTextFieldOptions whatOptions;
    whatOptions.label = QStringLiteral("What");
    _title = new RequiredTextField(whatOptions);
    _title->setText(existing ? existing->title : QString());
    connect(_title, &RequiredTextField::edited, this, &ReminderForm::clearProblem);
    column->addWidget(_title);

    auto *row = new QHBoxLayout;
    NumberFieldOptions everyOptions;
    everyOptions.label = QStringLiteral("Every");
    everyOptions.unit = QStringLiteral("days");
    everyOptions.required = true;
    everyOptions.min = 1;
    everyOptions.max = 3650;
    _interval = new NumberField(everyOptions);
    _interval->setText(existing ? QString::number(existing->intervalDays) : QStringLiteral("30"));
    connect(_interval, &NumberField::edited, this, &ReminderForm::clearProblem);
    row->addWidget(_interval, 1);
    _nextButton = new QPushButton;
    _nextButton->setObjectName(QStringLiteral("next"));
    setButtonVariant(_nextButton, "outlined");
    _nextButton->setIcon(stockIcon(QStringLiteral("event_note")));
    connect(_nextButton, &QPushButton::clicked, this, [this] {
        // Worked out at each click, so the range follows today's date and the date now chosen.
        const auto [first, last] = reminders::pickerRange(QDateTime::currentDateTime(), _next);
        // Only the day is replaced: a reminder set for 18:30 stays at 18:30 on the new date.
        profiles::pickDate(_nextButton, this, first, last, _next.date(),
                           [this](const QDate &chosen) { setNext(QDateTime(chosen, _next.time())); });
    });
    row->addWidget(_nextButton, 0, Qt::AlignTop);
    column->addLayout(row);
    refreshNext();

    auto &profiles = _services.get<ProfileRepository>();
    // The first option holds no id and stands for any gear. Bows without an id are skipped below,
    // because a reminder can refer to a bow only by its id.
    std::vector<std::optional<qint64>> bowOptions{std::nullopt};
    for (const BowProfile &bow : profiles.bows())
        if (bow.id)
            bowOptions.push_back(bow.id);
    OptionPickerFieldBase::Options bowField;
    bowField.label = QStringLiteral("Bow");
    bowField.placeholder = QStringLiteral("Any / all gear");
    OptionPickerField<std::optional<qint64>>::Items items;
    items.options = bowOptions;
    // The name is looked up whenever a label is needed, so a bow added from this picker gets its
    // own name without the list being filled again. The repository is held by reference and must
    // outlive the picker.
    items.labelOf = [&profiles](const std::optional<qint64> &id) {
        const std::optional<BowProfile> bow = id ? profiles.bowById(*id) : std::nullopt;
        return bow ? bow->displayName() : QStringLiteral("Any / all gear");
    };
    // A bow that is no longer loaded shows as no bow but stays chosen.
    if (_bowId && profiles.bowById(*_bowId))
        items.value = std::optional<std::optional<qint64>>(_bowId);
    // Two levels of optional meet here: the outer one is empty when nothing is chosen, the inner
    // one when any gear is chosen. Both come out as no bow.
    items.onChanged = [this](const std::optional<std::optional<qint64>> &choice) {
        chooseBow(choice ? *choice : std::nullopt);
    };
    items.addLabel = QStringLiteral("Add a new bow...");
    // The picker passes in `added`, which is kept until the new bow has its id and then tells the
    // picker which one to take.
    items.onAdd = [this](std::function<void(const std::optional<qint64> &)> added) {
        addBowFromPicker(this, _services, [added = std::move(added)](qint64 id) { added(id); });
    };
    auto *bowPicker = new OptionPickerField<std::optional<qint64>>(bowField, std::move(items));
    bowPicker->setObjectName(QStringLiteral("bow"));
    column->addWidget(bowPicker);

    column->addWidget(new QLabel(QStringLiteral("Notes")));
    _notes = new MultiLineField(existing ? existing->notes : QString());
    _notes->setObjectName(QStringLiteral("notes"));
    _notes->setTabChangesFocus(true);
    _notes->setFixedHeight(plainTextLinesHeight(_notes, 2));
    connect(_notes, &QPlainTextEdit::textChanged, this, &ReminderForm::clearProblem);
    column->addWidget(_notes);

    FormActionsOptions actions;
    actions.onSave = [this] { save(); };
    actions.onCancel = [this] { _sheet.reject(); };
    // Delete is offered only when there is a reminder to delete; the title in its message is the
    // stored one, not what is being typed.
    if (existing) {
        actions.onDelete = [this] { deleteReminder(); };
        actions.deleteTitle = QStringLiteral("Delete reminder?");
        actions.deleteMessage = QLatin1Char('"') + existing->title + QStringLiteral("\" will be removed.");
    }
    _actions = new FormActions(std::move(actions));
    column->addWidget(_actions);
    if (existing && existing->id)
        _opened = formReminder();
}

QString ReminderForm::titleText() const
{
    return _title->text();
}

QString ReminderForm::intervalText() const
{
    return _interval->text();
}

QString ReminderForm::notesText() const
{
    return _notes->toPlainText();
}

std::optional<QString> ReminderForm::problem() const
{
    return _problem->message();
}

// Called on every edit, so it touches the problem line only when a message is showing.
void ReminderForm::clearProblem()
{
    if (_problem->message())
        _problem->setMessage(std::nullopt);
}

void ReminderForm::refreshNext()
{
    _nextButton->setText(QStringLiteral("Next: ") + toolfmt::monthDay(_next));
}

// Marks the date as the user's own. From then on proposeNext() leaves it alone, whatever idea or
// suggestion follows.
void ReminderForm::setNext(const QDateTime &next)
{
    _nextPicked = true;
    _next = next;
    refreshNext();
    clearProblem();
}

// Counts from now and not from the date shown: 14 days proposed today gives today plus 14, even if
// the button said something later.
void ReminderForm::proposeNext(int days)
{
    if (_nextPicked)
        return;
    _next = QDateTime::currentDateTime().addSecs(qint64(days) * daySeconds);
    refreshNext();
    clearProblem();
}

// Replaces the title and interval whatever they held. An interval typed by hand, in contrast,
// doesn't move the next date.
void ReminderForm::chooseIdea(const QString &label, int days)
{
    _title->setText(label);
    _interval->setText(QString::number(days));
    proposeNext(days);
}

void ReminderForm::chooseBow(std::optional<qint64> bowId)
{
    _bowId = bowId;
    clearProblem();
}

// Brings the button and its error line into step with `_suggesting` and `_suggestError`; call it
// after changing either.
void ReminderForm::showSuggesting()
{
    if (!_suggest)
        return;
    _suggest->setText(_suggesting ? QStringLiteral("Thinking about your recent practice…")
                                  : QStringLiteral("Suggest what to practice next"));
    RunState *run = RunState::of(_suggest);
    run->setIdleIcon(stockIcon(QStringLiteral("tips_and_updates")), _suggest->iconSize());
    run->setRunning(_suggesting);
    _suggestErrorLabel->setText(_suggestError.value_or(QString()));
    _suggestErrorLabel->setVisible(_suggestError.has_value());
}

void ReminderForm::suggest()
{
    // One request at a time; presses during a running one are ignored.
    if (!_options.onSuggest || _suggesting)
        return;
    // Set before the request goes out, so an answer that arrives inside the call itself still
    // finds the flag set and leaves it cleared.
    _suggesting = true;
    _suggestError.reset();
    showSuggesting();
    // The answer may come after the sheet has closed; the guard is null then and the answer is
    // dropped.
    QPointer<ReminderForm> self(this);
    _options.onSuggest([self](std::optional<ReminderSuggestion> suggestion) {
        if (!self)
            return;
        self->_suggesting = false;
        if (!suggestion) {
            self->_suggestError = QStringLiteral(
                "Couldn't come up with a suggestion right now -- check your connection and try again, or pick one of "
                "the ideas below or type your own.");
        } else {
            self->_title->setText(suggestion->title);
            self->_interval->setText(QString::number(suggestion->days));
            self->proposeNext(suggestion->days);
            // Notes the user has written are kept; the reasoning goes in only when the field is
            // blank or holds just spaces.
            if (self->_notes->toPlainText().trimmed().isEmpty())
                self->_notes->setPlainText(suggestion->reasoning);
        }
        self->showSuggesting();
    });
}

// Returns true only once the reminder is stored and the sheet told to close. On false the form
// stays as typed, with the problem shown.
bool ReminderForm::save()
{
    // Both fields are validated into variables before the test; joined directly with &&, a bad
    // title would keep the interval from being checked and marked.
    const bool titleOk = _title->validate();
    const bool intervalOk = _interval->validate();
    const QStringList missing = reminders::missingParts(_title->text(), _interval->text());
    if (!titleOk || !intervalOk || !missing.isEmpty()) {
        // The general text is for fields that fail their own check while there is no missing part
        // to name.
        _problem->setMessage(stillNeeded(missing).value_or(QStringLiteral("Check the highlighted fields.")));
        return false;
    }
    const std::optional<MaintenanceReminder> &existing = _options.existing;
    ReminderRepository &store = _services.get<ReminderRepository>();
    try {
        // Only what the user changed here goes onto the reminder as stored now: its last
        // done date, and what another device synced meanwhile, stay. One gone meanwhile
        // fails to save.
        if (existing && existing->id && _opened)
            store.change(*existing->id, RowEdit::between(*_opened, formReminder()));
        else
            store.save(formReminder());
    } catch (const std::exception &) {
        _problem->setMessage(QStringLiteral("Couldn't save. Try again."));
        return false;
    }
    _sheet.closeWith(true);
    return true;
}

// Starts from the existing reminder, so what the form has no field for, such as the category and
// last done date, is carried over. A new one takes its category from the options and has never
// been done.
MaintenanceReminder ReminderForm::formReminder() const
{
    const std::optional<MaintenanceReminder> &existing = _options.existing;
    MaintenanceReminder reminder = existing.value_or(MaintenanceReminder{});
    if (!existing) {
        reminder.category = _options.category;
        reminder.lastDone.reset();
    }
    reminder.title = _title->text().trimmed();
    reminder.bowId = _bowId;
    // The 30 is used only when the text is not a count of days; save() has validated the field
    // before it gets here.
    reminder.intervalDays = reminders::wholeDays(_interval->text()).value_or(30);
    reminder.nextDate = _next;
    reminder.notes = _notes->toPlainText().trimmed();
    return reminder;
}

void ReminderForm::deleteReminder()
{
    // A reminder without an id has no stored row to remove.
    if (!_options.existing || !_options.existing->id)
        return;
    try {
        _services.get<ReminderRepository>().remove(*_options.existing->id);
    } catch (const std::exception &) {
        return;
    }
    // Closes only after the removal has gone through, with the same result as a save.
    _sheet.closeWith(true);
}

AdaptiveSheet *showReminderForm(QWidget *context, ServiceRegistry &services, const ReminderFormOptions &options)
{
    // The options are copied into the builder function while the services are held by reference,
    // so the registry must outlive the sheet. The result handler is empty, so the caller isn't
    // told through it whether something was saved.
    AdaptiveSheetOptions sheet;
    sheet.isScrollControlled = true;
    sheet.showDragHandle = true;
    return openAdaptiveSheet(
        [&services, options](AdaptiveSheet &s) { return new ReminderForm(s, services, options); }, context,
        [](const std::optional<QVariant> &) {}, sheet);
}
