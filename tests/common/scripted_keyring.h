#pragma once
// A system keyring as a test scripts it: one that answers from a table the test
// keeps across "runs", one that never answers, one whose prompt is dismissed, one
// that is not reachable, one that refuses. Answers come on a later turn of the
// event loop, as a keyring's do.

#include "platform/keyring_service.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>

class ScriptedKeyring final : public KeyringService
{
public:
    enum class Behaviour { answers, silent, dismisses, unreachable, refuses };

    ScriptedKeyring(QHash<QString, QString> &entries, Behaviour behaviour, int *asked = nullptr)
        : _entries(entries), _behaviour(behaviour), _asked(asked)
    {
    }

    void start(Request request, const QString &key, const QString &value, Done done) override
    {
        if (_asked)
            ++*_asked;
        Answer answer;
        switch (_behaviour) {
        case Behaviour::silent:
            return;
        case Behaviour::dismisses:
            answer.outcome = Outcome::dismissed;
            break;
        case Behaviour::unreachable:
            answer.outcome = Outcome::unavailable;
            break;
        case Behaviour::refuses:
            answer.outcome = Outcome::refused;
            break;
        case Behaviour::answers:
            answer = apply(request, key, value);
            break;
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [done, answer] { done(answer); }, Qt::QueuedConnection);
    }

private:
    Answer apply(Request request, const QString &key, const QString &value)
    {
        switch (request) {
        case Request::read:
            if (!_entries.contains(key))
                return {Outcome::notFound, {}};
            return {Outcome::done, _entries.value(key)};
        case Request::write:
            _entries.insert(key, value);
            break;
        case Request::remove:
            _entries.remove(key);
            break;
        }
        return {Outcome::done, {}};
    }

    QHash<QString, QString> &_entries;
    Behaviour _behaviour;
    int *_asked;
};
