#pragma once

#include <QList>
#include <QUrl>

#include <functional>

// Opens an address in the application the operating system chooses for it (web
// addresses in the default browser). `open` reports whether the system took it.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl &url) = 0;
};

// A new e-mail with `subject` and `body` filled in (a mailto: address, both percent-encoded),
// for the system's mail program.
QUrl newEmailUrl(const QString &subject, const QString &body);

// The desktop's opener (QDesktopServices).
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};

// An opener that records the addresses it is given and, when set, hands each to
// `onOpen` (a test plays the browser there). `failing` makes it refuse them.
class RecordingUrlOpener final : public UrlOpener
{
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        if (failing)
            return false;
        if (onOpen)
            onOpen(url);
        return true;
    }

    QList<QUrl> opened;
    std::function<void(const QUrl &)> onOpen;
    bool failing = false;
};
