#pragma once

#include <QString>

#include <functional>

class QLabel;
class QWidget;

// A card row of a practice list: icon, title, subtitle and a chevron; a tap anywhere
// (or Enter/Space with focus) runs `onTap`.
QWidget *practiceRow(const QString &icon, const QString &title, const QString &subtitle, std::function<void()> onTap);
// A 20 px icon for an app bar's icon slot.
QLabel *practiceIconLabel(const QString &icon);
