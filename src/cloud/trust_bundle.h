#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <optional>

class QNetworkAccessManager;
class QObject;

// The certificate authorities the program ships, trusted by every HTTPS client of
// the process beside the platform's own roots, so that secure connections verify
// even where the system's store lacks a current root.
class TrustBundleOverrides
{
public:
    static constexpr const char *assetPath = ":/certs/cacert.pem";

    // A TLS context trusting the built-in roots plus the certificates in `pem`;
    // nothing when the bytes hold no certificate.
    static std::optional<QSslConfiguration> buildContext(const QByteArray &pem);

    // Installs the context's extra authorities for every HTTP client made from now on.
    static void install(const QSslConfiguration &context, const QList<QSslCertificate> &bundle);

    // An HTTP client with the installed trust, whatever TLS configuration its
    // requests bring.
    static QNetworkAccessManager *createHttpClient(QObject *parent = nullptr);
};

// Start-up's first network step. Never fails: a missing or unreadable asset
// leaves the system's own trust in place.
void installWindowsTrustBundle(const QString &path = QString::fromLatin1(TrustBundleOverrides::assetPath));
