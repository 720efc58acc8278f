#pragma once

#include <QString>

#include <optional>

// What the operating system says about the computer, for diagnostics.
struct DeviceDescription
{
    QString computerName;
    // The Windows product name ("Windows 11 Pro"); empty on other systems.
    QString windowsProductName;
};

class DeviceInfo
{
public:
    virtual ~DeviceInfo() = default;
    // The operating system's version text.
    virtual QString osVersion() const;
    // Nothing when the description cannot be read.
    virtual std::optional<DeviceDescription> describe() const;

    static const DeviceInfo &system();
};
