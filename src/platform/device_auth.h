#pragma once

#include <QString>

#include <functional>

// The device's own user authentication (screen lock, PIN or biometrics).
class DeviceAuth
{
public:
    enum class Result { Authenticated, Refused, Failed };

    virtual ~DeviceAuth() = default;

    // Whether the device offers any authentication at all.
    virtual bool isAvailable() const = 0;
    // Asks the user to authenticate, showing `reason`; the PIN or password is
    // accepted as well as biometrics. `done` is called once with the answer.
    virtual void authenticate(const QString &reason, std::function<void(Result)> done) = 0;
};

// A desktop without a device authentication facility: reports it as not
// available, so a lock built on it opens by itself.
class UnavailableDeviceAuth final : public DeviceAuth
{
public:
    bool isAvailable() const override { return false; }
    void authenticate(const QString &, std::function<void(Result)> done) override { done(Result::Failed); }
};
