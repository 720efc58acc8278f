#pragma once

#include <QString>

#include <functional>

// The system keyring's requests as they travel: each one is answered later, or
// never (a prompt nobody answers, a service that hangs). KeychainSecureStorage waits
// on it with a time limit; tests stand in keyrings that hang, prompt or fail.
class KeyringService
{
public:
    enum class Request { read, write, remove };
    enum class Outcome {
        done,        // read: `text` holds the entry; write and remove: done
        notFound,    // the key has no entry
        dismissed,   // the user closed the keyring's prompt (unlock, new keyring password)
        unavailable, // no keyring to ask, or it could not be reached at all
        refused,     // the keyring denied or failed this one request
    };
    struct Answer
    {
        Outcome outcome = Outcome::unavailable;
        QString text;
    };
    using Done = std::function<void(const Answer &)>;

    virtual ~KeyringService() = default;

    // Starts one request. `done` runs at most once, on this thread, perhaps before
    // this returns; `value` is used by writes only.
    virtual void start(Request request, const QString &key, const QString &value, Done done) = 0;
};
