/*
 * Creates the small widgets that the tool pages are assembled from, and resolves their colours
 * from the theme that belongs to a palette. The colour getters go through one scheme lookup, and
 * the text helpers build on one another. The picker and number field builders translate plain
 * option structs into the shared form controls. A page usually starts with the frame and then
 * fills its column.
 */
#include "features/tools/ui/tool_parts.h"

#include "theme/app_theme.h"
#include "theme/ui/scheme_of.h"
#include "widgets/form_controls.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"
#include "widgets/remembered_input.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tool_parts {

namespace {

const ColorScheme &schemeOf(const QPalette &palette)
{
    return themeOf(palette).scheme();
}

} // namespace

bool isDark(const QPalette &palette)
{
    return paletteIsDark(palette);
}

QColor primaryContainer(const QPalette &palette) { return QColor(schemeOf(palette).primaryContainer); }
QColor onPrimaryContainer(const QPalette &palette) { return QColor(schemeOf(palette).onPrimaryContainer); }
QColor primary(const QPalette &palette) { return QColor(schemeOf(palette).primary); }
QColor secondary(const QPalette &palette) { return QColor(schemeOf(palette).secondary); }
QColor outline(const QPalette &palette) { return QColor(schemeOf(palette).outline); }
QColor outlineVariant(const QPalette &palette) { return QColor(schemeOf(palette).outlineVariant); }
QColor onSurfaceVariant(const QPalette &palette) { return QColor(schemeOf(palette).onSurfaceVariant); }

QFrame *card(QWidget *parent, bool tinted)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("role", QStringLiteral("card"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    if (tinted) {
        // The colours are written into the style sheet at creation, taken from the application
        // palette and not from the parent's. A later palette change doesn't alter this sheet.
        const QPalette pal = QGuiApplication::palette();
        frame->setStyleSheet(QStringLiteral("QFrame[role=\"card\"] { background: %1; } QLabel { color: %2; }")
                                 .arg(primaryContainer(pal).name(), onPrimaryContainer(pal).name()));
    }
    return frame;
}

QLabel *text(const QString &content, bool muted, bool small, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    label->setWordWrap(true);
    // Plain text keeps characters such as "<" in the content from being read as markup.
    label->setTextFormat(Qt::PlainText);
    if (muted)
        label->setForegroundRole(QPalette::PlaceholderText);
    if (small) {
        QFont f = label->font();
        // The size is scaled and not reduced by a fixed step: 10 pt becomes 9 pt, 20 pt becomes 18
        // pt.
        f.setPointSizeF(f.pointSizeF() * 0.9);
        label->setFont(f);
    }
    return label;
}

QLabel *errorText(const QString &content, bool small, QWidget *parent)
{
    QLabel *label = text(content, false, small, parent);
    label->setProperty("role", QStringLiteral("errorText"));
    return label;
}

// The factor applies to the label's current size, so repeated calls add up: 10 pt with 1.2 twice
// gives 14.4 pt.
void styleText(QLabel *label, int weight, double scale)
{
    QFont f = label->font();
    f.setWeight(QFont::Weight(weight));
    if (scale != 1.0)
        f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
}

void clear(QLayout *layout)
{
    // takeAt hands over ownership of the item, so each one is deleted below. Taking index 0 until
    // null also copes with an empty layout.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Deleting the item doesn't delete its widget. The widget is hidden and detached now,
            // but destroyed only from the event loop, because the rebuild may have been started by
            // a signal of that very widget.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // A nested layout is emptied first, since deleting it alone would leave its widgets
            // behind on the parent.
            clear(inner);
        }
        delete item;
    }
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("role", QStringLiteral("divider"));
    return line;
}

OptionPickerField<std::optional<qint64>> *idPicker(const IdPickerOptions &o)
{
    // The empty id comes first, so the none choice heads the list.
    std::vector<std::optional<qint64>> ids{std::nullopt};
    for (const IdChoice &c : o.choices)
        ids.push_back(c.id);
    OptionPickerFieldBase::Options field;
    field.label = o.label;
    field.placeholder = o.placeholder;
    OptionPickerField<std::optional<qint64>>::Items items;
    items.options = ids;
    // Choices and label are captured by value because the picker calls this after the options
    // struct may be gone.
    items.labelOf = [choices = o.choices, none = o.noneLabel](const std::optional<qint64> &id) {
        for (const IdChoice &c : choices)
            if (id == c.id)
                return c.label;
        return none;
    };
    if (o.value)
        items.value = o.value;
    // Two levels of optional meet here: the outer one is empty when there is no selection, the
    // inner one for the none choice. Both reach the caller as an empty id. The caller's onChanged
    // must be set, as it is called unchecked.
    items.onChanged = [onChanged = o.onChanged](const std::optional<std::optional<qint64>> &id) {
        onChanged(id.value_or(std::nullopt));
    };
    if (o.onAdd) {
        items.addLabel = o.addLabel;
        items.onAdd = [onAdd = o.onAdd](std::function<void(const std::optional<qint64> &)> added) {
            // Wraps the picker's callback, which takes an optional id, so that the caller's add
            // flow can report a plain one. It is moved into the closure and can be called after
            // onAdd has returned.
            onAdd([added = std::move(added)](qint64 id) { added(id); });
        };
        items.owner = o.owner;
    }
    return new OptionPickerField<std::optional<qint64>>(field, items);
}

NumberField *calcField(const CalcField &field)
{
    NumberFieldOptions options;
    options.label = field.label;
    options.unit = field.unit;
    options.helper = field.helper;
    options.required = field.required;
    options.min = field.min;
    options.max = field.max;
    options.helpTerm = field.term;
    auto *number = new NumberField(options);
    // The object name falls back to the label, so changing a label also changes the name of a
    // field that sets none.
    number->setObjectName(field.name.isEmpty() ? field.label : field.name);
    if (!field.remembered.isEmpty())
        rememberInput(number->lineEdit(), field.remembered, field.fallback);
    return number;
}

// The page must not have a layout yet, as this installs its outer one. The bar options are moved
// into the app bar.
PageFrame makePage(QWidget *page, BrandAppBar::Options bar)
{
    PageFrame frame;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    frame.bar = new BrandAppBar(std::move(bar), page);
    outer->addWidget(frame.bar);
    frame.scroll = new QScrollArea(page);
    // The body follows the viewport's width, which lets wrapping text wrap instead of needing the
    // horizontal bar switched off below.
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    frame.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(frame.scroll);
    frame.column = new QVBoxLayout(body);
    frame.column->setContentsMargins(16, 8, 16, 16);
    frame.column->setSpacing(10);
    frame.scroll->setWidget(body);
    // The stretch gives the scroll area all height the app bar leaves.
    outer->addWidget(frame.scroll, 1);
    return frame;
}

} // namespace tool_parts
