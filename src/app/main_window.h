#pragma once

#include "app/quivora_app.h"

#include <QMainWindow>

class ProgramQuit;
class ServiceRegistry;
class UpdateGate;

// The top-level window that hosts the root component.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The smallest size at which every section keeps its controls whole and in place.
    static constexpr QSize minimumWindowSize{480, 560};
    // The size the window asks for when the screen has room.
    static constexpr QSize preferredWindowSize{1200, 800};

    explicit MainWindow(ServiceRegistry &services, QuivoraAppInputs inputs = {}, QWidget *parent = nullptr);

    // Where a window of `wanted` size opens on a screen whose free area is
    // `available`: shrunk to fit it with room for the title bar and frame (never
    // below `minimum`), and centred in it.
    static QRect openingGeometry(QSize wanted, QRect available, QSize minimum = minimumWindowSize);
    // Sizes and places the window by openingGeometry() on its screen's free area.
    void placeOnScreen();

    QuivoraApp *app() const { return _app; }
    // The update gate around the root, when an update service is registered.
    UpdateGate *updateGate() const { return _updateGate; }
    // Quitting: Ctrl+Q anywhere and this window's close.
    ProgramQuit *quit() const { return _quit; }

protected:
    // Closing the window quits the program, once nothing holds the quit.
    void closeEvent(QCloseEvent *event) override;

private:
    ServiceRegistry &_services;
    QuivoraApp *_app;
    UpdateGate *_updateGate = nullptr;
    ProgramQuit *_quit;
};
