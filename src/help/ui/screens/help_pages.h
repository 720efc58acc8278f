#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

// Pushes a help page on the navigation stack `from` belongs to; without one the page
// opens as a window of its own.
void pushHelpPage(QWidget *from, QWidget *page);

// Fills `page` with an app bar (Back shown even as the first page) over a scrolling
// column, and returns that column.
QVBoxLayout *helpPageColumn(QWidget *page, const QString &title, const QString &icon);

// Text styles of the help pages.
void setTextScale(QWidget *widget, double factor, int weight = 400);
