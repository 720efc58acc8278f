#pragma once

#include "platform/haptics.h"
#include "support/service_registry.h"

#include <functional>
#include <memory>
#include <vector>

class AppDatabase;
class AudioEngine;
class BackendClient;
class DeviceAuth;
class ErrorReportTable;
class KeyringWithFileFallback;
class NetworkStatus;
class SecureStorage;
class UrlOpener;
class SpeechRecognizer;

// Everything start-up creates. Lives for the whole process; the registry owns
// the stores and services and hands them to every screen by type.
struct AppServices
{
    AppServices();
    ~AppServices();

    // Declared first so they outlive every store in the registry.
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<ErrorReportTable> errorReports; // the error log's table, over the database
    std::unique_ptr<SecureStorage> secureStorage; // the system keyring unless set before start-up
    std::unique_ptr<KeyringWithFileFallback> sessionStorage; // the session and the device id
    std::unique_ptr<DeviceAuth> deviceAuth;
    std::unique_ptr<BackendClient> backend;
    std::unique_ptr<NetworkStatus> networkStatus;
    // Set before start-up to open links elsewhere than in the desktop's browser
    // (a test's recording opener); start-up hands it to the registry.
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<SpeechRecognizer> speechRecognizer; // the system microphone's unless set before start-up
    std::unique_ptr<AudioEngine> audioEngine;           // the system's audio output unless set before start-up
    std::unique_ptr<Haptics::Sink> haptics;             // the desktop's, unless a sink was installed before
    ServiceRegistry registry;
    // What start-up hooked into process-wide instances (the backend client, the device id,
    // the error log, ...), undone last-first when the services go, so nothing process-wide
    // points into them afterwards.
    std::vector<std::function<void()>> withdrawals;
};
