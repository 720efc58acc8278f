/*
 * Builds the address of the download page from the web site's address and hands it to the opener,
 * skipping the phone platforms.
 */
#include "cloud/update/platform_update_installer.h"

#include "platform/url_opener.h"

PlatformUpdateInstaller::PlatformUpdateInstaller(UrlOpener &opener, QUrl website, QObject *parent)
    : QObject(parent), _opener(opener), _website(std::move(website))
{
}

QUrl PlatformUpdateInstaller::downloadPage() const
{
    QUrl page = _website;
    QString path = page.path();
    // Site paths "/app" and "/app/" both give "/app/download"; without the chop the second would
    // hold a double slash.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    page.setPath(path + QStringLiteral("/download"));
    return page;
}

void PlatformUpdateInstaller::openStoreLink(const QString &platform)
{
    // The phone stores' pages are not part of this build.
    if (platform == QLatin1String("android") || platform == QLatin1String("ios"))
        return;
    _opener.open(downloadPage());
}
