/*
 * Builds the web, phone and mail links from the free text of a directory entry. Each function
 * returns a message along with the link, so the caller has something to show both when no link is
 * given and when opening it fails.
 */
#include "features/clubs/club_links.h"

namespace clubs {

namespace {

const QString pageMessage = QStringLiteral("Couldn't open that page. Check that a web browser is set up on this device.");

QUrl pathLink(const QString &scheme, const QString &path, const QByteArray &keep)
{
    return QUrl::fromEncoded(scheme.toLatin1() + ':' + QUrl::toPercentEncoding(path, keep), QUrl::StrictMode);
}

} // namespace

ClubLink websiteLink(const QString &website)
{
    const QString text = website.contains(QStringLiteral("://")) ? website : QStringLiteral("https://") + website;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {std::nullopt, pageMessage};
    return {url, pageMessage};
}

ClubLink phoneLink(const QString &phone)
{
    const QString message = QStringLiteral("This device can't place calls. The number is ") + phone + QLatin1Char('.');
    // One other character refuses the whole number; an empty number passes, so callers check for
    // that. Blanks are allowed but encoded: "555 0100" gives "tel:555%200100".
    for (const QChar ch : phone) {
        const bool allowed = (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char(' ')
                             || QStringLiteral("+-().").contains(ch);
        if (!allowed)
            return {std::nullopt, message};
    }
    return {pathLink(QStringLiteral("tel"), phone, "+-()."), message};
}

ClubLink emailLink(const QString &email)
{
    const QString message =
        QStringLiteral("No email app is set up on this device. The address is ") + email + QLatin1Char('.');
    return {pathLink(QStringLiteral("mailto"), email, "@.-_+"), message};
}

} // namespace clubs
