#pragma once

#include <QString>

#include <stdexcept>

// Every failure a store reports to its caller. Screens catch it and map `kind()` to
// their fixed sentence; the text is for the error log only.
//
//   try { store.save(item); }
//   catch (const StoreError &error) {
//       if (error.kind() == StoreError::Kind::Deleted) ... // "that item was deleted"
//   }
class StoreError : public std::runtime_error
{
public:
    enum class Kind {
        // The row an edit or delete names is no longer live (deleted elsewhere, or here
        // from another window): nothing was written.
        Deleted,
        // Another program kept the database file locked past the wait: nothing was written.
        Busy,
        // The disk or the file system refused the write (full, read-only, I/O error).
        Storage,
        // Anything else (a constraint, a malformed statement).
        Failed,
    };

    StoreError(Kind kind, const QString &message) : std::runtime_error(message.toStdString()), _kind(kind) {}
    Kind kind() const { return _kind; }

    // The error of an edit whose row is gone.
    static StoreError deleted(const QString &table, qint64 id)
    {
        return StoreError(Kind::Deleted, QStringLiteral("Row %1 of %2 was deleted").arg(id).arg(table));
    }

private:
    Kind _kind;
};
