#include "platform/url_opener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

QUrl newEmailUrl(const QString &subject, const QString &body)
{
    const QString query = QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject))
                          + QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
    return QUrl(QStringLiteral("mailto:?") + query, QUrl::TolerantMode);
}

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// A new e-mail carries the whole message in its address. Qt's own launcher writes the
// address to the terminal when it finds no program for it, and so does xdg-open when
// no mail program is set up: the desktop's opener is started here, quietly, and
// without one the caller hears no and takes its fallback.
bool openMailQuietly(const QUrl &url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    QProcess process;
    process.setProgram(opener);
    process.setArguments({url.toString(QUrl::FullyEncoded)});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}
#endif

} // namespace

bool DesktopUrlOpener::open(const QUrl &url)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (url.scheme() == QLatin1String("mailto"))
        return openMailQuietly(url);
#endif
    return QDesktopServices::openUrl(url);
}
