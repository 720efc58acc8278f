#include "platform/keychain_secure_storage.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

// Starts the job and waits for its end; returns its error code.
QKeychain::Error runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

[[noreturn]] void fail(const char *operation, const QKeychain::Job &job)
{
    // The job's own error text names no value; keep only the operation and the code.
    const std::string what = std::string("secure storage ") + operation + " failed (code " +
                             std::to_string(int(job.error())) + ")";
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError: // no secret service on the session bus, or no bus at all
        throw SecureStorageUnavailable(what);
    default:
        throw SecureStorageError(what);
    }
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : _service(std::move(service)) {}

std::optional<QString> KeychainSecureStorage::read(const QString &key)
{
    QKeychain::ReadPasswordJob job(_service);
    job.setKey(key);
    switch (runJob(job)) {
    case QKeychain::NoError:
        return job.textData();
    case QKeychain::EntryNotFound:
        return std::nullopt;
    default:
        fail("read", job);
    }
}

void KeychainSecureStorage::write(const QString &key, const QString &value)
{
    QKeychain::WritePasswordJob job(_service);
    job.setKey(key);
    job.setTextData(value);
    if (runJob(job) != QKeychain::NoError)
        fail("write", job);
}

void KeychainSecureStorage::remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(_service);
    job.setKey(key);
    const QKeychain::Error error = runJob(job);
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        fail("delete", job);
}
