#include "theme/ui/desktop_style.h"

#include <QDialogButtonBox>
#include <QStyleFactory>

DesktopStyle::DesktopStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int DesktopStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const
{
    const int base = QProxyStyle::styleHint(hint, option, widget, returnData);
#ifndef Q_OS_WIN
    if (hint == SH_DialogButtonLayout && base == QDialogButtonBox::WinLayout)
        return QDialogButtonBox::GnomeLayout;
#endif
    return base;
}
