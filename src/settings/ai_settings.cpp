/*
 * Holds the preferred AI provider and the API keys in memory, backed by the secure storage, and
 * picks the provider and key to use. load fills the memory and then moves an old `claude` key over
 * from the settings table. setKey and that move both write through storeClaudeKey, which reports
 * whether the change really took hold. Before load, only `included` has a key.
 */
#include "settings/ai_settings.h"

#include "data/app_database.h"
#include "platform/secure_storage.h"

#include <array>

namespace {

// Drives both the name lookup and the reading of keys: a provider missing here would not be
// recognised by name, nor its key loaded.
constexpr std::array allProviders = {AiProvider::included, AiProvider::claude,   AiProvider::openai,
                                     AiProvider::gemini,   AiProvider::deepseek, AiProvider::grok};
// The order in which routeFor falls back after the preferred provider.
constexpr std::array fallbackOrder = {AiProvider::included, AiProvider::claude, AiProvider::openai,
                                      AiProvider::gemini,   AiProvider::grok,   AiProvider::deepseek};

const QString providerKey = QStringLiteral("ai_provider");
const QString legacyKeySetting = QStringLiteral("anthropic_api_key");
const QString includedKey = QStringLiteral("included");

QString storageKey(AiProvider provider)
{
    // The provider name is part of the entry, as in "ai_key_claude", so renaming a provider would
    // lose sight of its stored key.
    return QStringLiteral("ai_key_") + aiProviderName(provider);
}

} // namespace

QString aiProviderName(AiProvider provider)
{
    switch (provider) {
    case AiProvider::included:
        return QStringLiteral("included");
    case AiProvider::claude:
        return QStringLiteral("claude");
    case AiProvider::openai:
        return QStringLiteral("openai");
    case AiProvider::gemini:
        return QStringLiteral("gemini");
    case AiProvider::deepseek:
        return QStringLiteral("deepseek");
    case AiProvider::grok:
        return QStringLiteral("grok");
    }
    return {};
}

std::optional<AiProvider> aiProviderFromName(const QString &name)
{
    for (AiProvider provider : allProviders) {
        if (aiProviderName(provider) == name)
            return provider;
    }
    return std::nullopt;
}

AiSettings::AiSettings(AppDatabase &database, SecureStorage &storage, QObject *parent)
    : QObject(parent), _database(database), _storage(storage)
{
    // This entry is never empty, which guarantees routeFor a result.
    _keys[AiProvider::included] = includedKey;
}

void AiSettings::load()
{
    bool readAll = false;
    try {
        // A missing or unknown name falls back to `included`.
        _provider = aiProviderFromName(_storage.read(providerKey).value_or(QString())).value_or(AiProvider::included);
        for (AiProvider provider : allProviders) {
            if (provider != AiProvider::included)
                _keys[provider] = _storage.read(storageKey(provider));
        }
        readAll = true;
    } catch (const SecureStorageError &) {
        // What was read so far stays.
    }
    // Only when the storage answered can it be trusted to receive the legacy key;
    // otherwise the settings row keeps it for the next start.
    if (readAll)
        moveLegacyKey();
    emit changed();
}

void AiSettings::moveLegacyKey()
{
    const std::optional<QString> legacy = _database.getSetting(legacyKeySetting);
    // An emptied row ends the move here, so it is done only once.
    if (!legacy || legacy->isEmpty())
        return;
    // Stays true when a `claude` key is already stored or the old value is only blanks; the row is
    // then emptied without writing a key.
    bool secured = true;
    if (!_keys[AiProvider::claude]) { // a stored key always wins over the legacy value
        const QString key = legacy->trimmed();
        if (!key.isEmpty()) {
            // Kept in memory even if storing fails, so the key works for this session while the
            // row waits for the next start.
            _keys[AiProvider::claude] = key;
            secured = storeClaudeKey(key);
        }
    }
    // Emptied only once the key is safely in the secure storage.
    if (secured)
        _database.setSetting(legacyKeySetting, QString());
}

void AiSettings::setKey(const QString &key)
{
    const QString trimmed = key.trimmed();
    std::optional<QString> value;
    if (!trimmed.isEmpty())
        value = trimmed;
    // The secure storage first: a key that seemed removed must not come back next start.
    if (!storeClaudeKey(value))
        throw SecureStorageError("The secure storage did not take the change of the AI key");
    _keys[AiProvider::claude] = value;
    emit changed();
}

bool AiSettings::storeClaudeKey(const std::optional<QString> &key)
{
    const QString entry = storageKey(AiProvider::claude);
    try {
        if (key)
            _storage.write(entry, *key);
        else
            _storage.remove(entry);
        // Comparing the optionals checks both cases: after a write the same text must come back,
        // after a removal nothing.
        return _storage.read(entry) == key;
    } catch (const SecureStorageError &) {
        return false;
    }
}

std::pair<AiProvider, QString> AiSettings::routeFor() const
{
    const auto keyOf = [this](AiProvider provider) -> std::optional<QString> {
        const auto it = _keys.find(provider);
        // A provider never loaded and one loaded without a key both count as having none.
        return it == _keys.end() ? std::nullopt : it->second;
    };
    if (const auto key = keyOf(_provider))
        return {_provider, *key};
    // With `gemini` preferred but no key for it, the loop stops at its first entry, `included`,
    // even if a `claude` key is stored.
    for (AiProvider provider : fallbackOrder) {
        if (const auto key = keyOf(provider))
            return {provider, *key};
    }
    return {AiProvider::included, includedKey};
}
