/*
 * Shows a labelled number input with an optional unit, help button, helper line and error line.
 * Typing runs the rules and refreshes the label before the edited signal goes out, while text set
 * by code only refreshes the label. Until the first edit or a call of validate the field is
 * untouched and stays free of messages. Each resize decides anew whether the unit stands beside
 * the input or inside the label.
 */
#include "widgets/number_field.h"

#include "widgets/form_check.h"
#include "support/decimal_number_formatter.h"
#include "support/form_rules.h"
#include "widgets/form_controls.h"
#include "widgets/help_hooks.h"
#include "data/archer_repository.h"
#include "help/help_hints.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>


namespace {

constexpr int fieldPadding = 32;
constexpr int helpIconRoom = 44;
constexpr int minDigitRoom = 36;

} // namespace

NumberField::NumberField(const NumberFieldOptions &options, QWidget *parent)
    : QWidget(parent),
      _options(options),
      _label(new QLabel(this)),
      _edit(new QLineEdit(this)),
      _suffix(new QLabel(options.unit.trimmed(), this)),
      _helper(new CappedText(options.helper, this)),
      _errorLabel(makeFieldErrorLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(_label);
    auto *row = new QHBoxLayout;
    row->addWidget(_edit, 1);
    row->addWidget(_suffix);
    if (!options.helpTerm.isEmpty() && helpHooks().helpTip) {
        _helpTip = helpHooks().helpTip(options.helpTerm, 18, this);
        _helpTip->setMinimumSize(40, 40);
        // Queued, so that placeUnit runs after the handlers called directly by the same signal and
        // sees whether the tip is hidden by then.
        row->addWidget(_helpTip);
        // The tip shows and hides with the archer's level; the unit's room follows it.
        if (const ArcherRepository *archers = hintArchers())
            connect(archers, &ArcherRepository::changed, this, &NumberField::placeUnit, Qt::QueuedConnection);
    }
    column->addLayout(row);
    column->addWidget(_helper);
    column->addWidget(_errorLabel);

    _edit->setPlaceholderText(options.hint);
    _edit->setAccessibleName(options.label);
    const bool signedKeyboard = !options.min || *options.min < 0;
    _edit->setInputMethodHints(signedKeyboard ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    // Every number the program reads is signed-capable; the rule set decides the range.
    _edit->setValidator(new DecimalNumberFormatter(true, _edit));
    _suffix->setVisible(!options.unit.trimmed().isEmpty());
    _helper->setWordWrap(true);
    _helper->setForegroundRole(QPalette::PlaceholderText);
    _helper->setVisible(!options.helper.isEmpty());
    _helper->setMaxLines(3); // the last line elided, never cut

    // textEdited reports the user's typing only; setText on the line edit does not raise it, so
    // values filled in by code show no error.
    connect(_edit, &QLineEdit::textEdited, this, &NumberField::onEdited);
    refreshLabel();
}

NumberRules NumberField::rules() const
{
    // Built afresh on each call, so a bound changed by setMax counts from the next check on.
    return NumberRules{_options.label, _options.unit, _options.required, _options.min, _options.max};
}

QString NumberField::text() const
{
    return _edit->text();
}

void NumberField::setText(const QString &text)
{
    _edit->setText(text);
    refreshLabel();
}

QString NumberField::hint() const
{
    return _edit->placeholderText();
}

void NumberField::setHint(const QString &hint)
{
    _edit->setPlaceholderText(hint);
}

double NumberField::value(double fallback) const
{
    return parseNum(_edit->text(), fallback);
}

std::optional<double> NumberField::valueOrNone() const
{
    return parseDecimal(_edit->text());
}

void NumberField::setMax(std::optional<double> max)
{
    _options.max = max;
    // An untouched field stays quiet under the new bound; its next check applies it.
    if (_touched)
        showError(check(_edit->text(), rules()));
}

void NumberField::keepMessageRoom()
{
    QSizePolicy policy = _errorLabel->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    _errorLabel->setSizePolicy(policy);
    // The style may change the label's font, so it is applied before the font is measured for the
    // height of one line.
    _errorLabel->ensurePolished();
    _errorLabel->setMinimumHeight(_errorLabel->fontMetrics().height());
}

bool NumberField::validate()
{
    // Counts as an edit: from here on setMax also refreshes the message.
    _touched = true;
    showError(check(_edit->text(), rules()));
    return !_error;
}

void NumberField::onEdited(const QString &text)
{
    _touched = true;
    showError(check(text, rules()));
    refreshLabel();
    emit edited(text);
}

void NumberField::showError(const std::optional<QString> &message)
{
    // Kept in step with the label and the FormCheck mark, so that error() matches what the field
    // shows.
    _error = message;
    showFieldError(_edit, _errorLabel, message);
    FormCheck::markInvalid(this, message.has_value());
}

void NumberField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeUnit();
}

void NumberField::placeUnit()
{
    const QString unit = _options.unit.trimmed();
    if (unit.isEmpty()) {
        _unitInLabel = false;
        refreshLabel();
        return;
    }
    // Room for the help icon only while it shows.
    const int inner = width() - fieldPadding - (_helpTip && !_helpTip->isHidden() ? helpIconRoom : 0);
    // Measured from the font, not from the widget's size, so it also works while the suffix is
    // hidden; 12 is added to the text's width.
    const int unitWidth = _suffix->fontMetrics().horizontalAdvance(unit) + 12;
    const double scale = textScale(this);
    const QString combined = _options.label + QStringLiteral(" (") + unit + QStringLiteral(")");
    QFont small = font();
    // The combined label is measured at three quarters of the field's font size.
    small.setPointSizeF(font().pointSizeF() * 0.75);
    const bool fits = QFontMetrics(small).horizontalAdvance(combined) <= inner;
    // The unit moves into the label only when the digits would get too little room and the longer
    // label fits. With scale 1, no help icon and a unit text 30 wide, the unit takes 42: at width
    // 150 the inner room is 118, leaving 76, so it stays beside the input. At width 100 the inner
    // room is 68, leaving 26, below 36, so it moves if the label fits in 68.
    _unitInLabel = inner - unitWidth < minDigitRoom * scale && fits;
    _suffix->setVisible(!_unitInLabel);
    const int room = _unitInLabel ? inner : inner - unitWidth;
    // Still too narrow after that choice: the left text margin is given up for the digits.
    const bool compact = room < minDigitRoom * scale;
    _edit->setTextMargins(compact ? 0 : 4, 0, 0, 0);
    refreshLabel();
}

void NumberField::refreshLabel()
{
    const QString unit = _options.unit.trimmed();
    QString text = _options.label;
    if (_unitInLabel && !unit.isEmpty())
        text += QStringLiteral(" (") + unit + QStringLiteral(")");
    _label->setText(text);
    // A required field counts as pending while it holds nothing but spaces.
    highlightPending(_label, _options.required && _edit->text().trimmed().isEmpty());
}

OptionalDistanceField::OptionalDistanceField(QWidget *parent)
    : NumberField(NumberFieldOptions{QStringLiteral("How far away was the target? (optional)"), QStringLiteral("yd"),
                                     {}, {}, false, 1.0, 200.0, {}},
                  parent)
{
    auto *note = new QLabel(QStringLiteral("Used to compare this group fairly with groups shot at other distances. "
                                           "Leave it blank if you are not sure, and ")
                                + QString::number(assumedDistanceYd) + QStringLiteral(" yd is assumed."),
                            this);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    QFont font = note->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    note->setFont(font);
    // The cast relies on the NumberField constructor having installed a QVBoxLayout; the note goes
    // in below the error line.
    static_cast<QVBoxLayout *>(layout())->addSpacing(4);
    layout()->addWidget(note);
}
