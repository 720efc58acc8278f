#pragma once

#include "platform/session_file_storage.h"

class QJsonObject;

// The sign-in's storage (the session, the device id): the system keyring, or, for
// a run in which the keyring is missing, does not answer in time or has its prompt
// dismissed, a file only the user can read. Which one is settled by the first
// request of the run. A keyring that works again takes over what the file kept (the
// file only ever holds what was written while the keyring was away, so it is the
// newer copy), removals included, and the file goes. A keyring that refuses one
// request (locked, denied) is an error as before, never a reason to write the file;
// a copy the file still keeps is read all the same.
//
// Beside the file, the names (never the values) of the entries the keyring holds
// are noted, so that an entry kept in a keyring that cannot be read now is reported
// as unreadable rather than as missing.
class KeyringWithFileFallback final : public SecureStorage
{
public:
    KeyringWithFileFallback(SecureStorage &keyring, QString fallbackPath);

    // Nothing when neither holds the key; throws SecureStorageError when only a
    // keyring that cannot be read now holds it.
    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    // Whether this run keeps the sign-in in the file (known after the first request).
    bool keptInFile() const { return _mode == Mode::fileNoKeyring || _mode == Mode::fileKeyringSilent; }
    // Kept in the file because the keyring did not answer or its prompt was
    // dismissed, rather than because there is none.
    bool keyringSilent() const { return _mode == Mode::fileKeyringSilent; }
    const QString &fallbackPath() const { return _file.path(); }

private:
    enum class Mode { unknown, keyring, fileNoKeyring, fileKeyringSilent };

    // Runs `onKeyring` on the keyring unless the run already uses the file, or the
    // keyring turns out to be missing or silent; true when the keyring took it.
    // The first request the keyring takes hands it the file's entries (`adopted`).
    template<class F>
    bool onKeyring(F &&onKeyring, QJsonObject *adopted = nullptr);
    QJsonObject adoptFileEntries();
    std::optional<QString> readFile(const QString &key);
    bool heldByKeyring(const QString &key);
    void noteHeldByKeyring(const QString &key, bool held);

    SecureStorage &_keyring;
    SessionFileStorage _file;
    SessionFileStorage _keyringNames;
    Mode _mode = Mode::unknown;
};
