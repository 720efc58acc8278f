#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QPainter;

// The drawings of the help system's icons (guide icons, the tutorial cap, the terms
// search, the menu book ...), added to the stock icon set. Each draws on the 24 grid
// with the painter's pen and brush in the icon colour; `filled` is false for the
// outlined form.
void addHelpIcons(QHash<QString, std::function<void(QPainter &, bool filled)>> &table);
