#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class UrlOpener;

// How an in-store update ended.
enum class UpdateResult { done, cancelled, failed };

// What the phone stores' in-app update service reports about an update.
struct StoreUpdateInfo
{
    bool downloaded = false;
};

// The platform's ways of updating. This desktop build has no in-app store
// service: the store routes answer "nothing here", and the store link opens the
// product's download page in the browser.
class PlatformUpdateInstaller : public QObject
{
    Q_OBJECT
public:
    PlatformUpdateInstaller(UrlOpener &opener, QUrl website, QObject *parent = nullptr);

    // No store information in this build.
    std::optional<StoreUpdateInfo> checkPlay() const { return std::nullopt; }
    // No store sheet in this build.
    bool showStoreSheet() { return false; }
    // Opens the app's store page in another application: the web site's
    // "/download" on this platform. Failures are ignored.
    void openStoreLink(const QString &platform);
    // The in-store routes: never offered in this build.
    UpdateResult performImmediate() { return UpdateResult::failed; }
    UpdateResult startFlexible() { return UpdateResult::failed; }

    QUrl downloadPage() const;

signals:
    // The store finished downloading an update (never in this build).
    void downloaded();

private:
    UrlOpener &_opener;
    QUrl _website;
};
