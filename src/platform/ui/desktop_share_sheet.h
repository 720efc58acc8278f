#pragma once

#include "platform/share_sheet.h"
#include "platform/url_opener.h"

// The desktop share sheet: a text becomes a new e-mail (subject and body) in the
// system's mail program through `opener`; a file goes through a save-as dialog that
// suggests its name in the documents folder.
class DesktopShareSheet final : public ShareSheet
{
public:
    explicit DesktopShareSheet(UrlOpener &opener) : _opener(opener) {}

    void shareText(QWidget *parent, const QString &text, const QString &subject) override;
    void shareFile(QWidget *parent, const SharedFile &file) override;

private:
    UrlOpener &_opener;
};

// The program's share sheet: the desktop one unless a test put another in place.
ShareSheet &appShareSheet();
// Puts `sheet` in place (not owned); nullptr returns to the desktop one.
void setAppShareSheet(ShareSheet *sheet);
