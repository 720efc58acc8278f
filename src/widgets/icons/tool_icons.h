#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QPainter;

// The drawings of the tools' icons (the hub's tiles and the calculators' buttons:
// printer, banknote, hammer, level, filter, save, share ...), added to the stock icon
// set. Each draws on the 24 grid with the painter's pen and brush in the icon colour;
// `filled` is false for the outlined form.
void addToolIcons(QHash<QString, std::function<void(QPainter &, bool filled)>> &table);
