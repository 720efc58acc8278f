#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Finds the file of an analysis picture: the local file when it exists, else the cached
// copy of the remote picture. Until the backend's picture store is wired in, nothing
// is downloaded, so a picture that is neither local nor cached gives none.
class HistoryPictures
{
public:
    using FileHandler = std::function<void(std::optional<QString>)>;

    virtual ~HistoryPictures() = default;
    virtual void resolve(const std::optional<QString> &localPath, const std::optional<QString> &remoteName, int version,
                         const QObject *caller, FileHandler done);

    // The cache folder of remote pictures ("history_pictures" in the application-support directory).
    QString cacheFolder() const;
    void setCacheFolder(const QString &folder) { _folder = folder; }

    // The process-wide resolver; tests may replace it.
    static HistoryPictures &instance();
    static void setInstance(HistoryPictures *pictures);

private:
    QString _folder;
};
