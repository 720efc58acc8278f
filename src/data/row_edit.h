#pragma once

#include "data/sql_connection.h"
#include "support/clock.h"

#include <QStringList>

// A form's edit of one stored row, told apart from what other writers (a sync that
// pulled another device's change, another page) did to the row while the form was
// open.
//
// `opened` is the row as the form would have written it right after it opened,
// `edited` the row it writes at Save, both made by the same code from the form's
// fields, so that a value the form only reformats counts as unchanged. The columns
// in which they differ are the user's changes; `onto` puts exactly those on the row
// as it is stored at Save, every other column keeps the stored value. A column that
// both changed keeps the user's value. The bookkeeping columns (id, uuid, stamps)
// are never the user's.
class RowEdit
{
public:
    RowEdit(SqlRow opened, SqlRow edited);

    // The edit between two states of a model, through its `toRow`.
    template<class Model>
    static RowEdit between(const Model &opened, const Model &edited)
    {
        return RowEdit(opened.toRow(Clock::system()), edited.toRow(Clock::system()));
    }

    // The columns the user changed, by name.
    QStringList changedColumns() const;
    bool changed(const QString &column) const { return changedColumns().contains(column); }
    // `stored` with the user's changes on it.
    SqlRow onto(SqlRow stored) const;

    static bool isBookkeeping(const QString &column);

private:
    SqlRow _opened;
    SqlRow _edited;
};
