#include "widgets/keyboard/desktop_keys.h"

#include "widgets/expand_tile.h"
#include "widgets/form_actions.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/focus_landing.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace {

bool isOneLineField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

// The save button of the form that holds `field`: the nearest page or dialog
// above it with exactly one shown button row.
QPushButton *formSaveButton(QWidget *field)
{
    for (QWidget *w = field ? field->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w->property("ownsEnter").toBool())
            return nullptr; // a part of the page that answers Enter itself
        QList<FormActions *> rows;
        for (FormActions *row : w->findChildren<FormActions *>())
            if (row->isVisibleTo(w->window()))
                rows << row;
        if (rows.size() == 1)
            return rows.front()->saveButton();
        if (rows.size() > 1 || w->isWindow() || qobject_cast<QDialog *>(w))
            return nullptr;
    }
    return nullptr;
}

// Qt's own dialogs (files, printing, page set-up, colours, fonts) label their
// buttons themselves, mnemonics included ("P&roperties", "&Options >>").
bool insideQtsOwnDialog(const QWidget *widget)
{
    static const char *const qtDialogs[] = {"QFileDialog", "QAbstractPrintDialog", "QPageSetupDialog",
                                            "QPrintPreviewDialog", "QColorDialog", "QFontDialog"};
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->isWindow())
            for (const char *name : qtDialogs)
                if (w->inherits(name))
                    return true;
    return false;
}

// A button that deletes or discards: never the one the keys start on.
bool isDestructive(const QWidget *widget)
{
    return DestructiveControls::isDestructive(widget);
}

// The button of `dialog` that declines: the reject role of its button box.
QAbstractButton *declineButtonOf(QDialog *dialog)
{
    for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
        for (QAbstractButton *button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::RejectRole && button->isVisibleTo(dialog))
                return button;
    return nullptr;
}

// A question whose default answer ends something (signs out, deletes) answers
// Enter with its declining button instead.
void keepDefaultSafe(QDialog *dialog)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (!button->isDefault() || !isDestructive(button))
            continue;
        if (auto *decline = qobject_cast<QPushButton *>(declineButtonOf(dialog))) {
            button->setDefault(false);
            decline->setDefault(true);
        }
    }
}

// Whether Qt moves the keys along the Tab order when an arrow is pressed on
// `button`: a push or tool button of no button group, exclusive set or item view.
bool arrowsTab(const QAbstractButton *button)
{
    if (!button || button->autoExclusive() || button->group())
        return false;
    const QWidget *parent = button->parentWidget();
    return !(parent && qobject_cast<const QAbstractItemView *>(parent->parentWidget()));
}

// The control Tab (`forward`) or Shift+Tab takes the keys to from `from`.
QWidget *tabNeighbour(QWidget *from, bool forward)
{
    const QWidget *window = from->window();
    for (QWidget *w = forward ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w->window() == window && w->isEnabled() && w->isVisibleTo(window) && !w->focusProxy()
            && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

} // namespace

DesktopKeys::DesktopKeys(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *button = qobject_cast<QPushButton *>(widget); button && !button->isDefault())
            button->setAutoDefault(false);
}

DesktopKeys::~DesktopKeys()
{
    qApp->removeEventFilter(this);
}

bool DesktopKeys::isEnter(const QKeyEvent &key)
{
    Qt::KeyboardModifiers mods = key.modifiers();
    mods.setFlag(Qt::KeypadModifier, false);
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

bool DesktopKeys::submitFormOf(QWidget *field)
{
    QPushButton *save = formSaveButton(field);
    if (!save || !save->isEnabled() || !save->isVisible())
        return false;
    save->click();
    return true;
}

QKeySequence DesktopKeys::quitKeys()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Q);
}

QString DesktopKeys::literalText(const QString &text)
{
    QString rest = text;
    rest.remove(QStringLiteral("&&"));
    if (!rest.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            out += QStringLiteral("&&");
            ++i;
        } else if (text[i] == QLatin1Char('&')) {
            out += QStringLiteral("&&");
        } else {
            out += text[i];
        }
    }
    return out;
}

void DesktopKeys::focusFirstField(QDialog *dialog)
{
    keepDefaultSafe(dialog);
    QWidget *focus = dialog->focusWidget();
    if (focus && !qobject_cast<QAbstractButton *>(focus) && FocusLanding::isControl(focus))
        return; // the dialog chose a field itself
    for (QWidget *w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
        if (dialog->isAncestorOf(w) && isOneLineField(w) && w->isEnabled() && w->isVisibleTo(dialog)
            && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (insideQtsOwnDialog(dialog) || (FocusLanding::isControl(focus) && !isDestructive(focus)))
        return;
    // No field: the keys start on the dialog's default button, else its first
    // control, never on a frame and never on a button that deletes.
    QWidget *start = nullptr;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->isDefault() && button->isVisibleTo(dialog) && button->isEnabled())
            start = button;
    if (!start)
        start = FocusLanding::firstControl(dialog);
    if (!start || isDestructive(start))
        start = declineButtonOf(dialog);
    if (start)
        start->setFocus(Qt::OtherFocusReason);
}

bool DesktopKeys::keepsArrowInPage(QWidget *focus, const QKeyEvent &key)
{
    if (key.modifiers() & ~Qt::KeypadModifier)
        return false;
    const bool forward = key.key() == Qt::Key_Right || key.key() == Qt::Key_Down;
    if (!forward && key.key() != Qt::Key_Left && key.key() != Qt::Key_Up)
        return false;
    if (!arrowsTab(qobject_cast<QAbstractButton *>(focus)))
        return false;
    const QWidget *page = FocusLanding::pageOf(focus);
    const QWidget *next = tabNeighbour(focus, forward);
    return next && page != next && !page->isAncestorOf(next);
}

bool DesktopKeys::hasQtsOwnText(const QAbstractButton *button)
{
    const auto *box = qobject_cast<const QDialogButtonBox *>(button->parentWidget());
    return (box && box->standardButton(const_cast<QAbstractButton *>(button)) != QDialogButtonBox::NoButton)
           || insideQtsOwnDialog(button);
}

void DesktopKeys::showAmpersands(QWidget *widget)
{
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (hasQtsOwnText(button))
            return;
        if (const QString text = literalText(button->text()); text != button->text())
            button->setText(text);
    } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            if (const QString text = literalText(tabs->tabText(i)); text != tabs->tabText(i))
                tabs->setTabText(i, text);
    }
}

bool DesktopKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button && event->type() == QEvent::Polish && !button->isDefault())
            button->setAutoDefault(false);
        if (watched->isWidgetType())
            showAmpersands(static_cast<QWidget *>(watched));
        if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && event->type() == QEvent::Show)
            focusFirstField(dialog);
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    QWidget *focus = QApplication::focusWidget();
    auto *widget = static_cast<QWidget *>(watched);
    if (widget == focus && keepsArrowInPage(widget, *key)) {
        key->accept();
        return true;
    }
    if (!isEnter(*key) || key->isAutoRepeat())
        return false;
    if (widget == focus) {
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (button
            && (qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button)
                || qobject_cast<ExpandTile *>(button))) {
            if (button->isEnabled())
                button->click();
            key->accept();
            return true;
        }
        return false;
    }
    // The key is on its way up from a field that did not take it.
    if (focus && isOneLineField(focus) && widget->isAncestorOf(focus) && submitFormOf(focus)) {
        key->accept();
        return true;
    }
    return false;
}
