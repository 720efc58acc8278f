/*
 * Stacks a lock page and the child widget in one layout that shows one of them at a time. The
 * constructor reads the lock setting and either shows the child or tries to unlock at once; the
 * button repeats that try. Results go through setUnlocked, which keeps the flag and the visible
 * page in step, while a device error leaves both as they were and shows a message.
 */
#include "app/app_lock.h"

#include "support/error_log.h"
#include "theme/ui/style_properties.h"
#include "widgets/form_controls.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

AppLock::AppLock(AppLockInputs inputs, QWidget *child, QWidget *parent)
    : QWidget(parent),
      _inputs(std::move(inputs)),
      _child(child),
      _lockPage(new QWidget(this)),
      _layers(new QStackedLayout(this)),
      _error(new QLabel(_lockPage)),
      _unlock(new QPushButton(_lockPage))
{
    auto *column = new QVBoxLayout(_lockPage);
    column->addStretch();
    auto *icon = new QLabel(_lockPage);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DialogNoButton).pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Quivora is locked"), _lockPage);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *text = new QLabel(QStringLiteral("Unlock with your device's screen lock to continue."), _lockPage);
    text->setAlignment(Qt::AlignCenter);
    text->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(text);
    // A style-sheet role, so a live theme switch recolours it.
    setStyleRole(_error, "alertText");
    _error->setObjectName(QStringLiteral("lockError"));
    _error->setAlignment(Qt::AlignCenter);
    _error->hide();
    column->addWidget(_error);
    _unlock->setText(QStringLiteral("Unlock"));
    column->addWidget(_unlock, 0, Qt::AlignCenter);
    column->addStretch();
    connect(_unlock, &QPushButton::clicked, this, &AppLock::attemptUnlock);

    // The first widget added to an empty QStackedLayout becomes its current one, so the lock page
    // is in front while the setting is read.
    _layers->addWidget(_lockPage);
    _layers->addWidget(child);
    const bool enabled = _inputs.enabled && _inputs.enabled();
    if (enabled)
        attemptUnlock();
    else
        setUnlocked(true);
}

void AppLock::setUnlocked(bool unlocked)
{
    _unlocked = unlocked;
    _layers->setCurrentWidget(unlocked ? _child : _lockPage);
}

void AppLock::attemptUnlock()
{
    // A call that arrives while authenticate is still running returns here, so only one request is
    // open at a time.
    if (_busy)
        return;
    _busy = true;
    _error->hide();
    _unlock->setEnabled(false);
    _unlock->setText(QStringLiteral("Checking…"));
    try {
        // Each callback is tested before it is called, because an empty std::function throws. A
        // missing callback or a device without authentication unlocks; otherwise the answer
        // decides, and a refusal keeps the lock page without an error text.
        if (!_inputs.deviceAuthAvailable || !_inputs.deviceAuthAvailable() || !_inputs.authenticate)
            setUnlocked(true);
        else
            setUnlocked(_inputs.authenticate(QStringLiteral("Unlock Quivora")));
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("App lock"), error);
        _error->setText(QStringLiteral("Couldn't check your screen lock. Tap Unlock to try again."));
        _error->show();
    }
    _busy = false;
    _unlock->setEnabled(true);
    _unlock->setText(QStringLiteral("Unlock"));
}
