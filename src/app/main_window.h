#pragma once

#include "app/quivora_app.h"

#include <QMainWindow>

class ServiceRegistry;

// The top-level window that hosts the root component.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(ServiceRegistry &services, QuivoraAppInputs inputs = {}, QWidget *parent = nullptr);

    QuivoraApp *app() const { return _app; }

private:
    ServiceRegistry &_services;
    QuivoraApp *_app;
};
