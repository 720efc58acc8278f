#pragma once

#include "platform/session_file_storage.h"

// The sign-in's storage: the system keyring, or, where the system has none, a
// file only the user can read. Which one is settled by the first request of the
// run. A keyring that works takes over what an earlier run kept in the file and
// the file goes; a keyring that refuses a request (locked, denied) is an error as
// before, never a reason to write the file.
class KeyringWithFileFallback final : public SecureStorage
{
public:
    KeyringWithFileFallback(SecureStorage &keyring, QString fallbackPath);

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    // Whether this run keeps the sign-in in the file (known after the first request).
    bool keptInFile() const { return _mode == Mode::file; }
    const QString &fallbackPath() const { return _file.path(); }

private:
    enum class Mode { unknown, keyring, file };

    // Runs `onKeyring` on the keyring unless the run already uses the file, or the
    // keyring turns out to be missing; true when the keyring took it.
    template<class F>
    bool onKeyring(F &&onKeyring);
    void adoptFileEntries();

    SecureStorage &_keyring;
    SessionFileStorage _file;
    Mode _mode = Mode::unknown;
};
