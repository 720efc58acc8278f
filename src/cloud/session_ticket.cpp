/*
 * Compares the number a ticket was issued with to the client's current one; without a client
 * `holds` and `ended` are both false, so one is not the opposite of the other.
 */
#include "cloud/session_ticket.h"

#include "cloud/backend_client.h"

SessionTicket::SessionTicket(const BackendClient &client, quint64 number, std::optional<QString> userId)
    : _client(&client), _number(number), _userId(std::move(userId))
{
}

bool SessionTicket::holds() const
{
    return _client && _client->_sessionNumber == _number;
}

bool SessionTicket::ended() const
{
    return _client && _client->_sessionNumber != _number;
}
