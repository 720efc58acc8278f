#pragma once

#include "platform/session_file_storage.h"

class QJsonObject;

// The sign-in's storage (the session, the device id): the system keyring, or, for
// a run in which the keyring is missing, does not answer in time or has its prompt
// dismissed, a file only the user can read. Which one is settled by the first
// request of the run. A keyring that works again takes over what the file kept (the
// file only ever holds what was written while the keyring was away, so it is the
// newer copy), removals included, before it serves the run, and the file goes.
// That hand-over is whole or nothing: when the keyring refuses one of its writes,
// the file stays as it was and keeps this run's writes too, and the next start
// hands it over again. A keyring that refuses one request (locked, denied) is
// otherwise an error as before, never a reason to write the file; a copy the file
// still keeps is read all the same.
//
// Beside the file, the names (never the values) of the entries the keyring holds
// are noted, so that an entry kept in a keyring that cannot be read now is reported
// as unreadable rather than as missing, and a removal made while the file is in use
// reaches a keyring copy at the next hand-over.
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
    bool keptInFile() const { return _mode != Mode::unknown && _mode != Mode::keyring; }
    // Kept in the file because the keyring did not answer, had its prompt dismissed
    // or refused to take the file's entries over, rather than because there is none.
    bool keyringSilent() const { return _mode == Mode::fileKeyringSilent || _mode == Mode::fileHandOverRefused; }
    const QString &fallbackPath() const { return _file.path(); }

private:
    // fileHandOverRefused: the keyring answers, but refused to take over what the
    // file keeps; the file serves this run and the keyring is only read.
    enum class Mode { unknown, keyring, fileNoKeyring, fileKeyringSilent, fileHandOverRefused };

    // Runs `request` on the keyring; false, with the run moved to the file, when the
    // keyring turns out to be missing or silent.
    template<class F>
    bool reachKeyring(F &&request);
    // Settles the run before its first keyring write or removal: a file that is
    // there is handed over first. Nothing to do once settled.
    void settleBeforeChange();
    // Hands every entry of the file to the keyring and then erases the file; true
    // when all of it went (`handed` then holds it). False when the keyring refused
    // one entry or the file could not go: the file is left as it was.
    bool handOver(QJsonObject *handed = nullptr);
    std::optional<QString> readFile(const QString &key);
    bool heldByKeyring(const QString &key);
    void noteHeldByKeyring(const QString &key, bool held);

    SecureStorage &_keyring;
    SessionFileStorage _file;
    SessionFileStorage _keyringNames;
    Mode _mode = Mode::unknown;
};
