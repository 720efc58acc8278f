/*
 * Reads host and system details through QSysInfo; describe() gives a result on Windows only, and
 * system() shares one instance made on first use.
 */
#include "platform/device_info.h"

#include <QSysInfo>

QString DeviceInfo::osVersion() const
{
    return QSysInfo::productVersion();
}

std::optional<DeviceDescription> DeviceInfo::describe() const
{
    if (QSysInfo::productType() != QLatin1String("windows"))
        return std::nullopt;
    return DeviceDescription{QSysInfo::machineHostName(), QSysInfo::prettyProductName()};
}

const DeviceInfo &DeviceInfo::system()
{
    static const DeviceInfo info;
    return info;
}
