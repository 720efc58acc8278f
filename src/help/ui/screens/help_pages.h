#pragma once

#include <QString>

class QLabel;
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

// A paragraph of plain text drawn with extra line spacing (`lineHeightPercent` of the
// font's line height). The text is escaped, so nothing in it is read as markup; spaces
// and single line breaks are kept as written.
QString spacedParagraphHtml(const QString &text, int lineHeightPercent);
QLabel *spacedParagraph(const QString &text, int lineHeightPercent, QWidget *parent);
