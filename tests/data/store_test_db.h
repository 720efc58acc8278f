/*
 * Supplies two fixtures that open a new in-memory database before each test. One offers raw
 * inserts and queries beside a clock the test controls; the other takes the clock type as a
 * parameter and adds the archer and profile stores, built on that database and loaded.
 */
#pragma once
// A fresh in-memory database with the full schema and a fake clock, for store tests.

#include "common/test_support.h"
#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/profile_repository.h"

#include <gtest/gtest.h>

#include <memory>

class StoreTestDb : public ::testing::Test
{
protected:
    void SetUp() override { db = AppDatabase::openFile(QStringLiteral(":memory:")); }

    SqlConnection &sql() { return db->db(); }
    QVariant scalar(const QString &query, const QVariantList &args = {}) { return sql().scalar(query, args); }

    qint64 addBow(const QString &name = QStringLiteral("Bow"))
    {
        // Goes straight into the table, past the stores, so a store under test is not told of the
        // row.
        return sql().insert(QStringLiteral("bows"), {{QStringLiteral("name"), name}, {QStringLiteral("created_at"), 0}});
    }
    qint64 addArcher(const QString &name = QStringLiteral("Archer"))
    {
        return sql().insert(QStringLiteral("archers"), {{QStringLiteral("name"), name}, {QStringLiteral("created_at"), 0}});
    }
    QDateTime at(int hour, int minute = 0) const { return QDateTime(QDate(2026, 3, 14), QTime(hour, minute)); }

    FakeClock clock;
    std::unique_ptr<AppDatabase> db;
};

// The archer store and the profile store over a fresh in-memory database, both loaded.
template<class ClockType>
class ArcherStoresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = AppDatabase::openFile(QStringLiteral(":memory:"));
        // The profile store is handed the archer store, so the archer store has to exist first.
        // Members are destroyed in reverse order of declaration: stores, then database, then
        // clock.
        archers = std::make_unique<ArcherRepository>(*db, clock);
        profiles = std::make_unique<ProfileRepository>(*db, *archers, clock);
        archers->load();
        profiles->load();
    }
    QVariant scalar(const QString &query, const QVariantList &args = {}) { return db->db().scalar(query, args); }

    ClockType clock;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<ArcherRepository> archers;
    std::unique_ptr<ProfileRepository> profiles;
};
