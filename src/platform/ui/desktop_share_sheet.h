#pragma once

#include "platform/share_sheet.h"

// The desktop share sheet: texts to the clipboard, files through a save-as dialog
// that suggests the file's name in the documents folder.
class DesktopShareSheet final : public ShareSheet
{
public:
    void shareText(QWidget *parent, const QString &text, const QString &subject) override;
    void shareFile(QWidget *parent, const SharedFile &file) override;
};

// The program's share sheet: the desktop one unless a test put another in place.
ShareSheet &appShareSheet();
// Puts `sheet` in place (not owned); nullptr returns to the desktop one.
void setAppShareSheet(ShareSheet *sheet);
