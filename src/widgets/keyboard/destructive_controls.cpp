/*
 * Tells which controls the keyboard focus should avoid and looks for one it can land on. mark
 * stores its answer as a dynamic property on the widget itself, and isDestructive reads that
 * before it turns to a button's role and style. firstSafeControl walks the focus chain and leaves
 * the test of each candidate to FocusLanding.
 */
#include "widgets/keyboard/destructive_controls.h"

#include "widgets/keyboard/focus_landing.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QVariant>
#include <QWidget>

namespace DestructiveControls {

namespace {
constexpr const char *markProperty = "destructiveControl";
} // namespace

void mark(QWidget *control, bool ends)
{
    control->setProperty(markProperty, ends);
}

bool isDestructive(const QWidget *widget)
{
    if (!widget)
        return false;
    // The mark outranks the role, so a marked button counts even as a declining answer; a false
    // mark still leaves role and style to decide.
    if (widget->property(markProperty).toBool())
        return true;
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    if (!button)
        return false;
    // A question's declining answer ends nothing, whatever colour it wears.
    const auto *box = qobject_cast<const QDialogButtonBox *>(button->parentWidget());
    const QDialogButtonBox::ButtonRole role =
        box ? box->buttonRole(const_cast<QAbstractButton *>(button)) : QDialogButtonBox::InvalidRole;
    if (role == QDialogButtonBox::RejectRole)
        return false;
    return role == QDialogButtonBox::DestructiveRole
           || button->property("variant").toString().startsWith(QLatin1String("destructive"));
}

QWidget *firstSafeControl(QWidget *root, const QWidget *except)
{
    if (!root)
        return nullptr;
    // The focus chain is a ring through the whole window, so the walk ends on returning to root
    // and has to skip widgets outside it.
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (!root->isAncestorOf(w) || (except && except->isAncestorOf(w)))
            continue;
        if (FocusLanding::canLandOn(w))
            return w;
    }
    return nullptr;
}

} // namespace DestructiveControls
