#include "widgets/form_actions.h"

#include "support/form_rules.h"
#include "theme/app_theme.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/form_check.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/navigation_stack.h"
#include "widgets/run_state.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringListModel>

namespace {

// Delete and Cancel: text buttons in the error colour (a style-sheet variant, so
// the application's button rule cannot fill them and a theme switch recolours them).
void useErrorText(QPushButton *button)
{
    button->setFlat(true);
    setButtonVariant(button, "destructiveText");
}

} // namespace

namespace {

void closePage(QWidget *widget, bool asked)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(w)) {
            dialog->reject();
            return;
        }
        if (NavigationStack *stack = NavigationStack::of(w); stack && stack->indexOf(w) > 0) {
            if (asked)
                stack->requestPop();
            else
                stack->pop();
            return;
        }
    }
}

// The page or sheet `widget` is part of: the widget just below its window or its page stack.
QWidget *formPage(QWidget *widget)
{
    QWidget *page = widget;
    while (page->parentWidget() && !page->isWindow() && !qobject_cast<QStackedWidget *>(page->parentWidget()))
        page = page->parentWidget();
    return page;
}

} // namespace

void closeCurrentPage(QWidget *widget) { closePage(widget, false); }

void requestCloseCurrentPage(QWidget *widget) { closePage(widget, true); }

FormActions::FormActions(FormActionsOptions options, QWidget *parent)
    : QWidget(parent),
      _options(std::move(options)),
      _cancel(new QPushButton(_options.cancelLabel, this)),
      _save(new QPushButton(_options.saveLabel, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 20, 0, 0);
    row->setSpacing(8);
    if (_options.onDelete) {
        _delete = new QPushButton(QStringLiteral("Delete"), this);
        DestructiveControls::mark(_delete);
        _delete->setIconSize(QSize(18, 18));
        useErrorText(_delete);
        connect(_delete, &QPushButton::clicked, this, &FormActions::askDelete);
        row->addWidget(_delete);
    }
    row->addStretch();
    useErrorText(_cancel);
    row->addWidget(_cancel);
    _save->setIconSize(QSize(18, 18));
    _save->setDefault(true);
    row->addWidget(_save);
    // Save stays itself while it saves: it keeps the keys and a press then saves nothing.
    _saving = new RunState(_save, nullptr, RunState::Ring::onPrimary);
    showIcons();
    connect(_cancel, &QPushButton::clicked, this, &FormActions::cancel);
    connect(_saving, &RunState::run, this, &FormActions::save);
}

void FormActions::save()
{
    if (!_options.onSave)
        return;
    QPointer<FormActions> self(this);
    _options.onSave();
    // A Save that found a problem leaves its form open and idle: the user is shown
    // the problem, wherever the form was scrolled to.
    if (self && isVisible() && !_busy)
        FormCheck::revealFirstInvalid(formPage(this));
}

void FormActions::setBusy(bool busy)
{
    _busy = busy;
    for (QPushButton *button : {_delete, _cancel}) {
        if (button)
            button->setEnabled(!busy);
    }
    _saving->setRunning(busy);
}

void FormActions::showIcons()
{
    // The icons take the colour of their button's text, in the current theme.
    const ColorScheme &colors = themeColors(this);
    const QColor disabledText = themeOf(palette()).disabledText();
    if (_delete)
        _delete->setIcon(stockIcon(QStringLiteral("delete"), rgba(colors.error)));
    _saving->setIdleIcon(stockIcon(QStringLiteral("check"), rgba(colors.onPrimary), disabledText), QSize(18, 18));
}

void FormActions::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        showIcons();
}

void FormActions::cancel()
{
    if (_options.onCancel)
        _options.onCancel();
    else
        requestCloseCurrentPage(this);
}

void FormActions::askDelete()
{
    // The answer comes only while this row lives.
    confirmDelete(this, _options.deleteTitle, _options.deleteMessage, [this](bool confirmed) {
        if (confirmed && _options.onDelete)
            _options.onDelete();
    });
}

AutocompleteTextField::AutocompleteTextField(const QString &label, const QStringList &options, QWidget *parent)
    : QLineEdit(parent), _options(options), _model(new QStringListModel(this)), _completer(new QCompleter(this))
{
    setAccessibleName(label);
    setPlaceholderText(label);
    _completer->setModel(_model);
    _completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    _completer->setWidget(this);
    _completer->popup()->setMaximumSize(320, 200);
    connect(_completer, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &choice) {
        setText(choice);
        _completer->popup()->hide();
    });
    connect(this, &QLineEdit::textEdited, this, &AutocompleteTextField::suggest);
}

QStringList AutocompleteTextField::currentSuggestions() const
{
    return _model->stringList();
}

void AutocompleteTextField::suggest(const QString &text)
{
    const QStringList suggestions = autocompleteSuggestions(_options, text);
    _model->setStringList(suggestions);
    if (suggestions.isEmpty()) {
        _completer->popup()->hide();
        return;
    }
    QRect under = rect();
    under.setWidth(std::min(320, width()));
    _completer->complete(under);
}
