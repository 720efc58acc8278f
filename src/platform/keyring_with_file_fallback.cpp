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

} // namespace

KeyringWithFileFallback::KeyringWithFileFallback(SecureStorage &keyring, QString fallbackPath)
    : _keyring(keyring), _file(fallbackPath), _keyringNames(keyringNamesPath(fallbackPath))
{
}

template<class F>
bool KeyringWithFileFallback::onKeyring(F &&run, QJsonObject *adopted)
{
    if (keptInFile())
        return false;
    try {
        run();
    } catch (const SecureStorageNotAnswered &) {
        _mode = Mode::fileKeyringSilent;
        return false;
    } catch (const SecureStorageUnavailable &) {
        _mode = Mode::fileNoKeyring;
        return false;
    }
    if (_mode == Mode::unknown) {
        _mode = Mode::keyring;
        const QJsonObject entries = adoptFileEntries();
        if (adopted)
            *adopted = entries;
    }
    return true;
}

QJsonObject KeyringWithFileFallback::adoptFileEntries()
{
    if (!_file.exists())
        return {};
    const QJsonObject kept = _file.entries();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it.value().isString()) {
            _keyring.write(it.key(), it.value().toString());
            noteHeldByKeyring(it.key(), true);
        } else if (it.value().isNull()) {
            _keyring.remove(it.key());
            noteHeldByKeyring(it.key(), false);
        }
    }
    _file.erase();
    return kept;
}

std::optional<QString> KeyringWithFileFallback::read(const QString &key)
{
    std::optional<QString> value;
    QJsonObject adopted;
    try {
        if (!onKeyring([&] { value = _keyring.read(key); }, &adopted))
            return readFile(key);
    } catch (const SecureStorageError &) {
        // The keyring refused this read: a copy the file keeps still counts.
        if (std::optional<QString> kept = _file.read(key))
            return kept;
        throw;
    }
    // What the file handed over on this first request is the newer copy.
    if (const QJsonValue entry = adopted.value(key); !entry.isUndefined())
        return entry.isString() ? std::optional<QString>(entry.toString()) : std::nullopt;
    noteHeldByKeyring(key, value.has_value());
    return value;
}

void KeyringWithFileFallback::write(const QString &key, const QString &value)
{
    if (onKeyring([&] { _keyring.write(key, value); }))
        noteHeldByKeyring(key, true);
    else
        _file.write(key, value);
}

void KeyringWithFileFallback::remove(const QString &key)
{
    if (onKeyring([&] { _keyring.remove(key); }))
        noteHeldByKeyring(key, false);
    else if (heldByKeyring(key))
        _file.markRemoved(key); // the keyring's copy goes when it answers again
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
