#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <utility>

class AppDatabase;
class SecureStorage;

// The AI providers, in this order; stored by name. `included` is the hosted
// coaching function and needs no key of the user's.
enum class AiProvider { included, claude, openai, gemini, deepseek, grok };

QString aiProviderName(AiProvider provider);
std::optional<AiProvider> aiProviderFromName(const QString &name);

// The preferred AI provider and the user's own API keys. Keys live only in the
// secure storage ("ai_provider", "ai_key_" + provider name), never in the
// database, and never in a log. Storage errors while loading stay inside; a key
// change the storage refuses throws SecureStorageError and changes nothing.
class AiSettings : public QObject
{
    Q_OBJECT
public:
    using Keys = std::map<AiProvider, std::optional<QString>>;

    AiSettings(AppDatabase &database, SecureStorage &storage, QObject *parent = nullptr);

    AiProvider provider() const { return _provider; }
    // Always maps `included` to "included"; the others to their key or nothing.
    const Keys &keys() const { return _keys; }

    // Reads the provider and keys, then moves a key left in the settings table by
    // older versions into the secure storage. Notifies once.
    void load();
    // Stores the `claude` key (trimmed; empty removes it) in the secure storage, then
    // keeps it and notifies. When the storage refuses, throws SecureStorageError and
    // keeps the old key in memory, without notifying.
    void setKey(const QString &key);
    // The preferred provider with its key when one is stored, else ("included", "included").
    std::pair<AiProvider, QString> routeFor() const;

signals:
    void changed();

private:
    // Writes the `claude` key and reads it back; false unless the storage holds it.
    bool storeClaudeKey(const std::optional<QString> &key);
    void moveLegacyKey();

    AppDatabase &_database;
    SecureStorage &_storage;
    AiProvider _provider = AiProvider::included;
    Keys _keys;
};
