/*
 * Draws a card of counters and switches over one YokeTwists object, which holds the numbers and
 * stores them. The constructor loads the stored state and builds the card once. After that, a
 * user's change goes into _twists first, and rebuild() then throws away the whole content widget
 * and makes a new one from it, so no label is updated in place. The step buttons and switches
 * queue that rebuild, while an accepted reset dialog runs it directly. Object names repeat between
 * cams and legs, so a lookup has to start from the named cam row or leg box.
 */
#include "features/tuning/ui/yoke_tune_tracker.h"

#include "features/tuning/tuning_step_rules.h"
#include "features/tuning/ui/tuning_parts.h"
#include "theme/ui/style_properties.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/list_parts.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace listparts;
using Cam = YokeTwists::Cam;
using Leg = YokeTwists::Leg;

namespace {

QString camTitle(Cam cam)
{
    return cam == Cam::top ? QStringLiteral("Top cam") : QStringLiteral("Bottom cam");
}

// The box gets its state before the caller connects to toggled. If it were connected first,
// setChecked(true) would emit the signal, write the setting and queue a rebuild, which would make
// a new box and start the same round again.
QCheckBox *toggle(bool on, const QString &tooltip)
{
    auto *box = new QCheckBox;
    box->setChecked(on);
    box->setToolTip(tooltip);
    box->setAccessibleName(tooltip);
    return box;
}

// The rounded panel of a tracked cam.
class CamPanel : public QFrame
{
public:
    CamPanel() { setObjectName(QStringLiteral("cam-panel")); }

protected:
    // QFrame's own painting is not called, so this filled rounded rectangle is all the panel draws
    // beneath its children.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color(schemeOf(this).surfaceContainerHighest));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

YokeTuneTracker::YokeTuneTracker(AppDatabase &db, qint64 bowId, const Clock &clock, QWidget *parent)
    : QFrame(parent), _twists(db, bowId, clock), _column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("yoke-tracker"));
    setStyleRole(this, "card");
    _column->setContentsMargins(12, 12, 12, 12);
    try {
        _twists.load();
    } catch (const std::exception &) {
        // The defaults show until the next load.
    }
    rebuild();
}

// Builds fresh content from _twists as it stands now. The card and _column stay and only _body is
// swapped, so a pointer to a widget inside the body must not be kept across a call.
void YokeTuneTracker::rebuild()
{
    if (_body) {
        _column->removeWidget(_body);
        // The old body lives on until the event loop handles deleteLater. Hiding and unparenting
        // it at once keeps it from showing over the new content, and keeps findChild on the card
        // from returning old widgets that bear the same object names as the new ones.
        _body->hide();
        _body->setParent(nullptr);
        _body->deleteLater();
    }
    _body = new QWidget;
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(QStringLiteral("Yoke twist tracker"), 1.1));
    column->addWidget(smallMuted(QStringLiteral("What's actually been turned on each leg, relative to the last restring "
                                                "or press -- so a change is repeatable, and reversible.")));
    auto *mirrorRow = new QHBoxLayout;
    mirrorRow->addWidget(bodyText(QStringLiteral("Keep the bow's length steady")), 1);
    QCheckBox *mirror = toggle(_twists.mirror(), QStringLiteral("Keep axle-to-axle length steady"));
    mirror->setObjectName(QStringLiteral("mirror"));
    connect(mirror, &QCheckBox::toggled, this, [this](bool on) {
        // A failed write has to end here, because Qt does not support exceptions passing through
        // its signal and slot code.
        try {
            _twists.setMirror(on);
        } catch (const std::exception &) {
        }
        // Queued because rebuild() discards the very checkbox that is still emitting toggled. The
        // call runs once the signal has returned, and Qt drops it if the card is destroyed first.
        // It stands after the try block so that the card is drawn again from _twists even when the
        // write throws.
        QMetaObject::invokeMethod(this, &YokeTuneTracker::rebuild, Qt::QueuedConnection);
    });
    mirrorRow->addWidget(mirror);
    column->addLayout(mirrorRow);
    QLabel *mirrorNote = smallMuted(
        _twists.mirror()
            ? QStringLiteral("On: every half twist added to one leg is taken off the other leg, so the bow's length "
                             "between the axles (and with it the draw length and weight) stays the same.")
            : QStringLiteral("Off: each leg moves on its own, so the bow's length between the axles can change. Only "
                             "turn this off if you are changing it on purpose."));
    mirrorNote->setObjectName(QStringLiteral("mirror-note"));
    column->addWidget(mirrorNote);
    // One date serves both cams, so resetting either of them moves it. The line is left out while
    // no reset time is known.
    if (const std::optional<QDateTime> at = _twists.resetAt()) {
        QLabel *baseline = smallMuted(QStringLiteral("Baseline set ") + tuningsteps::sessionDate(*at));
        baseline->setObjectName(QStringLiteral("baseline"));
        column->addWidget(baseline);
    }
    column->addWidget(camRow(Cam::top));
    column->addWidget(camRow(Cam::bottom));
    _column->addWidget(_body);
}

// Returns one of two layouts: a single line with a switch for an untracked cam, or a panel with
// counters, net and reset for a tracked one. Both switches share the name and the handler, and the
// queued rebuild then picks the other layout. Switching off leaves the counts in _twists alone, so
// they show again unchanged when the cam is switched back on.
QWidget *YokeTuneTracker::camRow(Cam cam)
{
    const QString title = camTitle(cam);
    const QString name = cam == Cam::top ? QStringLiteral("top") : QStringLiteral("bottom");
    const auto onToggle = [this, cam](bool on) {
        try {
            _twists.setTracks(cam, on);
        } catch (const std::exception &) {
        }
        QMetaObject::invokeMethod(this, &YokeTuneTracker::rebuild, Qt::QueuedConnection);
    };
    if (!_twists.tracks(cam)) {
        auto *row = new QWidget;
        row->setObjectName(name + QStringLiteral("-cam"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(bodyText(title + QStringLiteral(": not tracking a yoke. Switch on if it has one.")), 1);
        QCheckBox *on = toggle(false, QStringLiteral("Track a yoke on the ") + title);
        on->setObjectName(QStringLiteral("track"));
        connect(on, &QCheckBox::toggled, this, onToggle);
        line->addWidget(on);
        return row;
    }
    auto *panel = new CamPanel;
    // Replaces the name set in the CamPanel constructor, so the row is found as top-cam or
    // bottom-cam in either layout.
    panel->setObjectName(name + QStringLiteral("-cam"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 8, 12, 10);
    auto *head = new QHBoxLayout;
    head->addWidget(heading(title, 1.0), 1);
    QToolButton *reset = iconButton(QStringLiteral("sync"), QStringLiteral("Reset baseline"));
    reset->setObjectName(QStringLiteral("reset"));
    connect(reset, &QToolButton::clicked, this, [this, cam] { _resetCam(cam); });
    head->addWidget(reset);
    QCheckBox *off = toggle(true, QStringLiteral("Stop tracking a yoke on the ") + title);
    off->setObjectName(QStringLiteral("track"));
    connect(off, &QCheckBox::toggled, this, onToggle);
    head->addWidget(off);
    column->addLayout(head);
    auto *legs = new QHBoxLayout;
    legs->addWidget(legCounter(cam, Leg::left), 1);
    legs->addWidget(legCounter(cam, Leg::right), 1);
    column->addLayout(legs);
    QLabel *net = smallMuted(YokeTwists::netText(_twists.net(cam)));
    net->setObjectName(QStringLiteral("net"));
    column->addWidget(net);
    if (_twists.overLimit(cam)) {
        const ColorScheme &s = schemeOf(this);
        auto *warning = new tuningparts::Callout(color(s.errorContainer), color(s.onErrorContainer), QStringLiteral("error"));
        warning->setObjectName(QStringLiteral("over-limit"));
        warning->addText(QStringLiteral("Over 6.0 twists on one leg -- a commonly cited limit before the string risks "
                                        "jumping the cam track. Check your maker's manual before going further; a shop "
                                        "press call is the safe move here."));
        column->addWidget(warning);
    }
    return panel;
}

// The count is read once while the box is built, so a new value appears only through the rebuild
// that a click queues.
QWidget *YokeTuneTracker::legCounter(Cam cam, Leg leg)
{
    const double value = _twists.count(cam, leg);
    auto *box = new QWidget;
    box->setObjectName(leg == Leg::left ? QStringLiteral("left-leg") : QStringLiteral("right-leg"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(smallMuted(leg == Leg::left ? QStringLiteral("Left leg") : QStringLiteral("Right leg")), 0,
                      Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    QToolButton *minus = iconButton(QStringLiteral("remove"), QStringLiteral("Half twist off"));
    minus->setText(QStringLiteral("−"));
    minus->setToolButtonStyle(Qt::ToolButtonTextOnly);
    minus->setObjectName(QStringLiteral("minus"));
    QToolButton *plus = iconButton(QStringLiteral("add"), QStringLiteral("Half twist on"));
    plus->setText(QStringLiteral("+"));
    plus->setToolButtonStyle(Qt::ToolButtonTextOnly);
    plus->setObjectName(QStringLiteral("plus"));
    auto *count = new QLabel(YokeTwists::countText(value));
    count->setObjectName(QStringLiteral("count"));
    count->setAlignment(Qt::AlignCenter);
    QFont font = count->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    count->setFont(font);
    if (YokeTwists::isOver(value)) {
        count->setProperty("over", true);
        count->setStyleSheet(QStringLiteral("color: %1;").arg(color(schemeOf(this).error).name()));
    }
    // Makes the click handler for one change. The inner lambda copies cam, leg and delta because
    // it outlives this function. With the left leg at 1.0 and the right at -1.0, plus on the left
    // calls step with 0.5; with mirroring on, the rebuilt card shows +1.5 and -1.5.
    const auto stepBy = [this, cam, leg](double delta) {
        return [this, cam, leg, delta] {
            try {
                _twists.step(cam, leg, delta);
            } catch (const std::exception &) {
            }
            QMetaObject::invokeMethod(this, &YokeTuneTracker::rebuild, Qt::QueuedConnection);
        };
    };
    connect(minus, &QToolButton::clicked, this, stepBy(-0.5));
    connect(plus, &QToolButton::clicked, this, stepBy(0.5));
    row->addWidget(minus);
    row->addWidget(count, 1);
    row->addWidget(plus);
    column->addLayout(row);
    return box;
}

// The dialog's parent is the window and not _body, so a rebuild while it is open does not take it
// down. The function returns before the user has answered, and no count changes until the dialog
// finishes.
QDialog *YokeTuneTracker::_resetCam(Cam cam)
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("reset-dialog"));
    dialog->setWindowTitle(QStringLiteral("Reset this cam's twist count?"));
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(heading(QStringLiteral("Reset this cam's twist count?"), 1.2));
    column->addWidget(bodyText(QStringLiteral("Zero both legs of the ")
                               + (cam == Cam::top ? QStringLiteral("top") : QStringLiteral("bottom"))
                               + QStringLiteral(" yoke -- use this right after a restring or a press job where the shop "
                                                "set a fresh baseline, not mid-tune.")));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *cancel = textButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton *confirm = new QPushButton(QStringLiteral("Reset to 0"));
    confirm->setObjectName(QStringLiteral("confirm"));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    // The dialog deletes itself after closing with either button, so the returned pointer must not
    // be used beyond that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<YokeTuneTracker> self(this);
    // The finished signal comes for Cancel and Escape too, hence the test of the outcome. Since
    // the card is the connection's context, a dialog that outlives the card no longer calls this.
    connect(dialog, &QDialog::finished, this, [self, cam](int outcome) {
        if (!self || outcome != QDialog::Accepted)
            return;
        try {
            self->_twists.resetCam(cam);
        } catch (const std::exception &) {
        }
        // Runs directly, unlike in the button handlers: the signal comes from the dialog, which
        // lies outside _body, so no widget is discarded while it is emitting.
        self->rebuild();
    });
    dialog->open();
    return dialog;
}
