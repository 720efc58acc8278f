#pragma once

#include <QObject>
#include <QStringList>

// The operating system's view of the network connections: a list of connection
// kinds ("wifi", "ethernet", "mobile", "bluetooth", "vpn", "other", or "none"
// when there is no connection), now and whenever it changes.
class NetworkStatus : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QStringList current() = 0;

signals:
    void reported(const QStringList &kinds);
};

// Over Qt's network information. Where the system offers no way to tell, it
// reports a connection of kind "other", so nothing claims to be offline on a guess.
class QtNetworkStatus final : public NetworkStatus
{
    Q_OBJECT
public:
    explicit QtNetworkStatus(QObject *parent = nullptr);
    QStringList current() override;
};

// The stand-in for tests: reports what the test sets.
class MemoryNetworkStatus final : public NetworkStatus
{
    Q_OBJECT
public:
    explicit MemoryNetworkStatus(QStringList kinds = {QStringLiteral("wifi")}, QObject *parent = nullptr)
        : NetworkStatus(parent), _kinds(std::move(kinds)) {}
    QStringList current() override { return _kinds; }
    // Changes the current kinds and reports them.
    void report(const QStringList &kinds)
    {
        _kinds = kinds;
        emit reported(kinds);
    }

private:
    QStringList _kinds;
};
