#pragma once

#include "platform/keyring_service.h"

// The system keyring (Secret Service, KWallet, Windows Credential Manager) through
// QtKeychain. Nothing is ever stored in the clear as the library's own fallback.
class QtKeychainService final : public KeyringService
{
public:
    explicit QtKeychainService(QString service);

    void start(Request request, const QString &key, const QString &value, Done done) override;

private:
    QString _service;
};
