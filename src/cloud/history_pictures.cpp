#include "cloud/history_pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace {
HistoryPictures *replacement = nullptr;
}

QString HistoryPictures::cacheFolder() const
{
    if (!_folder.isEmpty())
        return _folder;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("history_pictures"));
}

void HistoryPictures::resolve(const std::optional<QString> &localPath, const std::optional<QString> &remoteName, int,
                              const QObject *caller, FileHandler done)
{
    std::optional<QString> file;
    if (localPath && !localPath->isEmpty() && QFileInfo(*localPath).isFile())
        file = localPath;
    else if (remoteName && !remoteName->isEmpty() && !remoteName->contains(QLatin1Char('/'))
             && !remoteName->contains(QLatin1Char('\\')) && *remoteName != QLatin1String("..")) {
        const QString cached = QDir(cacheFolder()).filePath(*remoteName);
        if (QFileInfo(cached).isFile())
            file = cached;
    }
    QPointer<const QObject> guard(caller);
    const bool hasCaller = caller != nullptr;
    QTimer::singleShot(0, [=] {
        if (!hasCaller || guard)
            done(file);
    });
}

HistoryPictures &HistoryPictures::instance()
{
    static HistoryPictures pictures;
    return replacement ? *replacement : pictures;
}

void HistoryPictures::setInstance(HistoryPictures *pictures)
{
    replacement = pictures;
}
