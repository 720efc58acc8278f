#pragma once

#include "platform/secure_storage.h"

// Secure storage in the system keychain (Secret Service, KWallet, Windows
// Credential Manager) through QtKeychain. Each call runs its job to the end in a
// local event loop. Nothing is ever stored in the clear as a fallback.
class KeychainSecureStorage final : public SecureStorage
{
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("Quivora"));

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    QString _service;
};
