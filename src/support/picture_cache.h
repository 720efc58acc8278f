#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class HttpClient;

// Downloaded pictures (catalog photos), each fetched once into a cache folder and
// named by a hash of its address. Only http and https addresses are fetched.
class PictureCache : public QObject
{
    Q_OBJECT
public:
    using PathHandler = std::function<void(std::optional<QString>)>;
    static constexpr int fetchTimeoutMs = 20000;

    PictureCache(HttpClient &http, QString folder, QObject *parent = nullptr);

    // The process-wide cache in "catalog_photos" of the application-support directory.
    static PictureCache &shared();

    static bool isFetchable(const QString &address);
    // The cache file name of an address: the SHA-1 of its text in hexadecimal.
    static QString fileNameFor(const QString &address);

    QString folder() const { return _folder; }
    // The cached file of `address` when it is there.
    std::optional<QString> cached(const QString &address) const;
    // The cached file, downloading it first when needed; nothing for an address that
    // is not fetchable or a download that fails. One download per address at a time.
    void fetch(const QString &address, const QObject *caller, PathHandler done);

private:
    struct Waiter
    {
        QPointer<const QObject> caller;
        bool hasCaller;
        PathHandler done;
    };

    HttpClient &_http;
    QString _folder;
    QHash<QString, std::vector<Waiter>> _running;
};
