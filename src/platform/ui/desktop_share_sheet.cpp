#include "platform/ui/desktop_share_sheet.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

ShareSheet *installed = nullptr;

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

void DesktopShareSheet::shareText(QWidget *, const QString &text, const QString &subject)
{
    if (!_opener.open(newEmailUrl(subject, text)))
        throw ShareError("no mail program took the message");
}

void DesktopShareSheet::shareFile(QWidget *parent, const SharedFile &file)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(parent, file.subject, QDir(folder).filePath(file.fileName),
                                                      filterFor(file.mimeType));
    if (path.isEmpty())
        return;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size() || !out.commit())
        throw ShareError("file not written");
}

ShareSheet &appShareSheet()
{
    static DesktopUrlOpener opener;
    static DesktopShareSheet desktop(opener);
    return installed ? *installed : desktop;
}

void setAppShareSheet(ShareSheet *sheet)
{
    installed = sheet;
}
