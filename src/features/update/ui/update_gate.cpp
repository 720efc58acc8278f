/*
 * Decides what the user sees of an update by showing or hiding widgets that the constructor builds
 * once: the blocking page, the banner and the restart bar. rebuild() derives their visibility and
 * texts from the service's need, the flow's state and _dismissed, and runs after a changed signal
 * from either object and after "Later". The update and restart buttons just call the flow, whose
 * changed signal leads back to rebuild(). The gate has no layout of its own, so placeBars() sets
 * the geometry by hand after a rebuild or a resize. restyle() reapplies theme colours when the
 * palette changes.
 */
#include "features/update/ui/update_gate.h"

#include "cloud/update/platform_update_installer.h"
#include "cloud/update/update_flow.h"
#include "cloud/update/update_service.h"
#include "support/clock.h"
#include "support/future_then.h"
#include "theme/app_theme.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/brand/brand_marks.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int pageMaxWidth = 420;
constexpr int iconSize = 56;
constexpr int barRadius = 12;

// Gives the "#rrggbb" form that style sheets take; alpha is dropped, so 0xff102030 becomes
// "#102030".
QString colorName(QRgb rgb)
{
    return QColor::fromRgba(rgb).name();
}

// The system-update glyph: a device outline with an arrow pointing down into it.
class UpdateIcon final : public QWidget
{
public:
    explicit UpdateIcon(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(iconSize, iconSize);
        // The glyph is painted by hand and has no text, so a screen reader needs this name.
        setAccessibleName(QStringLiteral("Update"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Draws on a 24 x 24 grid: at 56 px one unit is about 2.33 px, and the 1.8 pen scales with
        // it to about 4.2 px.
        painter.scale(width() / 24.0, height() / 24.0);
        // Read at paint time, so a repaint after a theme change picks up the new colour without
        // stored state.
        const QColor color = QColor::fromRgba(themeOf(palette()).scheme().primary);
        painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(6, 2, 12, 20), 2, 2);
        painter.drawLine(QPointF(10, 19), QPointF(14, 19));
        painter.drawLine(QPointF(12, 6.5), QPointF(12, 14));
        QPainterPath head;
        head.moveTo(9, 11.5);
        head.lineTo(12, 14.5);
        head.lineTo(15, 11.5);
        painter.drawPath(head);
    }
};

// A raised bar with rounded corners in the inverse surface colour.
class FloatingBar final : public QWidget
{
public:
    explicit FloatingBar(QWidget *parent) : QWidget(parent)
    {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(18);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 90));
        setGraphicsEffect(shadow);
        auto *row = new QHBoxLayout(this);
        // The wider left margin is for the text; the buttons sit at the right end with 8 px around
        // them.
        row->setContentsMargins(16, 8, 8, 8);
        row->setSpacing(8);
    }
    // The cast holds because the constructor installs a QHBoxLayout; a different layout there
    // would break it.
    QHBoxLayout *row() const { return static_cast<QHBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(themeOf(palette()).scheme().inverseSurface));
        painter.drawRoundedRect(QRectF(rect()), barRadius, barRadius);
    }
};

// Plain text keeps a version string from being read as markup. Word wrap makes the bar's height
// depend on its width, which placeBars() relies on, and the expanding policy pushes the buttons to
// the right.
QLabel *barText(QWidget *bar)
{
    auto *label = new QLabel(bar);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

} // namespace

// With "1.0" and "2.0" the text says "This version (1.0) ..." and "Update to version 2.0"; an
// empty latest version gives "Update to the latest version".
QString updateRequiredText(const QString &currentVersion, const QString &latestVersion)
{
    const QString target = latestVersion.isEmpty() ? QStringLiteral("the latest version")
                                                   : QStringLiteral("version ") + latestVersion;
    return QStringLiteral("This version (") + currentVersion + QStringLiteral(") is too old to keep working. Update to ")
           + target
           + QStringLiteral(" to carry on. Your scores and gear are safe and will be here when you are back.");
}

QString updateBannerText(const QString &latestVersion)
{
    return latestVersion.isEmpty() ? QStringLiteral("A new version of Quivora is available.")
                                   : QStringLiteral("Quivora ") + latestVersion + QStringLiteral(" is available.");
}

// The flow is built on *_installer, so _installer must stay declared before _flow in the class.
// The service is held by reference and must live as long as the gate can rebuild.
UpdateGate::UpdateGate(QWidget *child, UpdateService &service, UrlOpener &opener, Options options, QWidget *parent)
    : QWidget(parent), _service(service),
      _installer(std::make_unique<PlatformUpdateInstaller>(opener, options.website)),
      _flow(std::make_unique<UpdateFlow>(*_installer, options.clock ? *options.clock : Clock::system(),
                                         options.supportDirectory)),
      _child(child)
{
    // Reparenting hands the child to the gate, which deletes it with its other children. A null
    // child is accepted, and _child is a QPointer, so later uses test it again.
    if (_child)
        _child->setParent(this);

    // The blocking page.
    _page = new QWidget(this);
    _page->setObjectName(QStringLiteral("updateRequiredPage"));
    // Without this a plain QWidget would not paint the surface colour that restyle() puts in its
    // palette.
    _page->setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(_page);
    // Equal stretches above and below the column keep it vertically centred.
    outer->addStretch(1);
    auto *column = new QWidget(_page);
    _pageColumn = column;
    auto *content = new QVBoxLayout(column);
    content->setSpacing(16);
    content->addWidget(new UpdateIcon(column), 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Please update Quivora"), column);
    title->setAlignment(Qt::AlignCenter);
    title->setObjectName(QStringLiteral("updateRequiredTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    content->addWidget(title);
    _pageText = new QLabel(column);
    _pageText->setWordWrap(true);
    _pageText->setAlignment(Qt::AlignCenter);
    _pageText->setTextFormat(Qt::PlainText);
    content->addWidget(_pageText);
    _updateNow = new QPushButton(QStringLiteral("Update now"), column);
    _updateNow->setCursor(Qt::PointingHandCursor);
    content->addWidget(_updateNow, 0, Qt::AlignHCenter);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    connect(_updateNow, &QPushButton::clicked, this, [this] { _flow->start(); });

    // The banner.
    auto *banner = new FloatingBar(this);
    banner->setObjectName(QStringLiteral("updateBanner"));
    _banner = banner;
    _bannerText = barText(banner);
    banner->row()->addWidget(_bannerText);
    auto *later = new QPushButton(QStringLiteral("Later"), banner);
    later->setObjectName(QStringLiteral("updateLater"));
    setButtonVariant(later, "text");
    banner->row()->addWidget(later);
    auto *update = new QPushButton(QStringLiteral("Update"), banner);
    update->setObjectName(QStringLiteral("updateStart"));
    banner->row()->addWidget(update);
    // Nothing sets _dismissed back, so the banner stays away for the life of this gate. It is
    // separate from the flow's snooze, which hides the banner too.
    connect(later, &QPushButton::clicked, this, [this] {
        _dismissed = true;
        rebuild();
    });
    connect(update, &QPushButton::clicked, this, [this] { _flow->start(); });

    // The restart bar.
    auto *restart = new FloatingBar(this);
    restart->setObjectName(QStringLiteral("restartBar"));
    _restartBar = restart;
    QLabel *restartText = barText(restart);
    restartText->setText(QStringLiteral("The update is downloaded."));
    restart->row()->addWidget(restartText);
    auto *restartButton = new QPushButton(QStringLiteral("RESTART TO FINISH UPDATING"), restart);
    restartButton->setObjectName(QStringLiteral("restartToUpdate"));
    restart->row()->addWidget(restartButton);
    connect(restartButton, &QPushButton::clicked, this, [this] { _flow->restart(); });

    // Runs after both bars have been filled, since findChildren() sees just the buttons that exist
    // by now.
    for (QWidget *bar : {_banner, _restartBar})
        for (QPushButton *button : bar->findChildren<QPushButton *>())
            button->setCursor(Qt::PointingHandCursor);

    // Connected before load(), so a change the flow reports while loading already reaches
    // rebuild(). The first rebuild() gives the widgets a defined state without waiting for that.
    connect(&_service, &UpdateService::changed, this, &UpdateGate::rebuild);
    connect(_flow.get(), &UpdateFlow::changed, this, &UpdateGate::rebuild);
    restyle();
    rebuild();
    _flow->load();
}

// Defined here because the header only forward-declares the installer and the flow, and unique_ptr
// needs the complete types to delete them. dispose() runs while both are alive; the members then
// go in reverse order, the flow before its installer.
UpdateGate::~UpdateGate()
{
    _flow->dispose();
}

bool UpdateGate::blockingPageShown() const
{
    // isHidden() reports the gate's own decision; isVisible() would be false whenever the gate or
    // its window is not on screen.
    return !_page->isHidden();
}

bool UpdateGate::bannerShown() const
{
    return !_banner->isHidden();
}

bool UpdateGate::restartBarShown() const
{
    return !_restartBar->isHidden();
}

void UpdateGate::resumed()
{
    // The check finishes later, so the callback tests that the gate still exists. Waiting for it
    // lets autoResume() see the new verdict, not the one from before the app was left.
    QPointer<UpdateGate> self(this);
    whenFinished(this, _service.check(), [self](QFuture<void>) {
        if (self)
            self->resumeStoreUpdate();
    });
}

void UpdateGate::resumeStoreUpdate()
{
    _flow->autoResume(_service.need());
}

void UpdateGate::rebuild()
{
    const UpdateNeed need = _service.need();
    // Acts on a change of need, not on every signal. _seenNeed starts as none, so a first verdict
    // of none queues nothing.
    if (need != _seenNeed) {
        _seenNeed = need;
        // Deferred to the event loop so that a changed signal from the flow cannot re-enter this
        // rebuild(). With the gate as context, the call is dropped if the gate goes first.
        QTimer::singleShot(0, this, &UpdateGate::resumeStoreUpdate);
    }
    const QString latest = _service.policy().latestVersion().value(_service.platform());
    const bool required = need == UpdateNeed::required;
    const bool downloaded = _flow->downloaded();
    // A finished download replaces the banner with the restart bar, so the two never share their
    // common place. Example: recommended, not dismissed, not snoozed, but downloaded gives no
    // banner and a restart bar.
    const bool banner = need == UpdateNeed::recommended && !_dismissed && !_flow->snoozed() && !downloaded;

    _pageText->setText(updateRequiredText(_service.currentVersion(), latest));
    _bannerText->setText(updateBannerText(latest));
    // Hiding the child, not just covering it, also keeps keyboard focus out of it while the page
    // blocks.
    if (_child)
        _child->setVisible(!required);
    _page->setVisible(required);
    _banner->setVisible(banner);
    _restartBar->setVisible(downloaded);
    // Comes after the texts are set, because the bar heights depend on them.
    placeBars();
    if (required && isVisible())
        _updateNow->setFocus();
}

void UpdateGate::placeBars()
{
    if (_child)
        _child->setGeometry(rect());
    // The page's content: centred, at most 420 wide.
    _pageColumn->setFixedWidth(std::clamp(this->width() - 48, 0, pageMaxWidth));
    _page->setGeometry(rect());
    // A 400 px wide gate gives bars of 376 px; a gate narrower than both margins gives 0, not a
    // negative width.
    const int width = std::max(0, this->width() - 2 * barMargin);
    for (QWidget *bar : {_banner, _restartBar}) {
        // Wrapped text needs more height in a narrow window, so the height is asked for at the
        // actual width. In a gate 800 px high, a 50 px bar starts at y = 738 and ends 12 px above
        // the edge.
        const int height = bar->hasHeightForWidth() ? bar->heightForWidth(width) : bar->sizeHint().height();
        bar->setGeometry(barMargin, this->height() - barMargin - height, width, height);
        // The bars are siblings of the page and the child; raising them keeps the restart bar
        // reachable even over the blocking page.
        bar->raise();
    }
}

void UpdateGate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBars();
}

void UpdateGate::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // restyle() changes palettes and style sheets of descendants, not of the gate, so it does not
    // trigger itself here.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

// The gate's colours come from the theme in use (its palette's brightness).
void UpdateGate::restyle()
{
    const ColorScheme scheme = themeOf(palette()).scheme();
    QPalette pagePalette = _page->palette();
    pagePalette.setColor(QPalette::Window, QColor::fromRgba(scheme.surface));
    pagePalette.setColor(QPalette::WindowText, QColor::fromRgba(scheme.onSurface));
    _page->setPalette(pagePalette);
    // The transparent background lets the bar's own rounded surface show behind the text.
    const QString barLabel = QStringLiteral("QLabel { color: %1; background: transparent; }").arg(colorName(scheme.onInverseSurface));
    for (QWidget *bar : {_banner, _restartBar})
        for (QLabel *label : bar->findChildren<QLabel *>())
            label->setStyleSheet(barLabel);
    // Looked up by the object name given in the constructor; the two must change together, or this
    // finds nothing to style.
    _banner->findChild<QPushButton *>(QStringLiteral("updateLater"))
        ->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colorName(scheme.inversePrimary)));
}
