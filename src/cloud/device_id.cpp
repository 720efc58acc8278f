/*
 * Hands out one identifier per installation, from the cache, from secure storage or newly made, in
 * that order. Storage and cache are process-wide, and changing the storage drops the cache.
 */
#include "cloud/device_id.h"

#include "platform/secure_storage.h"

#include <chrono>

namespace {

SecureStorage *g_storage = nullptr;
std::optional<QString> g_cached;

qint64 nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

void DeviceId::setStorage(SecureStorage *storage)
{
    g_storage = storage;
    g_cached.reset();
}

void DeviceId::withdrawStorage(const SecureStorage *storage)
{
    if (g_storage == storage)
        setStorage(nullptr);
}

void DeviceId::resetCache()
{
    g_cached.reset();
}

std::optional<QString> DeviceId::get()
{
    if (g_cached)
        return g_cached;
    g_cached = _fallback();
    return g_cached;
}

QString DeviceId::make(qint64 firstMicros, qint64 secondMicros)
{
    const quint64 t = quint64(secondMicros);
    // Folds the higher bits into the low 30, which take at most six base-36 digits. They aren't
    // padded, so the length can vary.
    const quint64 mixed = (t ^ (t >> 30)) & ((quint64(1) << 30) - 1);
    return QString::number(firstMicros, 36) + QString::number(mixed, 36);
}

std::optional<QString> DeviceId::_fallback()
{
    if (!g_storage)
        return std::nullopt;
    try {
        if (std::optional<QString> stored = g_storage->read(QLatin1String(storageKey)); stored && !stored->isEmpty())
            return stored;
        const QString id = make(nowMicros(), nowMicros());
        // Written before it is returned: if the write throws, the new id is discarded and never
        // cached.
        g_storage->write(QLatin1String(storageKey), id);
        return id;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
