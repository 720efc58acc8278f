// A seeded random walk over the running program, as a user who clicks and types at
// random would make it: clicks (left, right and double) on visible, enabled controls
// and on any spot of the front window, keys (Tab, Enter, Escape, arrows, Ctrl+1..5,
// letters, Ctrl+A and Ctrl+V), typed and pasted strings (very long ones, an unbroken
// word of thousands of letters, Chinese and Japanese, Arabic and Hebrew, emoji),
// window sizes from the smallest up, and section switches. The input goes in where
// the window system puts it (the popup, the modal sheet, the window), so a sheet
// blocks the window under it as it does for a user.
// Photo and video pickers, save and print dialogs are stand-in windows that run their own
// event loop before they answer, as the real dialogs do.
//
// After each step, the window under an open sheet or dialog does not hold the keys.
// After each seed: nothing crashed; Escape closes whatever was open and leaves no
// window but the program's showing (and no plain window showed meanwhile); a page that
// an open form waits on is left (Tab out of a text field, then Escape); the
// database passes its integrity check; and a close of the window by the window
// manager quits the program's event loop, or shows the dialog that holds it.
//
// The normal run walks a fixed few seeds. Any others, on demand:
//   QUIVORA_RANDOM_WALK_SEEDS=1-500     (or "17", or "3,9,20-30")
//   QUIVORA_RANDOM_WALK_STEPS=400       (steps per seed; 160 by default)
// A seed that fails is named in the failure; it replays alone with the first variable.

#include "app/app_shell.h"
#include "data/app_database.h"
#include "data/sql_connection.h"
#include "platform/memory_secure_storage.h"
#include "platform/print_service.h"
#include "platform/share_sheet.h"
#include "platform/ui/desktop_print_service.h"
#include "platform/ui/desktop_share_sheet.h"
#include "platform/ui/media_picker.h"
#include "platform/url_opener.h"
#include "ui/dialog_stand_in.h"
#include "ui/first_contact/running_program.h"
#include "ui/ui_test_support.h"
#include "widgets/option_picker.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <cstdio>
#include <random>
#include <utility>

// The window system's own entries for input, as a platform delivers it: into the
// window, where Qt blocks what a modal window covers, hands it to an open popup,
// runs shortcuts and gives the focus on a click.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString &text = QString(), bool autorep = false, ushort count = 1);

// The platform's entry for the window manager's close (the title bar's ✕): unlike
// QWindow::close(), a close that a modal window blocks is refused without a word.
class QWindowSystemInterface
{
public:
    class SynchronousDelivery;
    template<typename Delivery>
    static bool handleCloseEvent(QWindow *window);
    static bool flushWindowSystemEvents(QEventLoop::ProcessEventsFlags flags);
};

namespace random_walk {

// ---- Seeds ---------------------------------------------------------------------------

const QList<quint32> fixedSeeds = {1, 4, 11, 24, 35, 57};
constexpr int defaultSteps = 160;

// "1-500", "17", "3,9,20-30"; empty when unset or unreadable.
QList<quint32> seedsFrom(const QString &text)
{
    QList<quint32> seeds;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        bool okFirst = false, okLast = false;
        const quint32 first = ends.value(0).toUInt(&okFirst);
        const quint32 last = ends.size() > 1 ? ends.value(1).toUInt(&okLast) : first;
        if (!okFirst || (ends.size() > 1 && !okLast) || last < first)
            return {};
        for (quint32 s = first; s <= last; ++s)
            seeds << s;
    }
    return seeds;
}

// ---- Stand-ins for what would leave the process --------------------------------------

// The system's pickers, save and print dialogs: each opens a modal stand-in window that
// runs its own event loop before it answers, as the real dialog does (the walk's input
// meanwhile goes to that window, where Escape cancels). Every other photo pick that is not
// cancelled hands over a small photo; a video pick is always cancelled (nothing to analyse).
class DialogPicker final : public MediaPicker
{
public:
    explicit DialogPicker(QString photo) : _photo(std::move(photo)) {}
    std::optional<QString> pickPhoto(QWidget *parent, const PhotoPickLimits &) override
    {
        ++opened;
        const bool answered = runStandInDialog(parent, QStringLiteral("Choose a photo"));
        return answered && opened % 2 == 1 ? std::optional<QString>(_photo) : std::nullopt;
    }
    std::optional<QString> pickVideo(QWidget *parent) override
    {
        ++opened;
        runStandInDialog(parent, QStringLiteral("Choose a video"));
        return std::nullopt;
    }
    int opened = 0;

private:
    QString _photo;
};

class DialogShareSheet final : public ShareSheet
{
public:
    TextShared shareText(QWidget *, const QString &, const QString &) override { return TextShared::toMailProgram; }
    void shareFile(QWidget *parent, const SharedFile &file) override
    {
        ++opened;
        runStandInDialog(parent, file.subject);
    }
    int opened = 0;
};

class DialogPrintService final : public PrintService
{
public:
    void print(QWidget *parent, const QByteArray &, const QString &jobName) override
    {
        ++opened;
        runStandInDialog(parent, jobName);
    }
    void share(QWidget *parent, const QByteArray &, const QString &fileName) override
    {
        ++opened;
        runStandInDialog(parent, fileName);
    }
    int opened = 0;
};

// A small photo of a target face for the picks that hand one over.
QString writeWalkPhoto(const QTemporaryDir &folder)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(QColor(255, 200, 0));
    painter.drawEllipse(QPointF(160, 120), 90, 90);
    painter.end();
    const QString path = folder.filePath(QStringLiteral("face.png"));
    image.save(path);
    return path;
}

// Addresses handed to the desktop (a maker's page, a mail link) are kept, not opened.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    UrlSink()
    {
        for (const char *scheme : schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlSink() override
    {
        for (const char *scheme : schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    int opened = 0;

public slots:
    void open(const QUrl &) { ++opened; }

private:
    static constexpr const char *schemes[] = {"http", "https", "mailto", "file", "tel", "sms"};
};

// Every service that would open a file dialog, a print dialog, the browser or the
// mail program, replaced for the life of the object.
struct StandIns
{
    StandIns() : picker(writeWalkPhoto(folder))
    {
        setAppShareSheet(&share);
        setAppPrintService(&print);
        MediaPicker::setCurrent(&picker);
    }
    ~StandIns()
    {
        MediaPicker::setCurrent(nullptr);
        setAppPrintService(nullptr);
        setAppShareSheet(nullptr);
    }
    StandIns(const StandIns &) = delete;
    StandIns &operator=(const StandIns &) = delete;

    // The dialogs the walk reached.
    int dialogsOpened() const { return share.opened + print.opened + picker.opened; }

    QTemporaryDir folder;
    DialogShareSheet share;
    DialogPrintService print;
    DialogPicker picker;
    UrlSink urls;
};

// ---- What a user types ---------------------------------------------------------------

const QStringList shortTexts = {
    QStringLiteral("Robin"), QStringLiteral("34"), QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1e309"),
    QStringLiteral("NaN"), QStringLiteral("   "), QStringLiteral("80202"), QStringLiteral("robin@example.com"),
    QStringLiteral("a@b"), QStringLiteral("../../etc/passwd"), QStringLiteral("<b>bold</b> &amp; %1 %2"),
    QStringLiteral("'; DROP TABLE archers; --"), QStringLiteral("28.5"), QStringLiteral("12:30"),
    QStringLiteral("弓道の練習 射手"), QStringLiteral("射箭训练"), QStringLiteral("양궁 연습"),
    QStringLiteral("رماية السهام"), QStringLiteral("קשת וחץ"), QStringLiteral("🏹🎯 👍🏽 👩‍👩‍👧"),
    QStringLiteral("e\u0301\u0301\u0301"), QStringLiteral("a\u200Bb\u202Eevil"), QStringLiteral("Ünïcödé ß"),
};

// ---- The walk ------------------------------------------------------------------------

// A window by its class, name and what it holds.
QString describeWindow(const QWidget *window)
{
    QStringList parts;
    for (const QObject *child : window->children())
        if (child->isWidgetType())
            parts << QString::fromLatin1(child->metaObject()->className()) + QLatin1Char(' ') + child->objectName();
    for (const QObject *o = window->parent(); o; o = o->parent())
        parts << QStringLiteral("parent ") + QString::fromLatin1(o->metaObject()->className());
    parts << QString::number(int(window->windowFlags()), 16);
    return QStringLiteral("%1 \"%2\" %3x%4 holding [%5]")
        .arg(QString::fromLatin1(window->metaObject()->className()), window->objectName())
        .arg(window->width())
        .arg(window->height())
        .arg(parts.join(QStringLiteral(", ")));
}

class Walk : public QObject
{
public:
    Walk(MainWindow &window, quint32 seed, int steps) : _window(&window), _rng(seed), _left(steps)
    {
        qApp->installEventFilter(this);
    }
    ~Walk() override { qApp->removeEventFilter(this); }

    // Runs every step, then Escapes whatever is open; false when it did not end in time.
    bool run()
    {
        QTimer guard;
        guard.setSingleShot(true);
        bool hung = false;
        connect(&guard, &QTimer::timeout, this, [&hung] {
            hung = true;
            QCoreApplication::exit(1); // ends the nested loops too
        });
        guard.start(waitLimitMs);
        QTimer::singleShot(0, this, &Walk::next);
        _loop.exec();
        _ended = true;
        return !hung;
    }

    QStringList faults;
    // The last steps, for a failure's message.
    QStringList recent;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A plain window (not a dialog, a menu, a tip) shows only as the program's own.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget != _window && widget->isWindow() && widget->windowType() == Qt::Window)
                fault(QStringLiteral("a window of its own showed: %1").arg(describeWindow(widget)));
        }
        return false;
    }

private:
    void fault(const QString &what)
    {
        if (!faults.contains(what))
            faults << what;
    }

    void note(const QString &step)
    {
        recent << QStringLiteral("%1: %2").arg(_step).arg(step);
        while (recent.size() > 40)
            recent.removeFirst();
    }

    int below(int n) { return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(_rng)); }
    bool chance(int percent) { return below(100) < percent; }

    // Where the window system sends input now: the open popup, the modal sheet or
    // dialog, else the program's window.
    QWidget *front() const
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        return _window;
    }

    // A window manager gives the keys to the window in front when the one that had
    // them closes (the offscreen platform does not). It does so through the window
    // system, which delivers the change before the next input: Qt's active window and
    // the platform's focus window agree from then on. (Setting the active window in
    // Qt alone leaves the platform's focus window behind, a state no window system
    // makes: a widget that takes the focus in that window then asks the platform to
    // activate it again, and that request lands after a sheet the next input opens.)
    void giveKeys()
    {
        QWidget *target = front();
        if (QApplication::activePopupWidget() || !target->isVisible() || !target->windowHandle())
            return;
        if (QApplication::activeWindow() == target && QGuiApplication::focusWindow() == target->windowHandle())
            return;
        target->windowHandle()->requestActivate();
        QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::ExcludeUserInputEvents);
    }

    // The window under an open sheet or dialog never holds the keys: Qt drops every key
    // sent there, Escape and the window manager's close included. A window system hands
    // the keys over a moment after a window shows: what it has queued is counted first.
    void checkKeysNotUnderSheet()
    {
        const auto keysUnderSheet = [this] {
            QWidget *modal = QApplication::activeModalWidget();
            return modal && modal->isVisible() && modal != _window && QApplication::activeWindow() == _window
                   && !QApplication::activePopupWidget();
        };
        if (!keysUnderSheet())
            return;
        QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::ExcludeUserInputEvents);
        if (keysUnderSheet())
            fault(QStringLiteral("the window held the keys under an open %1 after step %2: %3")
                      .arg(describeWindow(QApplication::activeModalWidget()))
                      .arg(_step)
                      .arg(recent.mid(std::max<qsizetype>(0, recent.size() - 6)).join(QStringLiteral(" | "))));
    }

    void next()
    {
        if (!_window) {
            fault(QStringLiteral("the program's window was destroyed"));
            _loop.quit();
            return;
        }
        if (!_window->isVisible())
            fault(QStringLiteral("the program's window closed at step %1").arg(_step));
        checkKeysNotUnderSheet();
        if (_left > 0) {
            --_left;
            ++_step;
            // The next step is queued first: when this one opens a dialog that runs its
            // own event loop, the walk goes on inside it, as a user's input would.
            QTimer::singleShot(0, this, &Walk::next);
            giveKeys();
            act();
            return;
        }
        finish();
    }

    // Escape until nothing is open, then Escape twice more at the window.
    void finish()
    {
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) {
            if (++_escapes > 40) {
                QWidget *open = front();
                fault(QStringLiteral("Escape does not close %1 \"%2\"")
                          .arg(QString::fromLatin1(open->metaObject()->className()), open->objectName()));
                if (auto *dialog = qobject_cast<QDialog *>(open))
                    dialog->reject();
                else
                    open->close();
            } else if (QPushButton *discard = discardOf(QApplication::activeModalWidget())) {
                // Escape over a sheet with typed input asks first: the walk leaves it discarded.
                discard->click();
            } else {
                giveKeys();
                key(Qt::Key_Escape);
            }
            QTimer::singleShot(0, this, &Walk::next);
            return;
        }
        if (_finalEscapes < 2) {
            ++_finalEscapes;
            giveKeys();
            key(Qt::Key_Escape);
            QTimer::singleShot(0, this, &Walk::next);
            return;
        }
        _loop.quit();
        // The loop of a form that waits on a page it opened (the arrow form's sheet steps
        // aside for the builder) runs under this one until the page is left.
        QTimer::singleShot(0, this, &Walk::leaveWaitingPage);
    }

    // The discard of the question about unsaved input, when `modal` is that question.
    static QPushButton *discardOf(QWidget *modal)
    {
        if (!modal || modal->objectName() != QLatin1String("question"))
            return nullptr;
        for (QPushButton *button : modal->findChildren<QPushButton *>())
            if (button->text().startsWith(QLatin1String("Discard and")))
                return button;
        return nullptr;
    }

    static bool focusInText()
    {
        QWidget *focus = QApplication::focusWidget();
        if (auto *line = qobject_cast<QLineEdit *>(focus))
            return !line->isReadOnly();
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
            return !spin->isReadOnly();
        if (auto *combo = qobject_cast<QComboBox *>(focus))
            return combo->isEditable();
        return qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus);
    }

    // Runs only while the walk's loop has not ended after it was told to. Escape in a
    // text field keeps its editing meaning and leaves no page, so the keys leave the
    // field first, as a user's would; then Escape again, and whatever that opens is
    // Escaped too. A wait that still does not end is a fault, not a hang.
    void leaveWaitingPage()
    {
        if (_ended)
            return;
        if (++_leaveTries > 80) {
            QWidget *focus = QApplication::focusWidget();
            fault(QStringLiteral("the walk's loop did not end: a wait with nothing open that Escape closes (the keys in %1)")
                      .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("nothing")));
            QCoreApplication::exit(1); // ends the waits under it
            return;
        }
        giveKeys();
        if (focusInText())
            key(Qt::Key_Tab);
        else
            key(Qt::Key_Escape);
        QTimer::singleShot(0, this, &Walk::next);
    }

    void act()
    {
        const int roll = below(100);
        if (roll < 34)
            clickControl();
        else if (roll < 44)
            clickSpot();
        else if (roll < 70)
            pressKey();
        else if (roll < 84)
            typeSomething();
        else if (roll < 90)
            resize();
        else if (roll < 95)
            switchSection();
        else
            wheel();
    }

    // ---- Mouse ----

    static bool isControl(QWidget *w)
    {
        return qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)
               || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSlider *>(w) || qobject_cast<QTabBar *>(w)
               || qobject_cast<OptionPickerFieldBase *>(w) || (w->focusPolicy() & Qt::ClickFocus)
               || w->cursor().shape() == Qt::PointingHandCursor
               || (w->parentWidget() && (qobject_cast<QAbstractItemView *>(w->parentWidget())
                                         || qobject_cast<QTextEdit *>(w->parentWidget())
                                         || qobject_cast<QPlainTextEdit *>(w->parentWidget())));
    }

    void mouseAt(QWidget *window, QPointF local, Qt::MouseButton button, bool twice)
    {
        QPointer<QWidget> alive(window);
        for (int i = 0; i < (twice ? 2 : 1) && alive && alive->windowHandle(); ++i) {
            QWindow *handle = alive->windowHandle();
            const QPointF global = alive->mapToGlobal(local);
            _time += twice ? 40 : 1000;
            qt_handleMouseEvent(handle, local, global, button, button, QEvent::MouseButtonPress, Qt::NoModifier, _time);
            if (!alive || !alive->windowHandle())
                return;
            handle = alive->windowHandle();
            _time += 30;
            qt_handleMouseEvent(handle, local, alive->mapToGlobal(local), Qt::NoButton, button,
                                QEvent::MouseButtonRelease, Qt::NoModifier, _time);
        }
    }

    Qt::MouseButton someButton() { return chance(8) ? Qt::RightButton : Qt::LeftButton; }

    void clickControl()
    {
        QWidget *window = front();
        QList<QWidget *> controls;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->width() <= 0 || w->height() <= 0)
                continue;
            if (!isControl(w) || w->visibleRegion().isEmpty())
                continue;
            controls << w;
        }
        if (controls.isEmpty()) {
            clickSpot();
            return;
        }
        QWidget *target = controls.at(below(int(controls.size())));
        const QRect shown = target->visibleRegion().boundingRect();
        const QPoint at(shown.left() + below(shown.width()), shown.top() + below(shown.height()));
        const Qt::MouseButton button = someButton();
        const bool twice = chance(6);
        note(QStringLiteral("%1 click on %2 \"%3\" \"%4\"")
                 .arg(twice ? QStringLiteral("double") : button == Qt::RightButton ? QStringLiteral("right") : QString(),
                      QString::fromLatin1(target->metaObject()->className()), target->objectName(),
                      qobject_cast<QAbstractButton *>(target) ? qobject_cast<QAbstractButton *>(target)->text().left(40)
                                                              : target->accessibleName().left(40)));
        mouseAt(window, target->mapTo(window, at), button, twice);
    }

    // A click on any spot of the program's window: in a sheet over it, on the layer
    // around a sheet that closes on a click outside, or on the window a modal sheet
    // blocks (which takes nothing).
    void clickSpot()
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            // Inside the popup or just outside it (which closes it).
            const QRect area = popup->rect().adjusted(-40, -40, 40, 40);
            const QPoint at(area.left() + below(area.width()), area.top() + below(area.height()));
            note(QStringLiteral("click at %1,%2 of popup %3").arg(at.x()).arg(at.y()).arg(QString::fromLatin1(popup->metaObject()->className())));
            mouseAt(popup, at, Qt::LeftButton, false);
            return;
        }
        const QPoint local(below(_window->width()), below(_window->height()));
        const QPoint global = _window->mapToGlobal(local);
        QWidget *target = _window;
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (modal->frameGeometry().contains(global)) {
                target = modal;
            } else {
                for (QWidget *child : modal->findChildren<QWidget *>())
                    if (child->isWindow() && child->isVisible() && child->geometry().contains(global)
                        && (child->mask().isEmpty() || child->mask().contains(child->mapFromGlobal(global))))
                        target = child;
            }
        }
        note(QStringLiteral("click at %1,%2 on %3").arg(local.x()).arg(local.y()).arg(QString::fromLatin1(target->metaObject()->className())));
        mouseAt(target, target->mapFromGlobal(global), someButton(), chance(5));
    }

    void wheel()
    {
        QWidget *window = front();
        const QPoint at(below(window->width()), below(window->height()));
        QWidget *target = window->childAt(at);
        if (!target)
            target = window;
        const QPoint local = target->mapFrom(window, at);
        const int delta = chance(50) ? 120 : -120;
        note(QStringLiteral("wheel %1 over %2").arg(delta).arg(QString::fromLatin1(target->metaObject()->className())));
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    // ---- Keys ----

    QWindow *keyWindow()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup->windowHandle();
        if (QWindow *focus = QGuiApplication::focusWindow(); focus && focus->isVisible())
            return focus;
        return front()->windowHandle();
    }

    void key(int code, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
    {
        if (QWindow *window = keyWindow()) {
            qt_handleKeyEvent(window, QEvent::KeyPress, code, mods, text);
            if (QWindow *after = keyWindow())
                qt_handleKeyEvent(after, QEvent::KeyRelease, code, mods, text);
        }
    }

    void pressKey()
    {
        struct Key
        {
            int code;
            Qt::KeyboardModifiers mods;
            const char *text;
            const char *name;
        };
        static const Key keys[] = {
            {Qt::Key_Tab, Qt::NoModifier, "\t", "Tab"},
            {Qt::Key_Tab, Qt::NoModifier, "\t", "Tab"},
            {Qt::Key_Backtab, Qt::ShiftModifier, "", "Shift+Tab"},
            {Qt::Key_Return, Qt::NoModifier, "\r", "Enter"},
            {Qt::Key_Enter, Qt::KeypadModifier, "\r", "keypad Enter"},
            {Qt::Key_Escape, Qt::NoModifier, "\x1b", "Escape"},
            {Qt::Key_Space, Qt::NoModifier, " ", "Space"},
            {Qt::Key_Up, Qt::NoModifier, "", "Up"},
            {Qt::Key_Down, Qt::NoModifier, "", "Down"},
            {Qt::Key_Left, Qt::NoModifier, "", "Left"},
            {Qt::Key_Right, Qt::NoModifier, "", "Right"},
            {Qt::Key_PageDown, Qt::NoModifier, "", "PageDown"},
            {Qt::Key_Home, Qt::NoModifier, "", "Home"},
            {Qt::Key_End, Qt::NoModifier, "", "End"},
            {Qt::Key_Backspace, Qt::NoModifier, "\b", "Backspace"},
            {Qt::Key_Delete, Qt::NoModifier, "\x7f", "Delete"},
            {Qt::Key_1, Qt::ControlModifier, "1", "Ctrl+1"},
            {Qt::Key_2, Qt::ControlModifier, "2", "Ctrl+2"},
            {Qt::Key_3, Qt::ControlModifier, "3", "Ctrl+3"},
            {Qt::Key_4, Qt::ControlModifier, "4", "Ctrl+4"},
            {Qt::Key_5, Qt::ControlModifier, "5", "Ctrl+5"},
            {Qt::Key_A, Qt::ControlModifier, "\x01", "Ctrl+A"},
            {Qt::Key_F1, Qt::NoModifier, "", "F1"},
        };
        if (chance(25)) {
            const char letter = char('a' + below(26));
            note(QStringLiteral("key %1").arg(QLatin1Char(letter)));
            key(Qt::Key_A + (letter - 'a'), Qt::NoModifier, QString(QLatin1Char(letter)));
            return;
        }
        const Key &k = keys[below(int(std::size(keys)))];
        note(QStringLiteral("key %1").arg(QString::fromLatin1(k.name)));
        key(k.code, k.mods, QString::fromLatin1(k.text));
    }

    QString someText()
    {
        const int kind = below(10);
        if (kind < 6)
            return shortTexts.at(below(int(shortTexts.size())));
        if (kind < 8) {
            // Thousands of characters of mixed scripts, with spaces.
            QString text;
            while (text.size() < 2000 + below(4000))
                text += shortTexts.at(below(int(shortTexts.size()))) + QLatin1Char(' ');
            return text;
        }
        if (kind < 9)
            return QString(1500 + below(3000), QLatin1Char("wWm"[below(3)])); // one unbroken word
        return QString::fromUtf8("𒀀🏹").repeated(400 + below(800)); // outside the basic plane
    }

    void typeSomething()
    {
        const QString text = someText();
        const QString shown = text.left(24) + (text.size() > 24 ? QStringLiteral("… (%1)").arg(text.size()) : QString());
        QWidget *focus = QApplication::focusWidget();
        const int how = below(10);
        if (how < 4 && text.size() <= 64) {
            // Key by key.
            note(QStringLiteral("type \"%1\"").arg(shown));
            for (const char32_t c : text.toUcs4()) {
                const QString one = QString::fromUcs4(&c, 1);
                const int code = c < 128 && QChar(c).isLetter() ? Qt::Key_A + (QChar(c).toLower().unicode() - 'a')
                                 : c < 128 && QChar(c).isDigit() ? Qt::Key_0 + int(c - '0')
                                 : c == ' '                      ? int(Qt::Key_Space)
                                                                 : 0;
                key(code, Qt::NoModifier, one);
            }
        } else if (how < 6 && focus && focus->testAttribute(Qt::WA_InputMethodEnabled)) {
            // An input method's commit (how Chinese or Japanese is entered).
            note(QStringLiteral("input method \"%1\"").arg(shown));
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(focus, &event);
        } else {
            // Pasted.
            note(QStringLiteral("paste \"%1\"").arg(shown));
            QGuiApplication::clipboard()->setText(text);
            key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        }
    }

    // ---- The window ----

    void resize()
    {
        static const QSize sizes[] = {{480, 560}, {480, 900}, {700, 850}, {839, 700}, {840, 700}, {1024, 640},
                                      {1280, 800}, {1920, 1200}, {2600, 1500}};
        QSize size = sizes[below(int(std::size(sizes)))];
        if (chance(30))
            size = QSize(480 + below(1600), 560 + below(900));
        note(QStringLiteral("resize to %1x%2").arg(size.width()).arg(size.height()));
        _window->resize(size);
    }

    void switchSection()
    {
        const int section = below(AppShell::sectionCount);
        auto *app = qobject_cast<MainWindow *>(_window.data())->app();
        AppShell *shell = app ? app->shell() : nullptr;
        if (shell && shell->isVisible() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()
            && chance(50)) {
            note(QStringLiteral("section %1").arg(section));
            shell->select(section);
            return;
        }
        note(QStringLiteral("key Ctrl+%1").arg(section + 1));
        key(Qt::Key_1 + section, Qt::ControlModifier, QString::number(section + 1));
    }

    QPointer<QWidget> _window;
    std::mt19937 _rng;
    int _left;
    int _step = 0;
    int _escapes = 0;
    int _finalEscapes = 0;
    int _leaveTries = 0;
    bool _ended = false;
    int _time = 1000;
    QEventLoop _loop;
};

// ---- The close at the end ------------------------------------------------------------

enum class CloseOutcome { quit, heldByDialog, ignored, leftRunning };

const char *name(CloseOutcome outcome)
{
    switch (outcome) {
    case CloseOutcome::quit:
        return "quit";
    case CloseOutcome::heldByDialog:
        return "held by a dialog";
    case CloseOutcome::ignored:
        return "ignored: the window stayed, with no dialog";
    case CloseOutcome::leftRunning:
        return "the window went, but the program went on running";
    }
    return "";
}

// The window manager closes `window` while the application's event loop runs: the
// loop ends (the program quits), or the close is held by a dialog that shows.
CloseOutcome closeFromWindowManager(QWidget &window, QString *detail)
{
    CloseOutcome outcome = CloseOutcome::quit;
    // The quit the closing posts is handled before anything queued after it: a loop
    // that goes on for a few rounds of queued calls was left running.
    QTimer rounds;
    int round = 0;
    QObject::connect(&rounds, &QTimer::timeout, [&] {
        if (++round < 5)
            return;
        rounds.stop();
        outcome = CloseOutcome::leftRunning;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                *detail += QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ');
        QCoreApplication::exit(3);
    });
    QTimer::singleShot(0, &window, [&] {
        const bool accepted = QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window.windowHandle());
        if (!accepted || window.isVisible()) {
            // The question about typed input opens from the event loop, after the close.
            waitUntil([] { return QApplication::activeModalWidget() != nullptr; });
            QWidget *modal = QApplication::activeModalWidget();
            outcome = modal && modal->isVisible() ? CloseOutcome::heldByDialog : CloseOutcome::ignored;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w != &window && w->isVisible())
                    *detail += describeWindow(w) + QStringLiteral("; ");
            if (QWidget *focus = QApplication::focusWidget())
                *detail += QStringLiteral("the keys in ") + QString::fromLatin1(focus->metaObject()->className());
            QCoreApplication::exit(2);
            return;
        }
        rounds.start(0);
    });
    // Only a limit for a hang.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        outcome = CloseOutcome::leftRunning;
        QCoreApplication::exit(4);
    });
    guard.start(waitLimitMs);
    runApplicationLoop();
    return outcome;
}

// Visible top-level windows other than `window` (tips aside).
QStringList otherWindows(const QWidget *window)
{
    QStringList found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && w->windowType() != Qt::ToolTip)
            found << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    return found;
}

// ---- One seed ------------------------------------------------------------------------

struct SeedResult
{
    QStringList faults;
    QStringList recent;
    int dialogs = 0;
};

SeedResult walkSeed(quint32 seed, int steps)
{
    SeedResult result;
    const StandIns standIns;
    RunningProgram::Setup setup;
    // Two seeds in three start with an archer and gear; the third on a first start.
    if (seed % 3 != 0)
        setup.seed = seedGuestArcher;
    setup.keyring = [] { return std::make_unique<MemorySecureStorage>(); };
    setup.afterStart = [](ServiceRegistry &registry) { registry.add<HostLookup>(std::make_unique<OnlineLookup>()); };
    setup.beforeStart = [](AppServices &services) { services.urlOpener = std::make_unique<RecordingUrlOpener>(); };
    auto program = std::make_unique<RunningProgram>(setup);
    if (seed % 3 != 0)
        seedWalkGear(program->registry());
    MainWindow &window = program->window();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();

    Walk walk(window, seed, steps);
    if (!walk.run())
        result.faults << QStringLiteral("the walk did not end (a hang, or a loop Escape does not leave)");
    result.faults += walk.faults;
    result.recent = walk.recent;
    result.dialogs = standIns.dialogsOpened();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();

    if (const QStringList others = otherWindows(&window); !others.isEmpty())
        result.faults << QStringLiteral("after Escape, windows besides the program's: ") + others.join(QStringLiteral(", "));
    const QString integrity = program->registry().get<AppDatabase>().db().scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (integrity != QLatin1String("ok"))
        result.faults << QStringLiteral("integrity check: ") + integrity.left(300);

    if (window.isVisible()) {
        QString detail;
        const CloseOutcome outcome = closeFromWindowManager(window, &detail);
        if (outcome != CloseOutcome::quit && outcome != CloseOutcome::heldByDialog)
            result.faults << QStringLiteral("the window manager's close: %1 %2").arg(QString::fromLatin1(name(outcome)), detail);
    }
    program->quit();
    // The file as the next start finds it.
    {
        SqlConnection file(AppDatabase::defaultPath());
        const QString check = file.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (check != QLatin1String("ok"))
            result.faults << QStringLiteral("integrity check of the file: ") + check.left(300);
    }
    program.reset();
    return result;
}

// ---- Tests ---------------------------------------------------------------------------

TEST(FinishRandomWalk, SeededInputLeavesTheProgramWholeAndACloseQuits)
{
    const QString asked = qEnvironmentVariable("QUIVORA_RANDOM_WALK_SEEDS");
    QList<quint32> seeds = seedsFrom(asked);
    if (!asked.isEmpty() && seeds.isEmpty())
        FAIL() << "QUIVORA_RANDOM_WALK_SEEDS=" << asked.toStdString() << " is not a list of seeds like 1-500 or 3,9,20-30";
    if (seeds.isEmpty())
        seeds = fixedSeeds;
    const int steps = qEnvironmentVariableIsSet("QUIVORA_RANDOM_WALK_STEPS")
                          ? std::max(1, qEnvironmentVariableIntValue("QUIVORA_RANDOM_WALK_STEPS"))
                          : defaultSteps;
    ScopedAppTheme theme(false);
    QElapsedTimer timer;
    timer.start();
    int failed = 0;
    int dialogs = 0;
    for (const quint32 seed : seeds) {
        // Named before it runs: a crash leaves this line as the last one.
        std::printf("[ random walk ] seed %u\n", seed);
        std::fflush(stdout);
        const SeedResult result = walkSeed(seed, steps);
        dialogs += result.dialogs;
        if (!result.faults.isEmpty()) {
            ++failed;
            ADD_FAILURE() << "seed " << seed << " (replay with QUIVORA_RANDOM_WALK_SEEDS=" << seed << "):\n  "
                          << result.faults.join(QStringLiteral("\n  ")).toStdString() << "\nlast steps:\n  "
                          << result.recent.join(QStringLiteral("\n  ")).toStdString();
        }
    }
    std::printf("[ random walk ] %lld seeds of %d steps in %.1f s, %d pickers or file dialogs opened, %d failed\n",
                qlonglong(seeds.size()), steps, timer.elapsed() / 1000.0, dialogs, failed);
}

} // namespace random_walk

#include "random_walk_test.moc"
