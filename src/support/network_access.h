#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>

#include <functional>

// The one place HTTP clients come from. Every service that talks HTTP (the
// backend client, catalog and update downloads, outside web services) asks here
// for its QNetworkAccessManager, so that the process-wide trust set at start-up
// applies to all of them.
namespace NetworkAccess {

// A new access manager owned by `parent`.
QNetworkAccessManager *create(QObject *parent = nullptr);

// Certificate authorities trusted by every manager made from now on, beside the
// platform's own roots, even for a request that brings its own TLS configuration.
// An empty list goes back to the platform's trust alone.
void setExtraCaCertificates(const QList<QSslCertificate> &certificates);
QList<QSslCertificate> extraCaCertificates();

} // namespace NetworkAccess
