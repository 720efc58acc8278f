#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

// The operating system's notifications (toasts). `setUp` registers the program once
// and answers whether notifications can be shown; `show` puts one up at once and
// throws NotifierError when it cannot.
class NotifierError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A kind of notification: the system groups notifications by it and lets the user
// name and turn off each kind.
struct NotificationChannel
{
    QString id;
    QString name;
    QString description;
    bool operator==(const NotificationChannel &) const = default;
};

class Notifier
{
public:
    struct Registration
    {
        QString appName;
        QString appUserModelId;
        QString activatorGuid;
        // Receives the payload of a notification the user tapped.
        std::function<void(const QString &payload)> onTap;
    };

    virtual ~Notifier() = default;
    virtual bool setUp(const Registration &registration) = 0;
    virtual void show(quint64 id, const QString &title, const QString &body, const NotificationChannel &channel) = 0;
};

// A notifier that records what it is shown. `setUpFails` makes set-up fail and
// `showFails` makes every show throw.
class RecordingNotifier final : public Notifier
{
public:
    struct Shown
    {
        quint64 id;
        QString title;
        QString body;
        QString channel; // its id
        bool operator==(const Shown &) const = default;
    };

    bool setUp(const Registration &registration) override
    {
        registered = registration;
        ++setUps;
        return !setUpFails;
    }
    void show(quint64 id, const QString &title, const QString &body, const NotificationChannel &channel) override
    {
        if (showFails)
            throw NotifierError("notifications unavailable");
        shown.append({id, title, body, channel.id});
        channels.insert(channel.id, channel);
    }

    bool setUpFails = false;
    bool showFails = false;
    int setUps = 0;
    Registration registered;
    QList<Shown> shown;
    // Every channel shown on, by id.
    QHash<QString, NotificationChannel> channels;
};
