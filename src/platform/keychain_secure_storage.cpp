/*
 * Makes an asynchronous keyring look synchronous: read, write and remove go through ask, which
 * starts a request and runs a local event loop until the answer or the time limit. Outcomes become
 * return values or exceptions. A dismissed, unanswered or unavailable request is remembered in
 * _absent, and later calls then throw before reaching the keyring. A refusal fails only its own
 * request.
 */
#include "platform/keychain_secure_storage.h"

#include "platform/qt_keychain_service.h"

#include <QEventLoop>
#include <QTimer>

#include <string>

namespace {

const char *keyringRequestName(KeyringService::Request request)
{
    switch (request) {
    case KeyringService::Request::read:
        return "read";
    case KeyringService::Request::write:
        return "write";
    case KeyringService::Request::remove:
        break;
    }
    return "delete";
}

// What a request's waiter and its (perhaps late) answer share: the answer goes
// nowhere once the waiter has left.
struct KeyringWait
{
    std::optional<KeyringService::Answer> answer;
    QEventLoop *loop = nullptr;
};

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service)
    : KeychainSecureStorage(std::make_unique<QtKeychainService>(std::move(service)))
{
}

KeychainSecureStorage::KeychainSecureStorage(std::unique_ptr<KeyringService> keyring, std::chrono::milliseconds limit)
    : _keyring(std::move(keyring)), _limit(limit)
{
}

KeychainSecureStorage::~KeychainSecureStorage() = default;

KeyringService::Answer KeychainSecureStorage::ask(KeyringService::Request request, const QString &key,
                                                  const QString &value)
{
    const char *operation = keyringRequestName(request);
    if (_absent)
        throwAbsent(operation);
    // Shared with the callback, which can outlive this call: a late answer must find valid memory,
    // not a stack frame that is gone.
    auto wait = std::make_shared<KeyringWait>();
    QEventLoop loop;
    wait->loop = &loop;
    _keyring->start(request, key, value, [wait](const KeyringService::Answer &answer) {
        if (!wait->loop)
            return;
        wait->answer = answer;
        wait->loop->quit();
    });
    // The callback may already have run inside start. A quit before exec has no effect, so
    // entering the loop then would wait out the whole limit.
    if (!wait->answer) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(_limit);
        // User input stays queued during the wait, so a click or key press cannot start another
        // request on top of this one; timers and other events still run.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // From here on a late answer sees null and returns, instead of quitting a loop that has been
    // destroyed.
    wait->loop = nullptr;

    const KeyringService::Outcome outcome = wait->answer ? wait->answer->outcome : KeyringService::Outcome::dismissed;
    switch (outcome) {
    case KeyringService::Outcome::done:
    case KeyringService::Outcome::notFound:
        return *wait->answer;
    case KeyringService::Outcome::dismissed: // or no answer in time
        _absent = Absence::notAnswered;
        throwAbsent(operation);
    case KeyringService::Outcome::unavailable:
        _absent = Absence::missing;
        throwAbsent(operation);
    case KeyringService::Outcome::refused:
        break;
    }
    // The keyring's own error text may name the entry; keep only the operation.
    throw SecureStorageError(std::string("secure storage ") + operation + " refused");
}

void KeychainSecureStorage::throwAbsent(const char *operation) const
{
    if (_absent == Absence::missing)
        throw SecureStorageUnavailable(std::string("secure storage ") + operation + ": no keyring");
    throw SecureStorageNotAnswered(std::string("secure storage ") + operation + ": the keyring did not answer");
}

std::optional<QString> KeychainSecureStorage::read(const QString &key)
{
    const KeyringService::Answer answer = ask(KeyringService::Request::read, key);
    if (answer.outcome == KeyringService::Outcome::notFound)
        return std::nullopt;
    return answer.text;
}

void KeychainSecureStorage::write(const QString &key, const QString &value)
{
    const KeyringService::Answer answer = ask(KeyringService::Request::write, key, value);
    // ask returns notFound as normally as done, so a write has to turn it into an error itself
    // rather than report success.
    if (answer.outcome == KeyringService::Outcome::notFound)
        throw SecureStorageError("secure storage write failed");
}

void KeychainSecureStorage::remove(const QString &key)
{
    ask(KeyringService::Request::remove, key); // no entry to delete is no error
}
