#include "platform/keyring_with_file_fallback.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

namespace {

// "sign-in.json" notes the keyring's entry names in "sign-in.in-keyring.json".
QString keyringNamesPath(const QString &fallbackPath)
{
    const QFileInfo file(fallbackPath);
    return file.dir().filePath(file.completeBaseName() + QStringLiteral(".in-keyring.json"));
}

std::optional<QString> entryValue(const QJsonValue &entry)
{
    return entry.isString() ? std::optional<QString>(entry.toString()) : std::nullopt;
}

} // namespace

KeyringWithFileFallback::KeyringWithFileFallback(SecureStorage &keyring, QString fallbackPath)
    : _keyring(keyring), _file(fallbackPath), _keyringNames(keyringNamesPath(fallbackPath))
{
}

template<class F>
bool KeyringWithFileFallback::reachKeyring(F &&request)
{
    try {
        request();
    } catch (const SecureStorageNotAnswered &) {
        _mode = Mode::fileKeyringSilent;
        return false;
    } catch (const SecureStorageUnavailable &) {
        _mode = Mode::fileNoKeyring;
        return false;
    }
    return true;
}

void KeyringWithFileFallback::settleBeforeChange()
{
    if (_mode != Mode::unknown || !_file.exists())
        return;
    bool whole = false;
    if (reachKeyring([&] { whole = handOver(); }))
        _mode = whole ? Mode::keyring : Mode::fileHandOverRefused;
}

bool KeyringWithFileFallback::handOver(QJsonObject *handed)
{
    if (!_file.exists())
        return true;
    const QJsonObject kept = _file.entries();
    try {
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it.value().isString()) {
                // Noted first: a hand-over cut short leaves no keyring copy unnoted, so a
                // removal made while the file still serves is kept for the keyring.
                noteHeldByKeyring(it.key(), true);
                _keyring.write(it.key(), it.value().toString());
            } else if (it.value().isNull()) {
                _keyring.remove(it.key());
                noteHeldByKeyring(it.key(), false);
            }
        }
        _file.erase();
    } catch (const SecureStorageUnavailable &) {
        throw;
    } catch (const SecureStorageError &) {
        return false;
    }
    if (handed)
        *handed = kept;
    return true;
}

std::optional<QString> KeyringWithFileFallback::read(const QString &key)
{
    if (_mode == Mode::fileHandOverRefused) {
        // The file's copy is the newer one; what the file does not keep, the keyring may.
        if (const QJsonValue entry = _file.entries().value(key); !entry.isUndefined())
            return entryValue(entry);
    } else if (keptInFile()) {
        return readFile(key);
    }
    std::optional<QString> value;
    try {
        if (!reachKeyring([&] { value = _keyring.read(key); }))
            return readFile(key);
    } catch (const SecureStorageError &) {
        // The keyring refused this read: a copy the file keeps still counts.
        if (std::optional<QString> kept = _file.read(key))
            return kept;
        throw;
    }
    if (_mode == Mode::unknown) {
        // The keyring answers: it takes the file over before it serves the run.
        QJsonObject handed;
        bool whole = false;
        if (!reachKeyring([&] { whole = handOver(&handed); }))
            return readFile(key);
        _mode = whole ? Mode::keyring : Mode::fileHandOverRefused;
        // What the file kept is the newer copy, whether it went over or not.
        if (const QJsonValue entry = whole ? handed.value(key) : _file.entries().value(key); !entry.isUndefined())
            return entryValue(entry);
    }
    noteHeldByKeyring(key, value.has_value());
    return value;
}

void KeyringWithFileFallback::write(const QString &key, const QString &value)
{
    settleBeforeChange();
    if (!keptInFile() && reachKeyring([&] { _keyring.write(key, value); })) {
        _mode = Mode::keyring;
        noteHeldByKeyring(key, true);
        return;
    }
    _file.write(key, value);
}

void KeyringWithFileFallback::remove(const QString &key)
{
    settleBeforeChange();
    if (!keptInFile() && reachKeyring([&] { _keyring.remove(key); })) {
        _mode = Mode::keyring;
        noteHeldByKeyring(key, false);
        return;
    }
    // A keyring copy goes when the keyring takes the file over.
    if (_mode == Mode::fileHandOverRefused || heldByKeyring(key))
        _file.markRemoved(key);
    else
        _file.remove(key);
}

std::optional<QString> KeyringWithFileFallback::readFile(const QString &key)
{
    const QJsonValue entry = _file.entries().value(key);
    if (entry.isString())
        return entry.toString();
    if (entry.isUndefined() && heldByKeyring(key))
        throw SecureStorageError("the entry is kept in a keyring that cannot be read in this run");
    return std::nullopt;
}

bool KeyringWithFileFallback::heldByKeyring(const QString &key)
{
    try {
        return _keyringNames.read(key).has_value();
    } catch (const SecureStorageError &) {
        return false; // the note is a hint only
    }
}

void KeyringWithFileFallback::noteHeldByKeyring(const QString &key, bool held)
{
    if (heldByKeyring(key) == held)
        return;
    try {
        if (held)
            _keyringNames.write(key, QStringLiteral("1"));
        else
            _keyringNames.remove(key);
    } catch (const SecureStorageError &) {
        // Without the note a keyring that cannot be read reads as empty, as it always did.
    }
}
