#pragma once

#include "platform/share_sheet.h"
#include "platform/url_opener.h"

// The desktop share sheet: a text becomes a new e-mail (subject and body) in the
// system's mail program through `opener`, or, where none takes it, goes to the
// clipboard; a file goes through a save-as dialog that suggests its name in the
// documents folder, then in the folder last saved to, and a message names the
// saved file.
class DesktopShareSheet final : public ShareSheet
{
public:
    explicit DesktopShareSheet(UrlOpener &opener) : _opener(opener) {}

    TextShared shareText(QWidget *parent, const QString &text, const QString &subject) override;
    void shareFile(QWidget *parent, const SharedFile &file) override;

    // The folder the next save-as dialog opens in.
    QString saveFolder() const;
    // Writes `file` to `path` (what the dialog does once a name is chosen) and
    // confirms it on `parent`; throws ShareError when nothing could be written.
    void save(QWidget *parent, const SharedFile &file, const QString &path);

private:
    UrlOpener &_opener;
    QString _lastFolder;
};

// The program's share sheet: the desktop one unless a test put another in place.
ShareSheet &appShareSheet();
// Puts `sheet` in place (not owned); nullptr returns to the desktop one.
void setAppShareSheet(ShareSheet *sheet);
