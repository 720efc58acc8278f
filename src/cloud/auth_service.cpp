#include "cloud/auth_service.h"

#include "cloud/backend_client.h"

AuthService::AuthService(BackendClient &client, QObject *parent) : QObject(parent), _client(client)
{
    connect(&_client, &BackendClient::authStateChanged, this, [this](AuthEvent event) {
        emit authEvent(event);
        emit changed();
    });
}

bool AuthService::signedIn() const
{
    const std::optional<BackendUser> current = _client.currentUser();
    return current.has_value() && !current->id.isEmpty();
}

std::optional<BackendUser> AuthService::user() const
{
    return _client.currentUser();
}
