#include "widgets/keyboard/focus_landing.h"

#include "widgets/keyboard/destructive_controls.h"
#include "widgets/keyboard/tap_keys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>

namespace {

bool isTypingField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QPlainTextEdit *>(widget)
           || (qobject_cast<const QTextEdit *>(widget) && !static_cast<const QTextEdit *>(widget)->isReadOnly());
}

constexpr char onlyByHand[] = "keysOnlyByHand";

bool landingCanTakeFocus(const QWidget *widget)
{
    return widget->isEnabled() && widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus)
           && !FocusLanding::isReachedOnlyByHand(widget) && !DestructiveControls::isDestructive(widget);
}

} // namespace

bool FocusLanding::isControl(const QWidget *widget)
{
    if (!widget || widget->isWindow() || !(widget->focusPolicy() & Qt::TabFocus))
        return false;
    if (isTypingField(widget) || qobject_cast<const QAbstractButton *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
        || qobject_cast<const QAbstractItemView *>(widget) || qobject_cast<const QTabBar *>(widget)
        || qobject_cast<const QTextEdit *>(widget))
        return true;
    // A card that opens on Enter or Space is a control.
    if (widget->findChild<TapKeys *>(QString(), Qt::FindDirectChildrenOnly))
        return true;
    // A scrolled frame or a stack holds controls; it is none itself.
    if (qobject_cast<const QAbstractScrollArea *>(widget) || qobject_cast<const QStackedWidget *>(widget))
        return false;
    // A plain frame or page of Qt's own that took the focus is a holder; a class of
    // the program's own that asks for Tab (a card, a picker field) is a control.
    const QMetaObject *meta = widget->metaObject();
    return meta != &QWidget::staticMetaObject && meta != &QFrame::staticMetaObject;
}

void FocusLanding::reachOnlyByHand(QWidget *part)
{
    part->setProperty(onlyByHand, true);
}

bool FocusLanding::isReachedOnlyByHand(const QWidget *widget)
{
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (w->property(onlyByHand).toBool())
            return true;
    return false;
}

bool FocusLanding::canLandOn(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && isControl(widget) && !isReachedOnlyByHand(widget)
           && !DestructiveControls::isDestructive(widget);
}

QWidget *FocusLanding::pageOf(QWidget *widget)
{
    QWidget *page = widget;
    while (!page->isWindow() && !qobject_cast<QStackedWidget *>(page->parentWidget()))
        page = page->parentWidget();
    return page;
}

QWidget *FocusLanding::firstControl(QWidget *root)
{
    if (!root)
        return nullptr;
    QWidget *firstOther = nullptr;
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (!root->isAncestorOf(w) || !landingCanTakeFocus(w) || !isControl(w))
            continue;
        if (isTypingField(w))
            return w;
        if (!firstOther)
            firstOther = w;
    }
    return firstOther;
}

bool FocusLanding::keysLostOrInside(const QWidget *part)
{
    const QWidget *focus = QApplication::focusWidget();
    return !isControl(focus) || (part && part->isAncestorOf(focus));
}

bool FocusLanding::keysLostOrInsideUnderDialog(const QWidget *part)
{
    if (keysLostOrInside(part))
        return true;
    const QWidget *dialog = QApplication::activeModalWidget();
    return part && dialog && dialog->window() != part->window() && part->isAncestorOf(part->window()->focusWidget());
}

void FocusLanding::whenNoDialogOpen(QObject *context, std::function<void()> then)
{
    QTimer::singleShot(0, context, [context, then = std::move(then)] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            then();
            return;
        }
        // The dialog queues its hand-back as it finishes; this comes after it.
        QObject::connect(
            dialog, &QDialog::finished, context, [context, then] { whenNoDialogOpen(context, then); },
            Qt::SingleShotConnection);
    });
}

void FocusLanding::focusFirstControlSoon(QWidget *root)
{
    const QPointer<QWidget> target(root);
    QTimer::singleShot(0, root, [target] {
        if (!target || !target->isVisible())
            return;
        const QWidget *focus = QApplication::focusWidget();
        if (focus && focus->window() != target->window())
            return; // another window has the keys
        QWidget *control = firstControl(target);
        // A page that placed the keys on a control itself keeps them there, unless
        // they went to a button while the page has a field to type into (a stack
        // hands them to its new page's first button, its Back).
        if (isControl(focus) && target->isAncestorOf(focus) && (isTypingField(focus) || !isTypingField(control)))
            return;
        if (control)
            control->setFocus(Qt::OtherFocusReason);
    });
}
