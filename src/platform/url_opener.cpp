#include "platform/url_opener.h"

#include <QDesktopServices>

QUrl newEmailUrl(const QString &subject, const QString &body)
{
    const QString query = QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject))
                          + QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
    return QUrl(QStringLiteral("mailto:?") + query, QUrl::TolerantMode);
}

bool DesktopUrlOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
