/*
 * Turns each keyring request into one QtKeychain job and its result into one answer. start() picks
 * the job by request, sets the key and returns without waiting; the job's finished signal later
 * maps the library's error to an outcome and hands it to the handler. Jobs share only the service
 * name.
 */
#include "platform/qt_keychain_service.h"

#include <qt6keychain/keychain.h>

namespace {

KeyringService::Outcome keychainOutcome(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return KeyringService::Outcome::done;
    case QKeychain::EntryNotFound:
        return KeyringService::Outcome::notFound;
    case QKeychain::AccessDeniedByUser:
        return KeyringService::Outcome::dismissed;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError: // no secret service on the session bus, or no bus at all
        return KeyringService::Outcome::unavailable;
    // Both reach the return below, as does a code this switch doesn't list: the request failed
    // although a keyring was there.
    case QKeychain::AccessDenied:
    case QKeychain::CouldNotDeleteEntry:
        break;
    }
    return KeyringService::Outcome::refused;
}

// The value matters for a write only; reads and removals ignore it.
QKeychain::Job *makeKeychainJob(KeyringService::Request request, const QString &service, const QString &value)
{
    switch (request) {
    case KeyringService::Request::read:
        return new QKeychain::ReadPasswordJob(service);
    case KeyringService::Request::write: {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setTextData(value);
        return job;
    }
    case KeyringService::Request::remove:
        break;
    }
    return new QKeychain::DeletePasswordJob(service);
}

} // namespace

QtKeychainService::QtKeychainService(QString service) : _service(std::move(service)) {}

void QtKeychainService::start(Request request, const QString &key, const QString &value, Done done)
{
    QKeychain::Job *job = makeKeychainJob(request, _service, value);
    job->setKey(key);
    job->setInsecureFallback(false);
    // The job deletes itself once it finishes, also when its caller stopped waiting
    // for it (a prompt answered long after).
    job->setAutoDelete(true);
    // Connected before start() so the end of the job can't be missed. The text stays empty unless
    // a read succeeded.
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job *finished) {
        KeyringService::Answer answer{keychainOutcome(finished->error()), {}};
        if (const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished); read && answer.outcome == KeyringService::Outcome::done)
            answer.text = read->textData();
        done(answer);
    });
    job->start();
}
