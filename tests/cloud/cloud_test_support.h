#pragma once
// Helpers of the backend suites: a client per simulated device, pointed at the
// local stand-in backend.

#include "cloud/backend_client.h"
#include "platform/memory_secure_storage.h"

#include "common/dev_backend.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

#include <memory>

struct TestDevice
{
    TestDevice(DevBackend &backend, const Clock *clock = nullptr, TimerScheduler *scheduler = nullptr)
        : TestDevice(backend.baseUrl(), backend.key(), nullptr, clock, scheduler)
    {
    }
    // A client of another backend; `network`, when given, sends its requests.
    TestDevice(const QUrl &baseUrl, const QString &key, QNetworkAccessManager *network, const Clock *clock,
               TimerScheduler *scheduler)
    {
        BackendClient::Options options;
        options.baseUrl = baseUrl;
        options.publishableKey = key;
        options.storage = &storage;
        options.clock = clock;
        options.scheduler = scheduler;
        options.network = network;
        client = std::make_unique<BackendClient>(options);
    }

    // Signs up, confirms with the mailed code and holds the session.
    void signUp(DevBackend &backend, const QString &email, const QString &password = QStringLiteral("archery-123"))
    {
        awaitResult(client->signUp(email, password));
        awaitResult(client->verifyOtp(email, backend.lastCode(email)));
    }

    QString userId() const { return client->currentUser().value().id; }

    MemorySecureStorage storage;
    std::unique_ptr<BackendClient> client;
};

// The failure of a future, as the given type; fails the test when it succeeds or fails otherwise.
template<class E, class T>
E failureOf(QFuture<T> future)
{
    try {
        awaitResult(future);
    } catch (const E &error) {
        return error;
    } catch (const std::exception &other) {
        ADD_FAILURE() << "other failure: " << other.what();
        throw;
    }
    ADD_FAILURE() << "the call succeeded";
    throw std::runtime_error("no failure");
}
