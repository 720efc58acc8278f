#include "app/main_window.h"

#include "app/program_quit.h"
#include "build_config.h"
#include "cloud/update/update_service.h"
#include "data/app_database.h"
#include "features/update/ui/update_gate.h"
#include "platform/url_opener.h"
#include "support/service_registry.h"
#include "widgets/dialog_placement.h"
#include "widgets/keyboard/container_focus.h"
#include "widgets/keyboard/desktop_keys.h"
#include "widgets/keyboard/field_wheel_guard.h"
#include "widgets/keyboard/focus_keeper.h"
#include "widgets/keyboard/focus_ring.h"
#include "widgets/keyboard/segment_keys.h"
#include "widgets/keyboard/tab_order.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>

#include <algorithm>

MainWindow::MainWindow(ServiceRegistry &services, QuivoraAppInputs inputs, QWidget *parent)
    : QMainWindow(parent), _services(services), _app(new QuivoraApp(std::move(inputs), this)),
      _quit(new ProgramQuit(*this))
{
    setWindowTitle(QStringLiteral("Quivora"));
    setMinimumSize(minimumWindowSize);
    resize(preferredWindowSize);
    new FocusRing(this);
    new FieldWheelGuard(this);
    new DesktopKeys(this);
    new TabOrder(this);
    new SegmentKeys(this);
    new DialogPlacement(this);
    new ContainerFocus(this);
    new FocusKeeper(this);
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

QRect MainWindow::openingGeometry(QSize wanted, QRect available, QSize minimum)
{
    // The frame is not known before the window shows: room for a title bar above
    // the window and a border around it.
    constexpr int titleBar = 40, border = 8;
    const QSize room(available.width() - 2 * border, available.height() - titleBar - border);
    const QSize size = wanted.boundedTo(room).expandedTo(minimum);
    // Centred in the room; a screen smaller than the minimum keeps the title bar on it.
    const int x = available.left() + border + std::max(0, (room.width() - size.width()) / 2);
    const int y = available.top() + titleBar + std::max(0, (room.height() - size.height()) / 2);
    return QRect(QPoint(x, y), size);
}

void MainWindow::placeOnScreen()
{
    if (const QScreen *screen = this->screen())
        setGeometry(openingGeometry(size(), screen->availableGeometry()));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!_quit->windowMayClose()) {
        // A sheet, a dialog or unsaved input holds it: the quit closes them, asking
        // first where input would be lost, and closes the window after.
        event->ignore();
        _quit->request();
        return;
    }
    QMainWindow::closeEvent(event);
    // The program ends with its window, also while another window of its shows.
    QCoreApplication::quit();
}
