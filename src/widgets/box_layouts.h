#pragma once

#include <QString>

#include <vector>

class QLabel;
class QWidget;

// Small builders for the forms that screens assemble in code.

// The widgets side by side (hbox) or one under the other (vbox), without margins.
QWidget *hbox(const std::vector<QWidget *> &children, int spacing = 8);
QWidget *vbox(const std::vector<QWidget *> &children, int spacing = 8);

// A word-wrapped label in the style sheet's `role` (none: plain), its font scaled and,
// with a weight of 0 or more, set to that weight.
QLabel *styledText(const QString &text, const char *role = nullptr, double scale = 1.0, int weight = -1);
