#pragma once

#include <QList>
#include <QString>

// A recurring practice session the reminder form offers and the AI coach picks
// from: its name and the usual days between two of them.
struct PracticeIdea
{
    QString name;
    int days = 0;
};

// The seven practice ideas, in the order every list shows them.
const QList<PracticeIdea> &practiceIdeas();
