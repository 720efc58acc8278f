#include "app/main_window.h"

MainWindow::MainWindow(ServiceRegistry &services, QuivoraAppInputs inputs, QWidget *parent)
    : QMainWindow(parent), _services(services), _app(new QuivoraApp(std::move(inputs), this))
{
    setWindowTitle(QStringLiteral("Quivora"));
    resize(1200, 800);
    setCentralWidget(_app);
}
