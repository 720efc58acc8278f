#pragma once

#include "data/models/chrono_reading_entry.h"
#include "data/repository.h"

// The store of saved chronograph readings (table `chrono_readings`), newest first.
class ChronoReadingRepository : public Repository
{
    Q_OBJECT
public:
    using Repository::Repository;

    void load() override;

    const QList<ChronoReadingEntry> &readings() const { return _readings; }
    // The bow's readings, newest recorded first.
    QList<ChronoReadingEntry> forBow(qint64 bowId) const;

    void add(const ChronoReadingEntry &entry);
    void remove(qint64 id);

private:
    QList<ChronoReadingEntry> _readings;
};
