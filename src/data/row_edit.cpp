/*
 * Compares two snapshots of a row column by column and lays the differences over a third row. onto
 * takes its columns from changedColumns, which leaves out those named by isBookkeeping.
 */
#include "data/row_edit.h"

RowEdit::RowEdit(SqlRow opened, SqlRow edited) : _opened(std::move(opened)), _edited(std::move(edited)) {}

bool RowEdit::isBookkeeping(const QString &column)
{
    static const QStringList columns = {QStringLiteral("id"), QStringLiteral("uuid"), QStringLiteral("created_at"),
                                        QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
    return columns.contains(column);
}

QStringList RowEdit::changedColumns() const
{
    QStringList columns;
    for (auto column = _edited.cbegin(); column != _edited.cend(); ++column) {
        if (isBookkeeping(column.key()))
            continue;
        const auto opened = _opened.constFind(column.key());
        // A column absent from the opened row counts as changed, even with a null value.
        if (opened == _opened.cend() || *opened != column.value())
            columns << column.key();
    }
    return columns;
}

SqlRow RowEdit::onto(SqlRow stored) const
{
    for (const QString &column : changedColumns())
        stored.insert(column, _edited.value(column));
    return stored;
}
