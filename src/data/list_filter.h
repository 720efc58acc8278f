#pragma once

#include <QList>

// The items of `list` for which `keep` holds, in list order.
template<class T, class Keep>
QList<T> filtered(const QList<T> &list, Keep keep)
{
    QList<T> result;
    for (const T &item : list) {
        if (keep(item))
            result.append(item);
    }
    return result;
}
