#pragma once

#include "data/models/sight_mark_entry.h"
#include "data/repository.h"

// The sight-mark log (table `sight_marks`), shortest distance first. Distances are
// ordered by the bare number: yards and meters interleave by value.
class SightMarkRepository : public Repository
{
    Q_OBJECT
public:
    using Repository::Repository;

    void load() override;

    const QList<SightMarkEntry> &marks() const { return _marks; }
    // The bow's marks, shortest distance first.
    QList<SightMarkEntry> forBow(qint64 bowId) const;

    void add(const SightMarkEntry &entry);
    void remove(qint64 id);

private:
    QList<SightMarkEntry> _marks;
};
