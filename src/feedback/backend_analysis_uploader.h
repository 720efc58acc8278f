#pragma once

#include <QByteArray>
#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class BackendClient;

// Where the analysis log sends measurements, flags and flag photos.
class AnalysisUploader
{
public:
    virtual ~AnalysisUploader() = default;
    virtual bool signedIn() const = 0;
    virtual QFuture<void> uploadMetrics(const QJsonArray &rows) = 0;
    virtual QFuture<void> uploadFlag(const QJsonObject &row) = 0;
    // Returns the storage path of the photo.
    virtual QFuture<QString> uploadMedia(const QString &clientId, int n, const QByteArray &jpeg) = 0;
};

// Over the backend client: rows into `analysis_metrics` and `analysis_flags` (merged on
// user and client id), photos into the bucket "analysis-flags" under the user's folder.
// Every call fails when nobody is signed in.
class BackendAnalysisUploader final : public AnalysisUploader
{
public:
    static constexpr const char *bucket = "analysis-flags";

    explicit BackendAnalysisUploader(BackendClient &client) : _client(client) {}

    bool signedIn() const override;
    QFuture<void> uploadMetrics(const QJsonArray &rows) override;
    QFuture<void> uploadFlag(const QJsonObject &row) override;
    QFuture<QString> uploadMedia(const QString &clientId, int n, const QByteArray &jpeg) override;

private:
    BackendClient &_client;
};
