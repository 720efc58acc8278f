#pragma once

#include "platform/secure_storage.h"

#include <QHash>
#include <set>

// Secure storage kept in memory: the stand-in for tests and for systems without a
// keychain. `failOn` makes chosen operations fail, to exercise error paths.
class MemorySecureStorage final : public SecureStorage
{
public:
    enum class Operation { Read, Write, Remove };

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    void failOn(Operation operation, bool fail = true);
    // Every operation fails as on a system without a keyring.
    void makeUnavailable(bool unavailable = true) { _unavailable = unavailable; }
    // A write that reports success but stores nothing (a keychain that drops values).
    void dropWrites(bool drop = true) { _dropWrites = drop; }

    const QHash<QString, QString> &entries() const { return _entries; }

private:
    void check(Operation operation) const;

    QHash<QString, QString> _entries;
    std::set<Operation> _failing;
    bool _dropWrites = false;
    bool _unavailable = false;
};
