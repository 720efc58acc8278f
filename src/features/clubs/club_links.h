#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The links a directory entry's details open, and what the page says when a link
// cannot be opened. Entries come from a shared directory that anyone can write,
// so only web pages open from the website field, and the phone and e-mail go into
// the link's path, percent-encoded, never into a query a mail program would obey.
namespace clubs {

struct ClubLink
{
    // Nothing when the entry's text is not safe to open; the message shows instead.
    std::optional<QUrl> url;
    // Shown when the link is refused or nothing opened it.
    QString failureMessage;
};

// "example.org" opens as "https://example.org"; "http://…" opens unchanged; any
// other scheme is refused.
ClubLink websiteLink(const QString &website);
// tel: with the number as its path; only digits, blanks and "+-().".
ClubLink phoneLink(const QString &phone);
// mailto: with the address as its path.
ClubLink emailLink(const QString &email);

} // namespace clubs
