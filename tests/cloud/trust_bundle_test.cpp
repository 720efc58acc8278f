/*
 * Checks that installing a PEM bundle makes the HTTP client accept a server whose certificate
 * chains to it, and that before this the same server is refused. A throwaway certificate authority
 * signs a certificate for a loopback HTTPS server, and the tests fetch from that server before and
 * after the install. The install changes state shared by the whole process, so a scope object must
 * exist before it and undo it afterwards. One test needs no server and only parses the shipped
 * bundle.
 */
#include "cloud/trust_bundle.h"
#include "support/network_access.h"

#include "common/test_support.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A certificate authority and a server certificate for 127.0.0.1 it signed, made
// with the openssl tool in a temporary folder.
struct TestPki
{
    // Returns false when the tool is missing or a step fails, which the caller turns into a skip.
    // The && chain fixes the order: the last command signs server.csr with ca.pem and ca.key, so
    // both earlier ones must have succeeded.
    bool make()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            return false;
        const auto run = [&](const QStringList &args) {
            QProcess process;
            // The commands name their files relatively, so they land in the temporary folder,
            // where read() looks for them.
            process.setWorkingDirectory(dir.path());
            process.start(openssl, args);
            return process.waitForFinished(waitLimitMs) && process.exitCode() == 0;
        };
        QFile ext(dir.file(QStringLiteral("san.ext")));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        // The client connects by IP address, so the certificate has to list that address as a
        // subject alternative name to pass the host check.
        ext.write("subjectAltName=IP:127.0.0.1\n");
        ext.close();
        return run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                    "-subj", "/CN=Quivora Test Root"})
               && run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                       "/CN=127.0.0.1"})
               && run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                       "-out", "server.pem", "-days", "2", "-extfile", "san.ext"});
    }
    QByteArray read(const QString &name) const
    {
        QFile file(dir.file(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    TempDataDir dir;
};

// Answers every TLS connection with a tiny HTTP reply.
class TlsServer
{
public:
    TlsServer(const QByteArray &certificate, const QByteArray &key)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certificate));
        tls.setPrivateKey(QSslKey(key, QSsl::Rsa));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        _server.setSslConfiguration(tls);
        // One signal may stand for several waiting connections, so the loop takes them until
        // nextPendingConnection() returns null.
        QObject::connect(&_server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                    socket->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system pick a free port, which url() then reads back.
        _server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(_server.serverPort())); }

private:
    QSslServer _server;
};

// True only for an error-free reply with the body "ok", so a refused certificate and a wait that
// ran out both give false. Each call creates its own client, so no connection opened under earlier
// trust is reused.
bool fetch(const QUrl &url, std::optional<QSslConfiguration> own = std::nullopt)
{
    std::unique_ptr<QNetworkAccessManager> network(TrustBundleOverrides::createHttpClient());
    QNetworkRequest request(url);
    if (own)
        request.setSslConfiguration(*own);
    QNetworkReply *reply = network->get(request);
    waitUntil([reply] { return reply->isFinished(); });
    const bool ok = reply->error() == QNetworkReply::NoError && reply->readAll() == "ok";
    delete reply;
    return ok;
}

// Puts the process-wide trust back as it was.
struct TrustScope
{
    TrustScope() : saved(QSslConfiguration::defaultConfiguration()) {}
    ~TrustScope()
    {
        // The default configuration returns to the saved copy, while the extra certificates are
        // emptied, the state the bundle-reading test expects.
        QSslConfiguration::setDefaultConfiguration(saved);
        NetworkAccess::setExtraCaCertificates({});
    }
    QSslConfiguration saved;
};

} // namespace

TEST(BackendTrust, ShippedBundleReadsAsCertificates)
{
    QFile asset(QString::fromLatin1(TrustBundleOverrides::assetPath));
    installWindowsTrustBundle(QStringLiteral(":/no/such/bundle.pem")); // loads the resources, changes nothing
    EXPECT_TRUE(NetworkAccess::extraCaCertificates().isEmpty());
    // Opened only after the install call, because the asset lives in the resources that call
    // loads.
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    EXPECT_GT(QSslCertificate::fromData(asset.readAll(), QSsl::Pem).size(), 100);
    EXPECT_FALSE(TrustBundleOverrides::buildContext("not a certificate").has_value());
}

TEST(BackendTrust, ServerSignedByTheBundleIsAcceptedOnlyWithIt)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    TestPki pki;
    if (!pki.make())
        GTEST_SKIP() << "openssl tool not available";
    TlsServer server(pki.read(QStringLiteral("server.pem")), pki.read(QStringLiteral("server.key")));
    TrustScope scope;

    // The baseline: without this refusal, the later success would not show that the bundle caused
    // it.
    EXPECT_FALSE(fetch(server.url()));
    // A missing asset changes nothing and does not fail.
    installWindowsTrustBundle(pki.dir.file(QStringLiteral("missing.pem")));
    EXPECT_FALSE(fetch(server.url()));

    installWindowsTrustBundle(pki.dir.file(QStringLiteral("ca.pem")));
    EXPECT_TRUE(fetch(server.url()));
    // A request with its own TLS configuration still gets the bundle's trust.
    QSslConfiguration own;
    // This configuration is built from scratch, not copied from the process default, so it doesn't
    // carry the installed certificate itself.
    own.setProtocol(QSsl::TlsV1_2OrLater);
    EXPECT_TRUE(fetch(server.url(), own));
    EXPECT_FALSE(NetworkAccess::extraCaCertificates().isEmpty());
}
