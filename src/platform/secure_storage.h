#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// A failure of the operating system's secure storage (locked, refused, missing).
class SecureStorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// No keyring to ask at all (no secret service running, no backend for this system),
// as opposed to a keyring that refused or failed one request.
class SecureStorageUnavailable : public SecureStorageError
{
public:
    using SecureStorageError::SecureStorageError;
};

// A keyring that is there but did not answer in time, or whose prompt the user
// dismissed: the run goes on without it.
class SecureStorageNotAnswered : public SecureStorageUnavailable
{
public:
    using SecureStorageUnavailable::SecureStorageUnavailable;
};

// The operating system's secure key/value storage for short texts (API keys, the
// device's fallback id). Calls complete before they return; failures throw
// SecureStorageError. Values never leave through logs or messages.
class SecureStorage
{
public:
    virtual ~SecureStorage() = default;

    // The stored text, or nothing when the key has no entry.
    virtual std::optional<QString> read(const QString &key) = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    // Deleting a key without an entry is not an error.
    virtual void remove(const QString &key) = 0;
};
