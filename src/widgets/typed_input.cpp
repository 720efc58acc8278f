#include "widgets/typed_input.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

namespace {

// The dynamic properties a field carries: kept input, and the value it held when
// it first took the keys.
constexpr const char *keptProperty = "quivoraInputKept";
constexpr const char *firstValueProperty = "quivoraTypedBefore";

// A field marked, or one on a part of the window marked as a whole.
bool isKept(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->property(keptProperty).toBool())
            return true;
    return false;
}

// The field a widget with the keys belongs to: a spin box's or a list's own line
// answers through its owner.
QWidget *fieldOf(QWidget *widget)
{
    if (qobject_cast<QLineEdit *>(widget)) {
        QWidget *owner = widget->parentWidget();
        if (qobject_cast<QAbstractSpinBox *>(owner) || qobject_cast<QComboBox *>(owner))
            return owner;
    }
    return widget;
}

// What `widget` holds as a field that takes typed text; nothing for any other widget.
std::optional<QString> typedValue(const QWidget *widget)
{
    if (isKept(widget))
        return std::nullopt;
    if (const auto *line = qobject_cast<const QLineEdit *>(widget)) {
        const QWidget *owner = line->parentWidget();
        if (line->isReadOnly() || qobject_cast<const QAbstractSpinBox *>(owner) || qobject_cast<const QComboBox *>(owner))
            return std::nullopt;
        return line->text();
    }
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->isReadOnly() ? std::nullopt : std::optional<QString>(plain->toPlainText());
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return rich->isReadOnly() ? std::nullopt : std::optional<QString>(rich->toPlainText());
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return spin->isReadOnly() ? std::nullopt : std::optional<QString>(spin->text());
    if (const auto *combo = qobject_cast<const QComboBox *>(widget); combo && combo->isEditable())
        return combo->currentText();
    return std::nullopt;
}

// The widgets under `root` in its own window: a dialog opened with a widget of it
// as parent (a file picker) holds its own fields, none of `root`'s.
QList<QWidget *> ownWidgets(const QWidget *root)
{
    QList<QWidget *> own = root->findChildren<QWidget *>();
    const QWidget *window = root->window();
    own.removeIf([window](const QWidget *w) { return w->window() != window; });
    return own;
}

} // namespace

std::optional<QString> fieldValue(const QWidget *widget)
{
    if (isKept(widget))
        return std::nullopt;
    if (std::optional<QString> typed = typedValue(widget))
        return typed;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
        || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return std::nullopt; // read-only, or the line inside a spin box or a list
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && button->isCheckable())
        return QString::number(button->isChecked());
    if (const auto *slider = qobject_cast<const QAbstractSlider *>(widget); slider && !qobject_cast<const QScrollBar *>(widget))
        return QString::number(slider->value());
    return std::nullopt;
}

QStringList enteredValues(const QWidget *root)
{
    QStringList values;
    for (const QWidget *w : ownWidgets(root))
        if (std::optional<QString> value = fieldValue(w))
            values << *value;
    return values;
}

void markInputKept(QWidget *part)
{
    part->setProperty(keptProperty, true);
}

bool changedTypedText(const QWidget *field)
{
    const QVariant before = field->property(firstValueProperty);
    if (!before.isValid())
        return false;
    const std::optional<QString> now = typedValue(field);
    return now && *now != before.toString();
}

bool holdsTypedInput(const QWidget *root)
{
    const QList<QWidget *> fields = ownWidgets(root);
    return std::any_of(fields.begin(), fields.end(), changedTypedText);
}

void forgetTypedInput(QWidget *root)
{
    for (QWidget *w : root->findChildren<QWidget *>())
        w->setProperty(firstValueProperty, QVariant());
}

TypedInputWatch::TypedInputWatch(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
    if (QWidget *focus = QApplication::focusWidget())
        remember(focus);
}

TypedInputWatch::~TypedInputWatch()
{
    qApp->removeEventFilter(this);
}

bool TypedInputWatch::eventFilter(QObject *watched, QEvent *event)
{
    // Before the field handles the event: what it held before the user typed.
    const QEvent::Type type = event->type();
    if ((type == QEvent::FocusIn || type == QEvent::KeyPress || type == QEvent::InputMethod) && watched->isWidgetType())
        remember(static_cast<QWidget *>(watched));
    return false;
}

void TypedInputWatch::remember(QWidget *widget)
{
    QWidget *field = fieldOf(widget);
    if (field->property(firstValueProperty).isValid())
        return;
    if (const std::optional<QString> value = typedValue(field))
        field->setProperty(firstValueProperty, *value);
}
