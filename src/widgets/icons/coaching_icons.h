#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QPainter;

// The drawings of the coaching section's icons (chat bubbles, the note, people,
// links, play, send, history, add), added to the stock icon set on the 24 grid.
void addCoachingIcons(QHash<QString, std::function<void(QPainter &, bool filled)>> &table);
