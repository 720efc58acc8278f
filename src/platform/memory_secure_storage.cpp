/*
 * Keeps entries in a hash and runs read, write and remove through check first, so a simulated
 * failure throws before anything is looked up or changed.
 */
#include "platform/memory_secure_storage.h"

std::optional<QString> MemorySecureStorage::read(const QString &key)
{
    check(Operation::Read);
    const auto it = _entries.constFind(key);
    if (it == _entries.constEnd())
        return std::nullopt;
    return *it;
}

void MemorySecureStorage::write(const QString &key, const QString &value)
{
    check(Operation::Write);
    if (!_dropWrites)
        _entries.insert(key, value);
}

void MemorySecureStorage::remove(const QString &key)
{
    check(Operation::Remove);
    _entries.remove(key);
}

void MemorySecureStorage::failOn(Operation operation, bool fail)
{
    if (fail)
        _failing.insert(operation);
    else
        _failing.erase(operation);
}

void MemorySecureStorage::check(Operation operation) const
{
    // Tested first, so a missing keyring wins over failOn: callers get SecureStorageUnavailable
    // even for an operation that is also marked as failing.
    if (_unavailable)
        throw SecureStorageUnavailable("no keyring on this system");
    if (_failing.count(operation))
        throw SecureStorageError("secure storage unavailable");
}
