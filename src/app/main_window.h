#pragma once

#include <QMainWindow>

class ServiceRegistry;

// The top-level window that hosts the root component.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(ServiceRegistry &services, QWidget *parent = nullptr);

private:
    ServiceRegistry &_services;
};
