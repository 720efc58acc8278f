#include "support/network_access.h"

#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

struct Trust
{
    QList<QSslCertificate> extra;
    // The platform's roots followed by the extra authorities.
    QList<QSslCertificate> all;
};

Trust &trust()
{
    static Trust state;
    return state;
}

// Adds the extra authorities to every request's TLS configuration, whichever
// configuration the request came with.
class TrustingAccessManager final : public QNetworkAccessManager
{
public:
    TrustingAccessManager(QList<QSslCertificate> authorities, QObject *parent)
        : QNetworkAccessManager(parent), _authorities(std::move(authorities)) {}

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original, QIODevice *data) override
    {
        if (original.url().scheme() != QLatin1String("https"))
            return QNetworkAccessManager::createRequest(op, original, data);
        QNetworkRequest request(original);
        QSslConfiguration tls = request.sslConfiguration();
        const QList<QSslCertificate> own = tls.caCertificates();
        // A request's own authorities stay trusted; the platform's roots and the
        // extra ones are always added.
        QList<QSslCertificate> authorities = _authorities;
        if (own != QSslConfiguration::defaultConfiguration().caCertificates())
            authorities = own + _authorities;
        tls.setCaCertificates(authorities);
        request.setSslConfiguration(tls);
        return QNetworkAccessManager::createRequest(op, request, data);
    }

private:
    QList<QSslCertificate> _authorities;
};

} // namespace

namespace NetworkAccess {

QNetworkAccessManager *create(QObject *parent)
{
    if (trust().extra.isEmpty())
        return new QNetworkAccessManager(parent);
    return new TrustingAccessManager(trust().all, parent);
}

void setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
    trust().extra = certificates;
    trust().all = certificates.isEmpty() ? QList<QSslCertificate>()
                                         : QSslConfiguration::systemCaCertificates() + certificates;
}

QList<QSslCertificate> extraCaCertificates()
{
    return trust().extra;
}

} // namespace NetworkAccess
