#pragma once

#include "platform/keyring_service.h"
#include "platform/secure_storage.h"

#include <chrono>
#include <memory>
#include <optional>

// Secure storage in the system keyring. Each call waits for its answer in a local
// event loop, at most `answerLimit`. A keyring that does not answer in time, whose
// prompt the user dismisses, or that is not there is not asked again for the rest
// of the run: every later call fails at once (SecureStorageNotAnswered or
// SecureStorageUnavailable), so a start never waits on it twice nor prompts again.
class KeychainSecureStorage final : public SecureStorage
{
public:
    static constexpr std::chrono::milliseconds answerLimit{1500};

    // The system keyring through QtKeychain.
    explicit KeychainSecureStorage(QString service = QStringLiteral("Quivora"));
    explicit KeychainSecureStorage(std::unique_ptr<KeyringService> keyring,
                                   std::chrono::milliseconds limit = answerLimit);
    ~KeychainSecureStorage() override;

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    // The keyring's answer to one request; throws when it gave none or a failure.
    KeyringService::Answer ask(KeyringService::Request request, const QString &key, const QString &value = {});
    enum class Absence { notAnswered, missing };
    [[noreturn]] void throwAbsent(const char *operation) const;

    std::unique_ptr<KeyringService> _keyring;
    std::chrono::milliseconds _limit;
    // Set once the keyring is no longer asked in this run, and why.
    std::optional<Absence> _absent;
};
