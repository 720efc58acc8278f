/*
 * Exercises the SQLite wrapper on a private in-memory database: typed values written and read
 * back, conflict handling, transactions, and the refusal of bad names, argument counts and SQL.
 * Before a test body runs, the fixture opens the database and creates a parent table and a child
 * table tied to it by a cascading foreign key, so no test sees rows of another.
 */
#include "data/sql_connection.h"

#include <gtest/gtest.h>

namespace {

class SqlConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.execute(QStringLiteral("PRAGMA foreign_keys = ON;"
                                  "CREATE TABLE parent (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE);"
                                  "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent(id) ON DELETE CASCADE, v REAL, b BLOB)"));
    }
    SqlConnection db{QStringLiteral(":memory:")};
};

TEST_F(SqlConnectionTest, InsertQueryUpdateDeleteRoundTripTypes)
{
    const qint64 id = db.insert(QStringLiteral("parent"), {{QStringLiteral("name"), QStringLiteral("Ann")}});
    EXPECT_EQ(id, 1);
    // The blob starts with a zero byte, so its length 2 is given outright; built from the bare
    // literal, the array would stop at that byte and be empty.
    db.insert(QStringLiteral("child"), {{QStringLiteral("parent_id"), id},
                                        {QStringLiteral("v"), 2.5},
                                        {QStringLiteral("b"), QByteArray("\x00\x01", 2)}});
    SqlQuery byParent;
    byParent.where = QStringLiteral("parent_id = ?");
    byParent.whereArgs = {id};
    auto rows = db.query(QStringLiteral("child"), byParent);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("v")).toDouble(), 2.5);
    EXPECT_EQ(rows[0].value(QStringLiteral("b")).toByteArray().size(), 2);

    EXPECT_EQ(db.update(QStringLiteral("child"), {{QStringLiteral("v"), QVariant()}}, QStringLiteral("id = ?"), {1}), 1);
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT v FROM child")).isValid());

    EXPECT_EQ(db.remove(QStringLiteral("parent"), QStringLiteral("id = ?"), {id}), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM child")).toInt(), 0) << "cascade";
}

TEST_F(SqlConnectionTest, ConflictAlgorithms)
{
    db.insert(QStringLiteral("parent"), {{QStringLiteral("name"), QStringLiteral("A")}});
    EXPECT_THROW(db.insert(QStringLiteral("parent"), {{QStringLiteral("name"), QStringLiteral("A")}}), SqlException);
    EXPECT_EQ(db.insert(QStringLiteral("parent"), {{QStringLiteral("name"), QStringLiteral("A")}}, ConflictAlgorithm::Ignore), -1);
    // Replace deletes the row that holds the name and inserts a new one, so the id moves past 1
    // while the row count stays at 1.
    const qint64 replaced = db.insert(QStringLiteral("parent"), {{QStringLiteral("name"), QStringLiteral("A")}},
                                      ConflictAlgorithm::Replace);
    EXPECT_GT(replaced, 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM parent")).toInt(), 1);
}

TEST_F(SqlConnectionTest, TransactionRollsBackOnThrowAndNestedSavepointsUndoAlone)
{
    EXPECT_THROW(db.transaction([&] {
        db.insert(QStringLiteral("parent"), {{QStringLiteral("name"), QStringLiteral("gone")}});
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM parent")).toInt(), 0);
    EXPECT_FALSE(db.inTransaction());

    db.transaction([&] {
        db.insert(QStringLiteral("parent"), {{QStringLiteral("name"), QStringLiteral("kept")}});
        try {
            // The inner failure is caught inside the outer body, so only the nested part is undone
            // and the outer transaction still commits: the names read back as "kept", not
            // "kept,inner".
            db.transaction([&] {
                db.insert(QStringLiteral("parent"), {{QStringLiteral("name"), QStringLiteral("inner")}});
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error &) {
        }
    });
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(name) FROM parent")).toString(), QStringLiteral("kept"));
}

TEST_F(SqlConnectionTest, RejectsNonIdentifiersAndWrongArgumentCounts)
{
    EXPECT_THROW(db.query(QStringLiteral("parent; DROP TABLE parent")), SqlException);
    EXPECT_THROW(db.insert(QStringLiteral("parent"), {{QStringLiteral("name) VALUES ('x'); --"), 1}}), SqlException);
    // One placeholder and no values: the mismatch must be an error, not a silent NULL.
    EXPECT_THROW(db.rawQuery(QStringLiteral("SELECT * FROM parent WHERE id = ?"), {}), SqlException);
    EXPECT_THROW(db.execute(QStringLiteral("NOT SQL")), SqlException);
}

} // namespace
