#pragma once

#include <QIcon>
#include <QPalette>
#include <QString>

// The icons of the practice pages: the shared stock icons where they exist, else a
// small drawing of our own in the same 24-unit grid.
QIcon practiceIcon(const QString &name, QPalette::ColorRole role = QPalette::WindowText);
QIcon practiceIcon(const QString &name, const QColor &color);

// The icon name a routine's icon name stands for: itself for the names the routines
// use, "self_improvement" for any other.
QString guidedIconName(const QString &name);
// The icon of a routine's icon name.
QIcon guidedIcon(const QString &name);
