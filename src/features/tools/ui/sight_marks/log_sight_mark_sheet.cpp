/*
 * Builds the sheet that logs a sight mark and stores what it returns. The form only collects and
 * checks input: on Save it packs the values into a QVariantMap and hands that to the sheet, and
 * the close callback in showLogSightMarkSheet unpacks it into a SightMarkEntry for the repository.
 * Both halves share the keys "distance", "mark", "unit" and "notes", so a key renamed on one side
 * must be renamed on the other. Text changes clear a field's error and refresh the label
 * highlights, while the numbers are checked only at Save.
 */
#include "features/tools/ui/sight_marks/log_sight_mark_sheet.h"

#include "data/sight_mark_repository.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/tools/sight_marks/mark_input_rules.h"
#include "help/ui/controls/help_controls.h"
#include "support/number_rules.h"
#include "support/service_registry.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_actions.h"
#include "widgets/form_controls.h"
#include "widgets/list_parts.h"
#include "widgets/multi_line_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantMap>

namespace {

QLineEdit *decimalEdit(QWidget *parent, const QString &helpTerm)
{
    auto *edit = new QLineEdit(parent);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The filter listens to textEdited, which setText does not emit, so writing the filtered text
    // back cannot call it again. textChanged still fires, so the form's own handlers see the
    // corrected text. Text that passes is left alone, because setText would move the cursor to the
    // end.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString filtered = filterDecimalInput(text, true);
        if (filtered != text)
            edit->setText(filtered);
    });
    // The tip lies inside the edit, pushed to its right end by the stretch. The right text margin
    // of 26 keeps long input from running underneath it.
    auto *tip = new HelpTip(helpTerm, 18, edit);
    auto *tipLayout = new QHBoxLayout(edit);
    tipLayout->setContentsMargins(0, 0, 6, 0);
    tipLayout->addStretch(1);
    tipLayout->addWidget(tip);
    edit->setTextMargins(0, 0, 26, 0);
    return edit;
}

} // namespace

LogSightMarkForm::LogSightMarkForm(AdaptiveSheet &sheet, const BowProfile &bow, std::optional<double> initialDistance,
                                   QWidget *parent)
    : QWidget(parent), _sheet(sheet)
{
    setObjectName(QStringLiteral("log-sight-mark"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(10);
    column->addWidget(listparts::heading(QStringLiteral("Log a mark -- ") + bow.displayName()));

    auto *row = new QHBoxLayout;
    auto *distanceColumn = new QVBoxLayout;
    distanceColumn->setSpacing(4);
    _distanceLabel = new QLabel(QStringLiteral("Distance"));
    _distance = decimalEdit(this, QStringLiteral("mark distance"));
    _distance->setObjectName(QStringLiteral("distance"));
    _distance->setAccessibleName(QStringLiteral("Distance"));
    // The preset distance is rounded to a whole number, so 18.3 appears, and is saved, as 18
    // unless the user edits it.
    if (initialDistance)
        _distance->setText(QString::number(*initialDistance, 'f', 0));
    _distanceError = makeFieldErrorLabel(this);
    distanceColumn->addWidget(_distanceLabel);
    distanceColumn->addWidget(_distance);
    distanceColumn->addWidget(_distanceError);
    row->addLayout(distanceColumn, 1);
    // Segment 0 is yards and starts selected, matching the initial value of _unit. The two must
    // agree, since the callback reports only what the user picks.
    QWidget *units = profiles::segmentRow({QStringLiteral("yd"), QStringLiteral("m")}, 0, [this](int index) {
        chooseUnit(index == 0 ? DistanceUnit::yards : DistanceUnit::meters);
    });
    units->setObjectName(QStringLiteral("unit"));
    units->setFixedWidth(120);
    row->addWidget(units, 0, Qt::AlignTop | Qt::AlignRight);
    column->addLayout(row);

    _markLabel = new QLabel(QStringLiteral("Sight setting"));
    _mark = decimalEdit(this, QStringLiteral("mark"));
    _mark->setObjectName(QStringLiteral("mark"));
    _mark->setAccessibleName(QStringLiteral("Sight setting"));
    _mark->setPlaceholderText(QStringLiteral("e.g. 4.5"));
    _markError = makeFieldErrorLabel(this);
    column->addWidget(_markLabel);
    column->addWidget(_mark);
    column->addWidget(listparts::smallMuted(
        QStringLiteral("The number your sight is set to at this distance, read from the sight's own scale (any units)")));
    column->addWidget(_markError);

    column->addWidget(new QLabel(QStringLiteral("Notes (optional)")));
    _notes = new MultiLineField;
    _notes->setObjectName(QStringLiteral("notes"));
    _notes->setTabChangesFocus(true);
    _notes->setFixedHeight(_notes->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(_notes);

    FormActionsOptions actions;
    actions.onSave = [this] { save(); };
    actions.onCancel = [this] { _sheet.reject(); };
    column->addWidget(new FormActions(std::move(actions)));

    // An error disappears as soon as its field's text changes, instead of staying until the next
    // Save. textChanged also covers text set by code.
    connect(_distance, &QLineEdit::textChanged, this, [this] {
        showFieldError(_distance, _distanceError, std::nullopt);
        refreshLabels();
    });
    connect(_mark, &QLineEdit::textChanged, this, [this] {
        showFieldError(_mark, _markError, std::nullopt);
        refreshLabels();
    });
    // The preset distance was written before the handlers were connected, so the labels need this
    // first refresh to show which fields are still empty.
    refreshLabels();
    // Focus goes to the first field still to be filled: the mark when the distance is preset,
    // otherwise the distance. The zero timer waits until construction is over and control is back
    // in the event loop, and with the edit as its context it is dropped if the edit is destroyed
    // first.
    QWidget *first = initialDistance ? _mark : _distance;
    QTimer::singleShot(0, first, [first] { first->setFocus(Qt::OtherFocusReason); });
}

QString LogSightMarkForm::distanceError() const
{
    // isHidden looks only at the label's own hidden state, so the error can be read even while the
    // sheet around it is not on screen.
    return _distanceError->isHidden() ? QString() : _distanceError->text();
}

QString LogSightMarkForm::markError() const
{
    return _markError->isHidden() ? QString() : _markError->text();
}

void LogSightMarkForm::chooseUnit(DistanceUnit unit)
{
    // Only the unit changes; the typed number is not converted, so 20 yd becomes 20 m.
    _unit = unit;
}

void LogSightMarkForm::refreshLabels()
{
    highlightPending(_distanceLabel, _distance->text().trimmed().isEmpty());
    highlightPending(_markLabel, _mark->text().trimmed().isEmpty());
}

void LogSightMarkForm::save()
{
    const MarkInputCheck check = checkMarkInput(_distance->text(), _mark->text());
    // Both results are shown before the early return, so two bad fields are marked in one go, and
    // a field that passes loses its old error.
    showFieldError(_distance, _distanceError, check.distanceError);
    showFieldError(_mark, _markError, check.markError);
    if (!check.ok())
        return;
    // check.ok() has to come first: distance and mark are dereferenced here without another test.
    QVariantMap values;
    values[QStringLiteral("distance")] = *check.distance;
    values[QStringLiteral("mark")] = *check.mark;
    values[QStringLiteral("unit")] = distanceUnitName(_unit);
    values[QStringLiteral("notes")] = _notes->toPlainText().trimmed();
    _sheet.closeWith(values);
}

AdaptiveSheet *showLogSightMarkSheet(QWidget *context, ServiceRegistry &services, const BowProfile &bow,
                                     std::optional<double> initialDistance, std::function<void()> done)
{
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    const qint64 bowId = bow.id.value_or(0);
    // The builder and the close callback hold their own copies of the bow, the distance and the
    // bow id, so the caller's objects may go away. The registry is held by reference and must
    // outlive the sheet.
    return openAdaptiveSheet(
        [bow, initialDistance](AdaptiveSheet &sheet) { return new LogSightMarkForm(sheet, bow, initialDistance); },
        context,
        [&services, bowId, done = std::move(done)](const std::optional<QVariant> &value) {
            // A sheet closed without a value stores nothing and goes straight on to done.
            if (value) {
                const QVariantMap values = value->toMap();
                SightMarkEntry entry;
                entry.bowId = bowId;
                entry.distance = values.value(QStringLiteral("distance")).toDouble();
                entry.unit = distanceUnitFromName(values.value(QStringLiteral("unit")).toString())
                                 .value_or(DistanceUnit::yards);
                entry.markValue = values.value(QStringLiteral("mark")).toDouble();
                entry.notes = values.value(QStringLiteral("notes")).toString();
                // The time is taken when the sheet closes, not when it was opened.
                entry.loggedAt = QDateTime::currentDateTime();
                try {
                    services.get<SightMarkRepository>().add(entry);
                } catch (const std::exception &) {
                    // A failed save shows nothing here; the log shows what the store holds.
                }
            }
            // Runs after a save, a failed save and a cancel alike, so a caller cannot take it as
            // proof that a mark was added.
            if (done)
                done();
        },
        options);
}
