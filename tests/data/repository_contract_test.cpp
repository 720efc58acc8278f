/*
 * Pins down what every store inherits from Repository, using a small notes store on an in-memory
 * database. An edit goes through write(), which runs the statements as one unit, reloads the list
 * and so notifies once; if a statement throws, nothing is kept and nobody is notified. Deleting
 * only marks rows with a stamp, and that same stamp is what undo needs to bring them back. The
 * tests compare the reloaded list with raw SQL, and a last table covers how RowReader converts
 * single values.
 */
#include "common/test_support.h"
#include "data/repository.h"
#include "support/error_log.h"

#include <gtest/gtest.h>

namespace {

struct Note
{
    std::optional<qint64> id;
    QString title;
    QJsonObject meta;
    std::optional<qint64> updatedAt;

    // Reads columns by name. A value that can't be converted throws, and readRows() then skips and
    // logs that one row instead of failing the whole load.
    static Note fromRow(const SqlRow &row)
    {
        const RowReader r(row);
        return {r.integer(QStringLiteral("id")), r.text(QStringLiteral("title")),
                r.jsonObject(QStringLiteral("meta_json")), r.optInteger(QStringLiteral("updated_at"))};
    }
    // Leaves out id and uuid: the id is passed separately on update, and a row's uuid must never
    // change after the insert.
    SqlRow toRow() const
    {
        return {{QStringLiteral("title"), title},
                {QStringLiteral("meta_json"), sqlJson(meta)},
                {QStringLiteral("updated_at"), sqlValue(updatedAt)}};
    }
};

// A small store over two tables, standing for every real one.
class NoteRepository : public Repository
{
public:
    using Repository::Repository;

    // The one place that fills the list. Rows marked as deleted are left out, and ordering by id
    // lets the tests use fixed positions.
    void load() override
    {
        _notes = readRows<Note>(QStringLiteral("notes"),
                                QStringLiteral("SELECT * FROM notes WHERE deleted_at IS NULL ORDER BY id"), {},
                                &Note::fromRow);
        notify();
    }
    qint64 add(const Note &note)
    {
        qint64 id = 0;
        // The last argument is true for notes, which has a created_at column, and is left out for
        // note_items, which has none.
        write([&] { id = insertMirrored(QStringLiteral("notes"), note.toRow(), true); });
        return id;
    }
    void addItem(qint64 noteId)
    {
        // The row names only its parent; uuid and updated_at are NOT NULL and are filled in by
        // insertMirrored().
        write([&] { insertMirrored(QStringLiteral("note_items"), {{QStringLiteral("note_id"), noteId}}); });
    }
    void deleteItem(qint64 itemId)
    {
        // softDelete() neither reloads nor notifies by itself, so each caller follows it with
        // load().
        softDelete(QStringLiteral("note_items"), itemId);
        load();
    }
    void update(const Note &note)
    {
        // The note must come from a load or otherwise carry an id, since an empty one is
        // dereferenced here.
        write([&] { updateMirrored(QStringLiteral("notes"), note.toRow(), *note.id); });
    }
    qint64 remove(qint64 id)
    {
        // Note and items get the same stamp. The caller has to keep it, as undo() finds the rows
        // of this one delete by it.
        const qint64 stamp = softDelete(QStringLiteral("notes"), id, children());
        load();
        return stamp;
    }
    void undo(qint64 id, qint64 stamp)
    {
        restore(QStringLiteral("notes"), id, stamp, children());
        load();
    }
    // The first insert is valid and the second breaks the NOT NULL rule on title, so the error
    // comes when there is already something to roll back.
    void failingWrite()
    {
        write([&] {
            insertMirrored(QStringLiteral("notes"), {{QStringLiteral("title"), QStringLiteral("half")}}, true);
            insertMirrored(QStringLiteral("notes"), {{QStringLiteral("title"), QVariant()}}, true); // NOT NULL
        });
    }
    const QList<Note> &notes() const { return _notes; }

private:
    // Shared by remove() and undo(), so that both reach the same child tables.
    static std::vector<ChildLink> children() { return {{QStringLiteral("note_items"), QStringLiteral("note_id")}}; }
    QList<Note> _notes;
};

class RepositoryContract : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = AppDatabase::openFile(QStringLiteral(":memory:"));
        db->db().execute(QStringLiteral(
            "CREATE TABLE notes (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT NOT NULL UNIQUE, title TEXT NOT NULL,"
            " meta_json TEXT, created_at INTEGER, updated_at INTEGER NOT NULL, deleted_at INTEGER);"
            "CREATE TABLE note_items (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT NOT NULL UNIQUE,"
            " note_id INTEGER REFERENCES notes(id) ON DELETE CASCADE, updated_at INTEGER NOT NULL, deleted_at INTEGER)"));
        repo = std::make_unique<NoteRepository>(*db, clock);
    }
    int liveItems(qint64 noteId)
    {
        return db->db().scalar(QStringLiteral("SELECT count(*) FROM note_items WHERE note_id = ? AND deleted_at IS NULL"),
                               {noteId}).toInt();
    }

    FakeClock clock;
    std::unique_ptr<AppDatabase> db;
    // Declared after the database it refers to, so it is destroyed before it.
    std::unique_ptr<NoteRepository> repo;
};

TEST_F(RepositoryContract, InsertAndUpdateNotifyOnceStampAndKeepUuid)
{
    ChangeCounter changes(repo.get());
    const qint64 id = repo->add({std::nullopt, QStringLiteral("First"), {}, std::nullopt});
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(repo->notes().size(), 1);
    const QString uuid = db->db().scalar(QStringLiteral("SELECT uuid FROM notes WHERE id = ?"), {id}).toString();
    // The usual text form of a UUID without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(repo->notes()[0].updatedAt, clock.nowMs());

    clock.advanceMs(5000);
    Note changed = repo->notes()[0];
    changed.title = QStringLiteral("Renamed");
    // The edited copy still carries its loaded stamp: the save gives it the time of the change.
    repo->update(changed);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(repo->notes()[0].title, QStringLiteral("Renamed"));
    EXPECT_EQ(repo->notes()[0].updatedAt, clock.nowMs());
    EXPECT_EQ(db->db().scalar(QStringLiteral("SELECT uuid FROM notes WHERE id = ?"), {id}).toString(), uuid);

    // Saved unchanged, a row keeps its old stamp.
    const qint64 before = *repo->notes()[0].updatedAt;
    clock.advanceMs(5000);
    // The clock has moved on, so a save that stamped every row would be caught here. Only a real
    // change may renew the stamp.
    repo->update(repo->notes()[0]);
    EXPECT_EQ(repo->notes()[0].updatedAt, before);
}

TEST_F(RepositoryContract, SoftDeleteAndUndoRestoreExactlyTheRowsOneDeleteRemoved)
{
    const qint64 id = repo->add({std::nullopt, QStringLiteral("Parent"), {}, std::nullopt});
    repo->addItem(id);
    repo->addItem(id);
    repo->addItem(id);
    // Each delete needs a stamp of its own. If item 1 and the parent went in the same millisecond,
    // undo could not tell them apart and would revive all three items.
    clock.advanceMs(1000);
    repo->deleteItem(1); // deleted earlier, on its own
    EXPECT_EQ(liveItems(id), 2);

    clock.advanceMs(1000);
    ChangeCounter changes(repo.get());
    const qint64 stamp = repo->remove(id);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(repo->notes().isEmpty());
    EXPECT_EQ(liveItems(id), 0);
    const SqlRow row = db->db().rawQuery(QStringLiteral("SELECT deleted_at, updated_at FROM notes WHERE id = ?"), {id})[0];
    EXPECT_EQ(row.value(QStringLiteral("deleted_at")).toLongLong(), stamp);
    EXPECT_EQ(row.value(QStringLiteral("updated_at")).toLongLong(), stamp);

    clock.advanceMs(1000);
    repo->undo(id, stamp);
    EXPECT_EQ(repo->notes().size(), 1);
    EXPECT_EQ(liveItems(id), 2) << "the item deleted before stays deleted";
}

TEST_F(RepositoryContract, FailingWriteRollsBackAndDoesNotNotify)
{
    // Loaded before the counter exists, so that this notification isn't counted.
    repo->load();
    ChangeCounter changes(repo.get());
    EXPECT_THROW(repo->failingWrite(), SqlException);
    EXPECT_EQ(changes.count(), 0);
    // Zero, not one: the valid first insert is undone together with the failing one.
    EXPECT_EQ(db->db().scalar(QStringLiteral("SELECT count(*) FROM notes")).toInt(), 0);
}

TEST_F(RepositoryContract, UnreadableRowsAreSkippedAndLoggedWithoutChangingThem)
{
    repo->add({std::nullopt, QStringLiteral("Good"), QJsonObject{{QStringLiteral("a"), 1}}, std::nullopt});
    // Inserted past the store, which would not write broken JSON. The NULL in the third row is no
    // fault and reads as an empty object.
    db->db().execute(QStringLiteral(
        "INSERT INTO notes (uuid, title, meta_json, updated_at) VALUES ('u2', 'Broken', '{not json', 1);"
        "INSERT INTO notes (uuid, title, meta_json, updated_at) VALUES ('u3', 'Also good', NULL, 1)"));
    // Drops lines from earlier work, so that the single line expected below comes from this load.
    ErrorLog::instance().clear();
    repo->load();
    ASSERT_EQ(repo->notes().size(), 2);
    EXPECT_EQ(repo->notes()[0].meta.value(QStringLiteral("a")).toInt(), 1);
    EXPECT_EQ(repo->notes()[1].title, QStringLiteral("Also good"));
    ASSERT_EQ(ErrorLog::instance().lines().size(), 1);
    EXPECT_TRUE(ErrorLog::instance().lines()[0].contains(QStringLiteral("Load notes: column meta_json")));
    // The unreadable text stays in the database as it was; skipping a row must not cost its data.
    EXPECT_EQ(db->db().scalar(QStringLiteral("SELECT meta_json FROM notes WHERE uuid = 'u2'")).toString(),
              QStringLiteral("{not json"));
}

TEST(RowReader, TypedAccessTable)
{
    const SqlRow row{{QStringLiteral("n"), qint64(3)},     {QStringLiteral("s"), QStringLiteral("7")},
                     {QStringLiteral("bad"), QStringLiteral("x")}, {QStringLiteral("null"), QVariant()},
                     {QStringLiteral("r"), 2.5},            {QStringLiteral("arr_json"), QStringLiteral("[1,2]")}};
    const RowReader r(row);
    EXPECT_EQ(r.integer(QStringLiteral("n")), 3);
    // Text holding a number converts, and text that doesn't is an error, not 0.
    EXPECT_EQ(r.integer(QStringLiteral("s")), 7);
    EXPECT_EQ(r.optInteger(QStringLiteral("null")), std::nullopt);
    EXPECT_EQ(r.optInteger(QStringLiteral("absent")), std::nullopt);
    EXPECT_THROW(r.integer(QStringLiteral("bad")), RowReadError);
    // NULL is an error for a required integer but an empty result for an optional one.
    EXPECT_THROW(r.integer(QStringLiteral("null")), RowReadError);
    EXPECT_DOUBLE_EQ(r.real(QStringLiteral("r")), 2.5);
    EXPECT_EQ(r.textOr(QStringLiteral("null"), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(r.jsonArray(QStringLiteral("arr_json")).size(), 2);
    // Valid JSON of the wrong kind is refused too: an array is not an object.
    EXPECT_THROW(r.jsonObject(QStringLiteral("arr_json")), RowReadError);
    EXPECT_TRUE(r.jsonObject(QStringLiteral("null")).isEmpty());
    EXPECT_FALSE(r.flag(QStringLiteral("absent")));
}

} // namespace
