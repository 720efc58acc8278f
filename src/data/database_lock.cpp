#include "data/database_lock.h"

#include <QDir>
#include <QFileInfo>

std::unique_ptr<DatabaseLock> DatabaseLock::acquire(const QString &databasePath)
{
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    auto lock = std::make_unique<DatabaseLock>(databasePath + QStringLiteral(".lock"));
    // Held for the whole run: never stale by age, only when its owner is gone.
    lock->_file.setStaleLockTime(0);
    if (!lock->_file.tryLock(0))
        return nullptr;
    return lock;
}
