/*
 * Marks each button as a segment through dynamic properties and ties them together in an exclusive
 * group. Segments between the two ends get no "position".
 */
#include "widgets/segmented_buttons.h"

#include <QAbstractButton>
#include <QButtonGroup>

QButtonGroup *joinSegments(const QList<QAbstractButton *> &buttons, QObject *owner)
{
    auto *group = new QButtonGroup(owner);
    group->setExclusive(true);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        QAbstractButton *segment = buttons[i];
        segment->setCheckable(true);
        segment->setProperty("variant", QStringLiteral("segment"));
        if (i == 0)
            segment->setProperty("position", QStringLiteral("first"));
        else if (i == buttons.size() - 1)
            segment->setProperty("position", QStringLiteral("last"));
        // The id is the button's index, so three segments get 0, 1 and 2.
        group->addButton(segment, int(i));
    }
    return group;
}
