#pragma once

#include "cloud/backend_types.h"

#include <QObject>

#include <optional>

class BackendClient;

// The signed-in state of the hosted backend for the rest of the program: whether
// a user is signed in, who, and one `changed()` per auth event of the client
// (sign-in, sign-out, token refresh, user change).
class AuthService : public QObject
{
    Q_OBJECT
public:
    explicit AuthService(BackendClient &client, QObject *parent = nullptr);

    // True exactly when the client holds a session with a user.
    bool signedIn() const;
    std::optional<BackendUser> user() const;

    BackendClient &client() const { return _client; }

signals:
    void changed();
    // The event behind the last `changed()`.
    void authEvent(AuthEvent event);

private:
    BackendClient &_client;
};
