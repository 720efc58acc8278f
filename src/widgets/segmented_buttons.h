#pragma once

#include <QList>

class QAbstractButton;
class QButtonGroup;
class QObject;

// Makes `buttons` (in their order side by side) one segmented control: checkable
// buttons of the "segment" variant with rounded outer ends, in one exclusive button
// group owned by `owner`. It takes one Tab stop, on its selected segment, and the
// arrows move the choice along it. Returns the group.
QButtonGroup *joinSegments(const QList<QAbstractButton *> &buttons, QObject *owner);
