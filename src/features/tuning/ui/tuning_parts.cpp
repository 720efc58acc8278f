/*
 * Supplies the small building blocks the tuning screens share: a coloured box, a tappable card, a
 * progress bar, and lookups from ids to icons and from a bow to its kind. The widgets paint their
 * own shapes from colours given at construction, and TapCard reports input through callbacks
 * rather than signals. Nothing here stores tuning data.
 */
#include "features/tuning/ui/tuning_parts.h"

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "support/service_registry.h"
#include "widgets/icons/stock_icons.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tuningparts {

BowKind kindOfBow(const ServiceRegistry &services, std::optional<qint64> bowId)
{
    const auto *archers = services.find<ArcherRepository>();
    const auto *profiles = services.find<ProfileRepository>();
    if (!archers)
        return BowKind::compound;
    // A missing profile store or an unknown id both end in an empty profile, so bowKindOf has only
    // the archers to go by.
    const std::optional<BowProfile> bow = profiles ? profiles->bowById(bowId) : std::nullopt;
    return bowKindOf(bow.value_or(BowProfile{}), archers->archers(), archers->active());
}

Callout::Callout(QColor background, QColor foreground, const QString &icon, QWidget *parent)
    : QFrame(parent), _background(background), _foreground(foreground), _content(new QVBoxLayout)
{
    setObjectName(QStringLiteral("callout"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    if (!icon.isEmpty())
        row->addWidget(new StockIconBox(icon, 18, foreground), 0, Qt::AlignTop);
    _content->setContentsMargins(0, 0, 0, 0);
    _content->setSpacing(4);
    // The content column is created without a parent; adding it to the row gives it to this
    // widget's layout.
    row->addLayout(_content, 1);
}

QLabel *Callout::addText(const QString &text, bool bold)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    // Text is shown exactly as given, even if it contains characters that look like markup.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, _foreground);
    label->setPalette(palette);
    // The ARGB form keeps the transparency of the foreground, which the default colour name would
    // drop.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(_foreground.name(QColor::HexArgb)));
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    _content->addWidget(label);
    return label;
}

void Callout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_background);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

TapCard::TapCard(std::function<void()> onTap, std::function<void()> onLongPress, QWidget *parent)
    : QFrame(parent), _onTap(std::move(onTap)), _onLongPress(std::move(onLongPress))
{
    setProperty("role", "card");
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TapCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        _pressedAt = QDateTime::currentMSecsSinceEpoch();
    QFrame::mousePressEvent(event);
}

// Tap and long press are told apart only on release, so a long press does nothing until the button
// is let go. The right button triggers the long-press action at once, whatever the time held.
void TapCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && _onLongPress) {
        _onLongPress();
        return;
    }
    // Letting go outside the card cancels the tap. The old press time may remain, but the next
    // left press overwrites it.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // A press time of 0 means no left press is pending. A press of 500 ms or more counts as held;
    // without a long-press action it still works as a tap.
    const bool held = _pressedAt > 0 && QDateTime::currentMSecsSinceEpoch() - _pressedAt >= 500;
    _pressedAt = 0;
    if (held && _onLongPress)
        _onLongPress();
    else if (_onTap)
        _onTap();
}

void TapCard::keyPressEvent(QKeyEvent *event)
{
    // The keyboard reaches only the tap action. Without one, the key goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && _onTap) {
        _onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Values outside 0 to 1 are clamped, so the filled part cannot run past the track.
ProgressLine::ProgressLine(double value, QColor track, QColor fill, QWidget *parent)
    : QWidget(parent), _value(std::clamp(value, 0.0, 1.0)), _track(track), _fill(fill)
{
    // A height of 6 with the corner radius of 3 used in painting gives half-round ends.
    setFixedHeight(6);
}

void ProgressLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_track);
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    // At 0 only the track is drawn. A value of 0.25 on a bar 200 wide fills 50.
    if (_value > 0) {
        p.setBrush(_fill);
        p.drawRoundedRect(QRectF(0, 0, width() * _value, height()), 3, 3);
    }
}

QString workflowIcon(const QString &id)
{
    // The table is built on the first call and reused. An id without an entry gets the fallback
    // icon below instead of an empty name.
    static const QHash<QString, QString> icons{
        {QStringLiteral("setup"), QStringLiteral("tune")},
        {QStringLiteral("paper"), QStringLiteral("description")},
        {QStringLiteral("bareshaft"), QStringLiteral("linear_scale")},
        {QStringLiteral("walkback"), QStringLiteral("accessibility_new")},
        {QStringLiteral("yoke"), QStringLiteral("compare_arrows")},
        {QStringLiteral("broadhead"), QStringLiteral("landscape")},
        {QStringLiteral("stabilizers"), QStringLiteral("fitness_center")},
    };
    return icons.value(id, QStringLiteral("health_and_safety"));
}

QString stageIcon(const QString &id)
{
    // Kept apart from workflowIcon because the same id can have another symbol here: "setup" is
    // "build" instead of "tune".
    static const QHash<QString, QString> icons{
        {QStringLiteral("setup"), QStringLiteral("build")},
        {QStringLiteral("paper"), QStringLiteral("description")},
        {QStringLiteral("bareshaft"), QStringLiteral("straighten")},
        {QStringLiteral("walkback"), QStringLiteral("accessibility_new")},
    };
    return icons.value(id, QStringLiteral("tune"));
}

QString celebrationIcon(const QString &id)
{
    static const QHash<QString, QString> icons{
        {QStringLiteral("setup"), QStringLiteral("build_outlined")},
        {QStringLiteral("paper"), QStringLiteral("description_outlined")},
        {QStringLiteral("bareshaft"), QStringLiteral("straighten")},
        {QStringLiteral("walkback"), QStringLiteral("accessibility_new")},
    };
    return icons.value(id, QStringLiteral("tune"));
}

} // namespace tuningparts
