#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QPainter;

// The drawings of the Home section's icons (checklist marks, calendar arrows, bells,
// the event actions), added to the stock icon set. Each draws on the 24 grid with the
// painter's pen and brush in the icon colour; `filled` is false for the outlined form.
void addHomeIcons(QHash<QString, std::function<void(QPainter &, bool filled)>> &table);
