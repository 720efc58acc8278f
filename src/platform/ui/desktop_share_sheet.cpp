/*
 * Sends text to the mail program or, failing that, to the clipboard, and writes files where the
 * user chooses. shareFile asks for a path and hands it to save, which writes the bytes and
 * remembers the folder; saveFolder offers that folder to the next dialog.
 */
#include "platform/ui/desktop_share_sheet.h"

#include "widgets/message_bar.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

ShareSheet *installedSheet = nullptr;

QString filterFor(const QString &mimeType)
{
    if (mimeType == QLatin1String("text/csv"))
        return QStringLiteral("CSV files (*.csv)");
    if (mimeType == QLatin1String("application/json"))
        return QStringLiteral("JSON files (*.json)");
    if (mimeType == QLatin1String("application/pdf"))
        return QStringLiteral("PDF documents (*.pdf)");
    return QStringLiteral("All files (*)");
}

} // namespace

TextShared DesktopShareSheet::shareText(QWidget *, const QString &text, const QString &subject)
{
    if (_opener.open(newEmailUrl(subject, text)))
        return TextShared::toMailProgram;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw ShareError("no mail program took the message and there is no clipboard");
    // The clipboard gets the text alone; the subject is used only for the e-mail.
    clipboard->setText(text);
    return TextShared::toClipboard;
}

QString DesktopShareSheet::saveFolder() const
{
    if (!_lastFolder.isEmpty() && QDir(_lastFolder).exists())
        return _lastFolder;
    // The documents folder the system names may not exist (no ~/Documents): then the
    // home folder, never the folder the program happened to start in.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

void DesktopShareSheet::shareFile(QWidget *parent, const SharedFile &file)
{
    // The dialog belongs to the window, which outlives a page built anew while it is open;
    // the confirmation shows there too.
    const QPointer<QWidget> window = parent ? parent->window() : nullptr;
    const QString path = QFileDialog::getSaveFileName(window, file.subject, QDir(saveFolder()).filePath(file.fileName),
                                                      filterFor(file.mimeType));
    // An empty path means no file was chosen. If the window was destroyed meanwhile, the QPointer
    // is null and save skips the message.
    if (!path.isEmpty())
        save(window, file, path);
}

void DesktopShareSheet::save(QWidget *parent, const SharedFile &file, const QString &path)
{
    QSaveFile out(path);
    // QSaveFile writes to a temporary file that commit moves into place. The checks stop at the
    // first failure, so a short write never reaches commit and a file already at this path keeps
    // its content.
    if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size() || !out.commit())
        throw ShareError("file not written");
    const QFileInfo saved(path);
    // Set only after a successful commit, so a failed save leaves the suggested folder as it was.
    _lastFolder = saved.absolutePath();
    if (parent)
        showMessageBar(parent, QStringLiteral("Saved %1").arg(saved.fileName()));
}

ShareSheet &appShareSheet()
{
    // Declared before the sheet that keeps a reference to it, because statics are destroyed in
    // reverse order.
    static DesktopUrlOpener opener;
    static DesktopShareSheet desktop(opener);
    return installedSheet ? *installedSheet : desktop;
}

void setAppShareSheet(ShareSheet *sheet)
{
    installedSheet = sheet;
}
