#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps a second copy of the program away from the database while one runs: two
// copies would each hold rows in memory and overwrite each other's edits. The lock
// is a file beside the database; a copy that crashed leaves a lock that the next
// start recognises as stale and takes over.
class DatabaseLock
{
public:
    static constexpr const char *alreadyRunningText = "Quivora is already running.";

    // Takes the lock beside `databasePath` (creating its folder); nothing when another
    // running copy holds it. Never opens or creates the database itself.
    static std::unique_ptr<DatabaseLock> acquire(const QString &databasePath);

    explicit DatabaseLock(const QString &lockPath) : _file(lockPath) {}

private:
    QLockFile _file;
};
