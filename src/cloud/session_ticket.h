#pragma once

#include <QPointer>
#include <QString>

#include <optional>

class BackendClient;

// The session a piece of work began in: a sync run, a retry, a pass of uploads, a
// coach call. Work that makes more requests after its first asks `holds` before
// each: once that session has ended or another has begun, it sends nothing more.
// Taken signed out, it holds until someone signs in.
class SessionTicket
{
public:
    // Holds no session at all.
    SessionTicket() = default;

    bool holds() const;
    // Its client is still there and has left that session (signed out, or into
    // another); a client that is gone ends the work in its own way.
    bool ended() const;
    // The user of the session, none when the work began signed out.
    const std::optional<QString> &userId() const { return _userId; }

private:
    friend class BackendClient;
    SessionTicket(const BackendClient &client, quint64 number, std::optional<QString> userId);

    QPointer<const BackendClient> _client;
    quint64 _number = 0;
    std::optional<QString> _userId;
};
