#include "app/main_window.h"

#include "build_config.h"
#include "cloud/update/update_service.h"
#include "data/app_database.h"
#include "features/update/ui/update_gate.h"
#include "platform/url_opener.h"
#include "support/service_registry.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/keyboard/field_wheel_guard.h"
#include "widgets/keyboard/focus_ring.h"
#include "widgets/keyboard/tab_order.h"

#include <QAction>

MainWindow::MainWindow(ServiceRegistry &services, QuivoraAppInputs inputs, QWidget *parent)
    : QMainWindow(parent), _services(services), _app(new QuivoraApp(std::move(inputs), this))
{
    setWindowTitle(QStringLiteral("Quivora"));
    resize(1200, 800);
    new FocusRing(this);
    new FieldWheelGuard(this);
    new DesktopKeys(this);
    new TabOrder(this);
    // Ctrl+Q quits, as closing the window does.
    auto *quit = new QAction(QStringLiteral("Quit"), this);
    quit->setShortcut(DesktopKeys::quitKeys());
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addAction(quit);
    // The update gate is the outermost layer of the root: it can replace all of it.
    UpdateService *updates = services.find<UpdateService>();
    UrlOpener *opener = services.find<UrlOpener>();
    if (updates && opener) {
        UpdateGate::Options options;
        options.website = QUrl(QString::fromUtf8(BuildConfig::websiteUrl));
        options.supportDirectory = AppDatabase::supportDirectory();
        _updateGate = new UpdateGate(_app, *updates, *opener, options, this);
        connect(_app, &QuivoraApp::resumed, _updateGate, &UpdateGate::resumed);
        setCentralWidget(_updateGate);
    } else {
        setCentralWidget(_app);
    }
}
