#include "app/main_window.h"

#include <QLabel>

MainWindow::MainWindow(ServiceRegistry &services, QWidget *parent)
    : QMainWindow(parent), _services(services)
{
    setWindowTitle(QStringLiteral("Quivora"));
    resize(1200, 800);
    auto *placeholder = new QLabel(QStringLiteral("Quivora"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}
