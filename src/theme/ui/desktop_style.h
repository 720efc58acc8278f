#pragma once

#include <QProxyStyle>

// The program's style: Fusion, with the button order of the desktop it runs on.
// Dialog buttons stand as the platform orders them, and where Qt knows no desktop
// (a bare X session reports Windows' order) as the Linux desktops and macOS do:
// Cancel first, the button that acts last. A focused button shows the program's
// focus ring around it, never the style's own dotted frame inside it as well.
class DesktopStyle : public QProxyStyle
{
    Q_OBJECT
public:
    DesktopStyle();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
