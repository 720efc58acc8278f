/*
 * Offers a choice from a list in a sheet, and a form field base that shows the chosen value. The
 * sheet closes with a row's index or with -1 for the add entry, and toChoice turns that number
 * into an OptionChoice for the caller. The field opens its choice through choose() on a click or
 * key; afterChoice then checks a required field and emits changed. The field's error state drives
 * the message, the FormCheck mark and the painted outline together.
 */
#include "widgets/option_picker.h"

#include "widgets/form_check.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/help_hooks.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Share of the host window's height given to the sheet's constraints: a window 800 high gives 560.
constexpr double sheetHeightShare = 0.70;

// A row of the choice list: a button as high and as wide as the texts laid out in it
// need, so that a long title or description wraps inside the sheet rather than
// running past its edge.
class ChoiceRow final : public QPushButton
{
public:
    using QPushButton::QPushButton;

    // The texts lie in child labels, which QPushButton's own hint does not count, so the layout
    // answers once there is one.
    QSize sizeHint() const override { return layout() ? layout()->totalSizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->totalMinimumSize() : QPushButton::minimumSizeHint();
    }
    // Without this the parent layout would not ask heightForWidth, and wrapped texts would not
    // make the row taller.
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        return layout() ? layout()->totalHeightForWidth(width) : QPushButton::heightForWidth(width);
    }
};

// One row of the choice list; the whole row is the button. The title wraps to two
// lines and ends in an ellipsis beyond them (a name may be one long word); the
// description wraps whole.
QPushButton *itemRow(QWidget *parent, const OptionChoiceList &list, int index)
{
    // Needs an index within list.labels. The labels, mark and trailing widget all become children
    // of the row and go with it.
    auto *row = new ChoiceRow(parent);
    // A button keeps its width hint as its least width: the row may be narrower, down
    // to what its wrapped texts need.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->setFlat(true);
    row->setObjectName(QStringLiteral("optionRow"));
    setButtonVariant(row, "option");
    // The button has no text of its own, so a screen reader gets the title from here.
    row->setAccessibleName(list.labels[index]);
    row->setMinimumHeight(48);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 6, 16, 6);
    layout->setSpacing(8);
    auto *texts = new QVBoxLayout;
    auto *title = new CappedText(list.labels[index], row);
    title->setMaxLines(2);
    const bool selected = index == list.selected;
    if (selected) {
        QFont font = title->font();
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        setStyleProperty(row, "selected", true);
    }
    texts->addWidget(title);
    // Subtitles may be fewer than labels: with three labels and one subtitle, rows 1 and 2 get no
    // description line.
    const QString subtitle = std::size_t(index) < list.subtitles.size() ? list.subtitles[std::size_t(index)] : QString();
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle, row);
        sub->setWordWrap(true);
        setStyleRole(sub, "muted");
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);
    if (list.trailingOf) {
        // The callback may return null for a row that has nothing at its end.
        if (QWidget *trailing = list.trailingOf(index)) {
            trailing->setParent(row);
            layout->addWidget(trailing);
        }
    }
    if (selected) {
        auto *check = new QLabel(QStringLiteral("\u2713"), row);
        check->setObjectName(QStringLiteral("selectedMark"));
        check->setForegroundRole(QPalette::Highlight);
        setStyleRole(check, "check");
        layout->addWidget(check);
    }
    return row;
}

// Up and Down move between the rows of a choice list, as in a list box; Tab still
// leaves the list for the add entry.
class ChoiceRowArrowKeys final : public QObject
{
public:
    // The filter must live as long as the rows use it, so the caller passes as parent the widget
    // that holds them.
    ChoiceRowArrowKeys(QList<QPushButton *> rows, QObject *parent) : QObject(parent), _rows(std::move(rows))
    {
        for (QPushButton *row : _rows)
            row->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const int step = key->key() == Qt::Key_Down ? 1 : key->key() == Qt::Key_Up ? -1 : 0;
        // The cast pointer is only compared with the rows; a watched object that is not among them
        // gives -1 and is let through.
        const qsizetype at = _rows.indexOf(static_cast<QPushButton *>(watched));
        if (step == 0 || at < 0 || key->modifiers() != Qt::NoModifier)
            return false;
        const qsizetype next = at + step;
        if (next >= 0 && next < _rows.size())
            _rows[next]->setFocus(Qt::TabFocusReason);
        // Swallowed at the ends too, so the arrows never wrap round or leave the list: with five
        // rows, Down on row 4 gives 5, which is out of range, and the focus stays.
        return true;
    }

private:
    QList<QPushButton *> _rows;
};

} // namespace

namespace {

AdaptiveSheetOptions choiceSheetOptions(QWidget *context)
{
    AdaptiveSheetOptions options;
    options.showDragHandle = true;
    options.isScrollControlled = true;
    // Without a host window the options keep their default constraints.
    if (QWidget *window = sheetHostWindow(context))
        options.constraints = QSize(window->width(), int(window->height() * sheetHeightShare));
    return options;
}

std::function<QWidget *(AdaptiveSheet &)> choiceContent(const OptionChoiceList &list)
{
    // Holds a reference to the list, not a copy: the list must still exist when the sheet's
    // content is built. The click handlers made here keep only the sheet and an index, so they do
    // not need it afterwards.
    return [&list](AdaptiveSheet &sheet) {
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            auto *title = new QLabel(list.title, content);
            QFont font = title->font();
            font.setPointSizeF(font.pointSizeF() * 1.15);
            font.setWeight(QFont::Medium);
            title->setFont(font);
            title->setContentsMargins(16, 0, 16, 8);
            column->addWidget(title);

            auto *scroll = new QScrollArea(content);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            // The rows take the keys, not the frame around them: the list opens
            // on the chosen row (else the first) and the arrows move through it.
            scroll->setFocusPolicy(Qt::NoFocus);
            auto *items = new QWidget;
            auto *itemColumn = new QVBoxLayout(items);
            itemColumn->setContentsMargins(0, 0, 0, 0);
            itemColumn->setSpacing(0);
            QList<QPushButton *> rows;
            for (int i = 0; i < list.labels.size(); ++i) {
                QPushButton *row = itemRow(items, list, i);
                // The sheet is the context object, so the connection ends with it.
                QObject::connect(row, &QPushButton::clicked, &sheet, [&sheet, i] { sheet.closeWith(i); });
                itemColumn->addWidget(row);
                rows << row;
            }
            // A selected index outside the list, such as -1 for no choice, falls back to the first
            // row; an empty list sets no initial focus.
            if (!rows.isEmpty())
                sheet.setInitialFocus(rows.value(list.selected, rows.front()));
            new ChoiceRowArrowKeys(rows, items);
            // Takes up spare height, so that a short list stays at the top instead of spreading
            // its rows.
            itemColumn->addStretch();
            scroll->setWidget(items);
            column->addWidget(scroll, 1);

            // Placed outside the scroll area, so the add entry stays in view however long the list
            // is.
            if (!list.addLabel.isEmpty()) {
                auto *divider = new QFrame(content);
                setStyleRole(divider, "divider");
                column->addWidget(divider);
                auto *add = new QPushButton(QStringLiteral("\u2295  ") + list.addLabel, content);
                add->setObjectName(QStringLiteral("addRow"));
                add->setFlat(true);
                setButtonVariant(add, "text");
                add->setStyleSheet(QStringLiteral("text-align: left;"));
                QFont addFont = add->font();
                addFont.setWeight(QFont::DemiBold);
                add->setFont(addFont);
                add->setForegroundRole(QPalette::Highlight);
                // -1 can't clash with a row, since row indexes start at 0; toChoice reads it as
                // the add entry.
                QObject::connect(add, &QPushButton::clicked, &sheet, [&sheet] { sheet.closeWith(-1); });
                column->addWidget(add);
            }
            return content;
    };
}

std::optional<OptionChoice> toChoice(const std::optional<QVariant> &result)
{
    // No result stays no choice. A result of 2 becomes {false, 2}, the third row, and -1 becomes
    // {true, -1}, the add entry.
    if (!result)
        return std::nullopt;
    const int index = result->toInt();
    return index < 0 ? OptionChoice{true, -1} : OptionChoice{false, index};
}

} // namespace

AdaptiveSheet *openOptionPickerChoice(QWidget *context, const OptionChoiceList &list,
                                      std::function<void(const std::optional<OptionChoice> &)> onChosen)
{
    // Returns the sheet from openAdaptiveSheet, while the choice arrives through onChosen. An
    // empty onChosen is allowed and drops the result.
    return openAdaptiveSheet(
        choiceContent(list), context,
        [onChosen = std::move(onChosen)](const std::optional<QVariant> &result) {
            if (onChosen)
                onChosen(toChoice(result));
        },
        choiceSheetOptions(context));
}

OptionPickerFieldBase::OptionPickerFieldBase(const Options &options, QWidget *parent)
    : QWidget(parent), _options(options), _value(new FieldValueText(QString(), this)), _errorLabel(new QLabel(this))
{
    // The widget itself is not disabled: a field with enabled off takes no focus and shows a plain
    // cursor, and the mouse and key handlers check the option themselves.
    setFocusPolicy(options.enabled ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(options.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const QString label = options.required ? options.label + QStringLiteral(" *") : options.label;
    setAccessibleName(label);
    if (options.required)
        setAccessibleDescription(QStringLiteral("Required"));
    auto *column = new QVBoxLayout(this);
    // The wide right margin keeps the texts clear of the mark that paintEvent draws there.
    column->setContentsMargins(12, 6, 36, 6);
    auto *title = new QLabel(label, this);
    QFont small = title->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    title->setFont(small);
    title->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(title);
    // A long value takes a second line before anything is elided.
    _value->setMaxLines(2);
    if (!options.helpTerm.isEmpty() && helpHooks().helpTip) {
        // The term's "?" stands before the drop-down arrow.
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(_value, 1);
        _helpTip = helpHooks().helpTip(options.helpTerm, 18, this);
        row->addWidget(_helpTip, 0, Qt::AlignVCenter);
        column->addLayout(row);
    } else {
        column->addWidget(_value);
    }
    if (!options.helper.isEmpty()) {
        auto *helper = new CappedText(options.helper, this);
        helper->setForegroundRole(QPalette::PlaceholderText);
        helper->setMaxLines(3); // the last line elided, never cut
        column->addWidget(helper);
    }
    _errorLabel->setObjectName(QStringLiteral("fieldError"));
    setStyleRole(_errorLabel, "errorText");
    _errorLabel->hide();
    column->addWidget(_errorLabel);
}

QString OptionPickerFieldBase::displayedText() const
{
    return _value->fullText();
}

void OptionPickerFieldBase::showValue(const std::optional<QString> &text)
{
    // A missing value shows the placeholder, or "Select" when that is empty. An empty string that
    // is present counts as a value and is shown as it is.
    _value->setText(text.value_or(_options.placeholder.isEmpty() ? QStringLiteral("Select") : _options.placeholder));
    // The placeholder shows in the secondary colour, like every field still to fill.
    setStyleRole(_value, text ? "" : "placeholderValue");
}

void OptionPickerFieldBase::afterChoice()
{
    // An optional field is not checked here, only by validate. The error is settled before changed
    // goes out, so listeners read the new state.
    if (_options.required)
        showError(runValidator());
    emit changed();
}

bool OptionPickerFieldBase::validate()
{
    showError(runValidator());
    return !_error;
}

void OptionPickerFieldBase::showError(const std::optional<QString> &message)
{
    // The repaint at the end is needed because paintEvent picks the outline colour and the mark
    // from _error.
    _error = message;
    _errorLabel->setText(message.value_or(QString()));
    _errorLabel->setVisible(message.has_value());
    FormCheck::markInvalid(this, message.has_value());
    update();
}

void OptionPickerFieldBase::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Any other button clears the flag, so a left press followed by a right press no longer counts
    // as a click.
    _pressed = event->button() == Qt::LeftButton;
}

void OptionPickerFieldBase::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Like a button: a left click that also ends inside the field.
    const bool click = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before choose, so the next release needs a press of its own.
    _pressed = false;
    if (click && _options.enabled)
        choose();
}

void OptionPickerFieldBase::keyPressEvent(QKeyEvent *event)
{
    if (_options.enabled && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
                             || event->key() == Qt::Key_Enter)) {
        // Handled here and not passed to the base class, so that Enter does not travel on to the
        // parent, where a dialog could take it for its default button.
        choose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OptionPickerFieldBase::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An error outranks the focus in colour, but the focus still shows in the thicker line.
    const QColor outline = _error ? errorColor(palette()) : palette().color(hasFocus() ? QPalette::Highlight : QPalette::Mid);
    p.setPen(QPen(outline, hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    // The frame leaves the error message outside: with the label at y 60 the box ends at 58, and
    // without one in a field 64 high it ends at 63.
    const int boxBottom = _errorLabel->isVisible() ? _errorLabel->y() - 2 : height() - 1;
    // Half-pixel offsets set the one-pixel side lines on whole pixels: in a field 200 wide they
    // run at 0.5 and 199.5.
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1.0, boxBottom - 0.5), 4, 4);
    // Drop-down arrow, or an error mark while the field shows an error.
    const QRectF mark(width() - 28, boxBottom / 2.0 - 6, 12, 12);
    p.setPen(QPen(outline, 1.6));
    if (_error) {
        p.drawEllipse(mark);
        // A stroke and a dot below it make an exclamation mark inside the circle.
        p.drawLine(mark.center() + QPointF(0, -3.5), mark.center() + QPointF(0, 1));
        p.drawPoint(mark.center() + QPointF(0, 3.5));
    } else {
        // Two strokes make the arrow: within the 12 by 12 square they run from (1, 4) down to (6,
        // 8) and up again to (11, 4).
        p.drawLine(mark.topLeft() + QPointF(1, 4), mark.center() + QPointF(0, 2));
        p.drawLine(mark.center() + QPointF(0, 2), mark.topRight() + QPointF(-1, 4));
    }
}
