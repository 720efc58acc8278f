#pragma once
// The program's account on one simulated device: the client on the stand-in, the
// auth service over it and the link the profile screens call.

#include "cloud/auth_service.h"
#include "cloud/device_id.h"
#include "features/profiles/auth_account_link.h"

#include "cloud/cloud_test_support.h"

#include <functional>
#include <optional>

struct ProgramAccount
{
    explicit ProgramAccount(DevBackend &backend) : device(backend), auth(*device.client), link(auth)
    {
        DeviceId::setStorage(&device.storage);
    }
    ~ProgramAccount() { DeviceId::setStorage(nullptr); }

    // Runs one operation of the link to its end.
    std::optional<AccountFailure> run(const std::function<void(AccountLink::Done)> &operation)
    {
        bool finished = false;
        std::optional<AccountFailure> outcome;
        operation([&](const std::optional<AccountFailure> &failure) {
            outcome = failure;
            finished = true;
        });
        EXPECT_TRUE(waitUntil([&] { return finished; }));
        return outcome;
    }

    TestDevice device;
    AuthService auth;
    AuthAccountLink link;
};
