#pragma once

#include <QString>

#include <optional>

class SecureStorage;

// The installation's stable identifier, kept in secure storage under
// "device_fallback_id": lower-case base-36 text of about 16 characters. Sent with
// the registration check, the account deletion and every usage event.
class DeviceId
{
public:
    static constexpr const char *storageKey = "device_fallback_id";

    // Start-up hands over the secure storage; without one there is no id.
    static void setStorage(SecureStorage *storage);
    // The owner of `storage` withdraws it before it goes; another storage stays.
    static void withdrawStorage(const SecureStorage *storage);

    // The cached id; otherwise read or made (and cached). Nothing when secure
    // storage fails, and then a later call tries again.
    static std::optional<QString> get();

    // Forgets the cached id (tests that start a new "run").
    static void resetCache();

    // A new identifier made from two readings of the clock in microseconds.
    static QString make(qint64 firstMicros, qint64 secondMicros);

private:
    static std::optional<QString> _fallback();
};
