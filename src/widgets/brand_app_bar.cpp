/*
 * Builds a page's top bar as one disposable row, which is thrown away and made again whenever
 * something it depends on changes: a showing, the accessibility settings, the archer data or the
 * palette. Each rebuild asks the navigation stack where the page sits, and the answer decides
 * between Back button and glyph, kicker or none, and what closes the right end. The caller's icon
 * and action widgets move from the old row to the new one, so they must be taken out before the
 * old row goes. A new title skips all this and goes straight to the text widget, which scales its
 * drawing to the width it gets.
 */
#include "widgets/brand_app_bar.h"

#include "data/archer_repository.h"
#include "help/help_hints.h"
#include "platform/accessibility_settings.h"
#include "widgets/brand/brand_marks.h"
#include "widgets/help_hooks.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int barHeight = 56;

} // namespace

FitText::FitText(const QString &text, QWidget *parent)
    : QWidget(parent)
    , _text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void FitText::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize FitText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up and one pixel wider, so a title that gets its hinted width is drawn at scale 1
    // and not shrunk by a fraction.
    return QSize(int(std::ceil(metrics.horizontalAdvance(_text))) + 1, int(std::ceil(metrics.height())));
}

QSize FitText::minimumSizeHint() const
{
    // The tiny minimum width lets a layout squeeze the text far below its natural width; the
    // drawing then shrinks instead of holding the page wide.
    return QSize(8, sizeHint().height());
}

double FitText::fitScale() const
{
    const double natural = QFontMetricsF(font()).horizontalAdvance(_text);
    // A text 300 px wide in a 200 px widget is drawn at 200 / 300 = 0.67. An empty text has width
    // 0 and takes the first branch, so nothing is divided by zero.
    return natural <= width() || natural <= 0 ? 1.0 : width() / natural;
}

void FitText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const double scale = fitScale();
    const QFontMetricsF metrics(font());
    // The origin moves to the middle of the height before scaling, so a shrunken line stays
    // centred vertically. With ascent 20 and descent 6 the baseline lies 7 below the middle, and
    // the line reaches 13 both ways.
    painter.translate(0, height() / 2.0);
    painter.scale(scale, scale);
    painter.drawText(QPointF(0, (metrics.ascent() - metrics.descent()) / 2.0), _text);
}

BrandAppBar::BrandAppBar(Options options, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Added while the layout is still empty; rebuild() inserts its row at index 0, which puts the
    // row above the tabs.
    if (_options.bottom)
        column->addWidget(_options.bottom);
    connect(&AccessibilitySettings::instance(), &AccessibilitySettings::changed, this, &BrandAppBar::rebuild);
    // A change of the archer's level changes which help buttons show.
    if (const ArcherRepository *archers = hintArchers())
        connect(archers, &ArcherRepository::changed, this, &BrandAppBar::rebuild);
    rebuild();
}

QSize BrandAppBar::sizeHint() const
{
    // The vertical policy is Fixed, so this hint sets the bar's height: 56 alone, or 104 with tabs
    // that ask for 48.
    return QSize(QWidget::sizeHint().width(), barHeight + (_options.bottom ? _options.bottom->sizeHint().height() : 0));
}

QSize BrandAppBar::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

// Climbs from the bar to the ancestor whose parent is the stack, which is the page itself. A bar
// outside a stack, or a page at index 0 or below, counts as first.
bool BrandAppBar::isFirstPage() const
{
    NavigationStack *stack = NavigationStack::of(this);
    if (!stack)
        return true;
    const QWidget *page = this;
    while (page && page->parentWidget() != stack)
        page = page->parentWidget();
    return !page || stack->indexOf(const_cast<QWidget *>(page)) <= 0;
}

QToolButton *BrandAppBar::makeBackButton()
{
    const ColorScheme &colors = themeColors(this);
    // Made without a parent; the layout it is added to in rebuild() gives it one. The colours are
    // written into the style sheet as fixed names, so a theme change needs a new button. The
    // radius of 20 is half the fixed side, which makes a circle.
    auto *button = new QToolButton;
    button->setIcon(stockIcon(QStringLiteral("arrow_back"), &ColorScheme::primary));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setToolTip(QStringLiteral("Back"));
    button->setAccessibleName(QStringLiteral("Back"));
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 20px; background: %2; }")
                              .arg(rgba(colors.primary).name(), rgba(colors.surface).name()));
    connect(button, &QToolButton::clicked, this, [this] {
        // The stack is looked up at the click, so the button holds no pointer to it between
        // rebuilds.
        if (NavigationStack *stack = NavigationStack::of(this))
            stack->requestPop();
    });
    return button;
}

void BrandAppBar::rebuild()
{
    // The caller's own widgets survive the rebuild.
    if (_options.iconWidget)
        _options.iconWidget->setParent(this);
    // Whatever still sits in the old row is deleted with it, so these are moved to the bar first.
    // Changing a widget's parent hides it, which is why each one is shown again once it is in the
    // new row.
    for (QWidget *action : std::as_const(_options.actions)) {
        if (action)
            action->setParent(this);
    }
    if (_row) {
        // Never deleted at once: a style change may be walking over every widget of
        // the application right now, and would reach a freed one.
        layout()->removeWidget(_row);
        // Hidden first: a row laid out a moment ago still has a queued show coming,
        // which would open it as a window of its own once it has no parent.
        _row->hide();
        _row->setParent(nullptr);
        _row->deleteLater();
    }

    const bool first = isFirstPage();
    // A pushed page gets the button in any case. A first page gets it only when the caller asked
    // for it and the bar is not at the root of a pane.
    _back = !first || (_options.showBackAtRoot && !PaneRoot::isRoot(this));
    _row = new QWidget(this);
    _row->setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Leading slot.
    auto *leading = new QWidget(_row);
    leading->setFixedWidth(56);
    auto *leadingLayout = new QHBoxLayout(leading);
    if (_back) {
        leadingLayout->setContentsMargins(0, 0, 0, 0);
        leadingLayout->addWidget(makeBackButton(), 0, Qt::AlignCenter);
    } else {
        leadingLayout->setContentsMargins(12, 0, 0, 0);
        leadingLayout->addWidget(new BrandGlyph(36, leading), 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    row->addWidget(leading);

    // Title row: icon box, gap, the title fitted to its width.
    auto *titleRow = new QWidget(_row);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(8);
    _iconSlot = nullptr;
    if (_options.iconWidget || !_options.icon.isEmpty()) {
        auto *box = new QWidget(titleRow);
        box->setFixedSize(20, 20);
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        // The caller's widget wins over the icon name when both are given.
        QWidget *icon = _options.iconWidget ? _options.iconWidget : new StockIconBox(_options.icon, 20, std::nullopt, box);
        icon->setParent(box);
        icon->setMaximumSize(20, 20);
        icon->show();
        boxLayout->addWidget(icon, 0, Qt::AlignCenter);
        titleLayout->addWidget(box);
        _iconSlot = icon;
    }
    const double textScale = AccessibilitySettings::instance().textScale();
    auto *title = new FitText(_options.title, titleRow);
    _titleText = title;
    QFont titleFont = font();
    titleFont.setPixelSize(qRound(22 * textScale));
    title->setFont(titleFont);
    titleLayout->addWidget(title, 1);

    _kicker = !_back && textScale <= 1.3;
    if (_kicker) {
        auto *column = new QWidget(_row);
        auto *columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(0);
        auto *kicker = new QLabel(QStringLiteral("QUIVORA"), column);
        QFont kickerFont = font();
        kickerFont.setPixelSize(qRound(10 * textScale));
        kickerFont.setWeight(QFont::Bold);
        kickerFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.8);
        kicker->setFont(kickerFont);
        QPalette kickerPalette = kicker->palette();
        kickerPalette.setColor(QPalette::WindowText, rgba(themeColors(this).primary));
        kicker->setPalette(kickerPalette);
        kicker->setFixedHeight(qRound(11 * textScale));
        // This stretch and the one below the title share the spare height, so kicker and title
        // stay together in the middle.
        columnLayout->addStretch();
        columnLayout->addWidget(kicker);
        columnLayout->addWidget(titleRow);
        columnLayout->addStretch();
        row->addWidget(column, 1);
    } else {
        row->addWidget(titleRow, 1);
    }

    // Actions.
    for (QWidget *action : std::as_const(_options.actions)) {
        if (!action)
            continue;
        action->setParent(_row);
        action->show();
        row->addWidget(action);
    }
    // A page without a tutorial key of its own looks its tutorial up under the help key.
    const std::optional<QString> tutorialKey = _options.tutorialKey ? _options.tutorialKey : _options.helpKey;
    if (tutorialFor(tutorialKey) && helpHooks().tutorialButton)
        row->addWidget(helpHooks().tutorialButton(*tutorialKey, _row));
    // While hints are shown, a page with a help key is treated below like one without.
    _help = _options.helpKey && !showHints();
    _fadedGlyph = false;
    if (_help) {
        if (helpHooks().toolHelpButton)
            row->addWidget(helpHooks().toolHelpButton(*_options.helpKey, _row));
    } else if (_back) {
        // The Back button has taken the leading slot, where the glyph would otherwise be, so a
        // smaller one closes the right end.
        auto *glyph = new BrandGlyph(22, _row);
        auto *fade = new QGraphicsOpacityEffect(glyph);
        fade->setOpacity(0.55);
        glyph->setGraphicsEffect(fade);
        row->addSpacing(4);
        row->addWidget(glyph, 0, Qt::AlignVCenter);
        row->addSpacing(14);
        _fadedGlyph = true;
    } else {
        row->addSpacing(8);
    }
    // The cast holds because the constructor installed a QVBoxLayout and nothing here replaces it.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, _row);
    if (isVisible())
        _row->show();
    // Lay the new row out at once: a row rebuilt from a queued call could otherwise
    // stay at a new widget's default size, squeezing the title to nothing.
    layout()->activate();
    updateGeometry();
}

void BrandAppBar::setTitle(const QString &title)
{
    if (title == _options.title)
        return;
    _options.title = title;
    // The title stored above serves later rebuilds, while the text on show is changed in place.
    // The pointer clears itself if the text widget is gone, and then a rebuild makes a new one.
    if (_titleText) {
        _titleText->setText(title);
        return;
    }
    rebuild();
}

void BrandAppBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The constructor may run before the bar is placed in a stack, when isFirstPage() answers
    // true. Rebuilding at each showing picks up the real place.
    rebuild();
}

void BrandAppBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change arrives while the application walks over every widget (a new
    // style sheet); the bar is rebuilt after that walk, never inside it.
    if (event->type() == QEvent::PaletteChange && _row)
        QMetaObject::invokeMethod(this, &BrandAppBar::rebuild, Qt::QueuedConnection);
}
