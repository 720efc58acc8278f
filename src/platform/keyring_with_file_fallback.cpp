#include "platform/keyring_with_file_fallback.h"

KeyringWithFileFallback::KeyringWithFileFallback(SecureStorage &keyring, QString fallbackPath)
    : _keyring(keyring), _file(std::move(fallbackPath))
{
}

template<class F>
bool KeyringWithFileFallback::onKeyring(F &&run)
{
    if (_mode == Mode::file)
        return false;
    try {
        run();
    } catch (const SecureStorageUnavailable &) {
        _mode = Mode::file;
        return false;
    }
    if (_mode == Mode::unknown) {
        _mode = Mode::keyring;
        adoptFileEntries();
    }
    return true;
}

void KeyringWithFileFallback::adoptFileEntries()
{
    if (!_file.exists())
        return;
    const QJsonObject kept = _file.entries();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it.value().isString() && !_keyring.read(it.key()))
            _keyring.write(it.key(), it.value().toString());
    _file.erase();
}

std::optional<QString> KeyringWithFileFallback::read(const QString &key)
{
    std::optional<QString> value;
    const bool first = _mode == Mode::unknown;
    if (onKeyring([&] { value = _keyring.read(key); })) {
        // An entry only the file had is in the keyring now.
        if (first && !value)
            value = _keyring.read(key);
        return value;
    }
    return _file.read(key);
}

void KeyringWithFileFallback::write(const QString &key, const QString &value)
{
    if (!onKeyring([&] { _keyring.write(key, value); }))
        _file.write(key, value);
}

void KeyringWithFileFallback::remove(const QString &key)
{
    if (!onKeyring([&] { _keyring.remove(key); }))
        _file.remove(key);
}
