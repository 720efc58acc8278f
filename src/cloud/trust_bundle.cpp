/*
 * Reads a PEM bundle, merges its certificates with the system's authorities into a TLS
 * configuration and makes that the process default. The bare certificates also go to
 * NetworkAccess, which creates the HTTP clients.
 */
#include "cloud/trust_bundle.h"

#include "support/network_access.h"

#include <QFile>

static void initCertResources()
{
    Q_INIT_RESOURCE(certs);
}

std::optional<QSslConfiguration> TrustBundleOverrides::buildContext(const QByteArray &pem)
{
    const QList<QSslCertificate> bundle = QSslCertificate::fromData(pem, QSsl::Pem);
    // An empty result stops the installation, so bytes without a certificate leave the default
    // configuration untouched.
    if (bundle.isEmpty())
        return std::nullopt;
    QSslConfiguration context = QSslConfiguration::defaultConfiguration();
    context.setCaCertificates(QSslConfiguration::systemCaCertificates() + bundle);
    return context;
}

void TrustBundleOverrides::install(const QSslConfiguration &context, const QList<QSslCertificate> &bundle)
{
    QSslConfiguration::setDefaultConfiguration(context);
    NetworkAccess::setExtraCaCertificates(bundle);
}

QNetworkAccessManager *TrustBundleOverrides::createHttpClient(QObject *parent)
{
    return NetworkAccess::create(parent);
}

void installWindowsTrustBundle(const QString &path)
{
    try {
        initCertResources();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray pem = file.readAll();
        const std::optional<QSslConfiguration> context = TrustBundleOverrides::buildContext(pem);
        if (!context)
            return;
        // The PEM is parsed a second time because buildContext returns only the merged
        // configuration, while NetworkAccess takes the added certificates alone.
        TrustBundleOverrides::install(*context, QSslCertificate::fromData(pem, QSsl::Pem));
    } catch (...) {
        // The system's own trust applies.
    }
}
