#pragma once

#include "data/repository.h"

// A store over one mirrored table, kept in memory as one list of its live rows in a
// fixed order. `Entry` reads a row with `fromRow` and writes one with `toRow`.
template<class Entry>
class EntryListRepository : public Repository
{
public:
    void load() override
    {
        QString sql = QStringLiteral("SELECT * FROM %1 WHERE deleted_at IS NULL ORDER BY %2").arg(_table, _order);
        QVariantList args;
        if (_limit > 0) {
            sql += QStringLiteral(" LIMIT ?");
            args << _limit;
        }
        _entries = readRows<Entry>(_table, sql, args, &Entry::fromRow);
        notify();
    }

protected:
    // `order` is the ORDER BY clause of the load; `limit` > 0 keeps only that many rows.
    EntryListRepository(AppDatabase &db, const Clock &clock, QObject *parent, QString table, QString order,
                        int limit = 0)
        : Repository(db, clock, parent), _table(std::move(table)), _order(std::move(order)), _limit(limit)
    {
        SqlConnection::checkIdentifier(_table);
        watch({_table});
    }

    // Inserts the entry with a fresh uuid, then reloads; returns the new row id.
    qint64 insertEntry(const Entry &entry)
    {
        qint64 id = 0;
        write([&] { id = insertMirrored(_table, entry.toRow(clock())); });
        return id;
    }
    void softDeleteEntry(qint64 id)
    {
        softDelete(_table, id);
        load();
    }
    const QString &table() const { return _table; }

    QList<Entry> _entries;

private:
    const QString _table;
    const QString _order;
    const int _limit;
};
