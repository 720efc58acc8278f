#pragma once
// The update service over a loopback host serving "app_config.json", with its
// cache in a temporary support folder and its time-out on a hand-driven scheduler.

#include "cloud/update/update_service.h"

#include "common/loopback_http_server.h"
#include "common/test_support.h"
#include "frame/manual_scheduler.h"

#include <gtest/gtest.h>

#include <memory>

struct UpdatePolicyHost
{
    UpdatePolicyHost()
    {
        UpdateService::Options options;
        options.policyUrl = QUrl(server.baseUrl().toString() + QStringLiteral("/app_config.json"));
        options.supportDirectory = dir.path();
        options.scheduler = &scheduler;
        service = std::make_unique<UpdateService>(options);
    }

    QString cacheFile() const { return dir.file(QString::fromLatin1(UpdateService::cacheFileName)); }
    void serve(const QByteArray &body, int status = 200) { server.route(QStringLiteral("/app_config.json"), body, status); }
    // One check, run to its end.
    void check() { EXPECT_TRUE(waitUntil([future = service->check()] { return future.isFinished(); })); }

    LoopbackHttpServer server;
    TempDataDir dir;
    ManualScheduler scheduler;
    std::unique_ptr<UpdateService> service;
};
