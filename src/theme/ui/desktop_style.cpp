/*
 * Wraps Qt's Fusion style and changes two of its answers, the dialog button layout and the focus
 * frame of buttons; every other request passes through to Fusion.
 */
#include "theme/ui/desktop_style.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QStyleFactory>

DesktopStyle::DesktopStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int DesktopStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const
{
    const int base = QProxyStyle::styleHint(hint, option, widget, returnData);
#ifndef Q_OS_WIN
    // Only the Windows answer is replaced: a desktop that reports KdeLayout, say, keeps it.
    // Windows builds leave this test out.
    if (hint == SH_DialogButtonLayout && base == QDialogButtonBox::WinLayout)
        return QDialogButtonBox::GnomeLayout;
#endif
    return base;
}

void DesktopStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    // The focus ring goes around every button the keys reach.
    if (element == PE_FrameFocusRect && qobject_cast<const QAbstractButton *>(widget))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
