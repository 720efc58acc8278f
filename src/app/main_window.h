#pragma once

#include "app/quivora_app.h"

#include <QMainWindow>

class ServiceRegistry;
class UpdateGate;

// The top-level window that hosts the root component.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(ServiceRegistry &services, QuivoraAppInputs inputs = {}, QWidget *parent = nullptr);

    QuivoraApp *app() const { return _app; }
    // The update gate around the root, when an update service is registered.
    UpdateGate *updateGate() const { return _updateGate; }

private:
    ServiceRegistry &_services;
    QuivoraApp *_app;
    UpdateGate *_updateGate = nullptr;
};
