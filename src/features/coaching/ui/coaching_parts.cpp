/*
 * Builds widgets that coaching pages are put together from: cards and rows that can be pressed,
 * small labels and buttons, and a scrolling area whose content can be made anew. denseRow() turns
 * a RowOptions into a RowWidget, which keeps pointers to its labels so that updateDenseRow() can
 * change it later without replacing it. RebuildArea works through a callback: rebuild() lends the
 * page's fill function to makeContent() for the length of one call.
 */
#include "features/coaching/ui/coaching_parts.h"

#include "help/ui/screens/guide_screens.h"
#include "support/clock.h"
#include "support/service_registry.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/tap_keys.h"
#include "widgets/list_parts.h"
#include "widgets/rebuilt_part.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace coaching_parts {

TapCard::TapCard(std::function<void()> onTap, QWidget *parent) : QFrame(parent), _onTap(std::move(onTap))
{
    setProperty("role", QStringLiteral("card"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(14, 10, 10, 12);
    _column->setSpacing(6);
}

void TapCard::tap()
{
    if (_onTap)
        _onTap();
}

// Acts on release and inside the card, so dragging off before letting go cancels the press.
void TapCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
    QFrame::mouseReleaseEvent(event);
}

// The three keys end here; others go on to QFrame, so the card doesn't swallow keys meant for its
// parents.
void TapCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    QFrame::keyPressEvent(event);
}

QWidget *titleRow(const QString &title, QList<QWidget *> extras, bool chevron, const QString &icon)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    if (!icon.isEmpty())
        line->addWidget(new StockIconBox(icon, 20));
    line->addWidget(boldText(title), 1);
    for (QWidget *extra : extras)
        line->addWidget(extra);
    if (chevron)
        line->addWidget(new StockIconBox(QStringLiteral("chevron_right"), 20));
    return row;
}

TapCard *entryCard(const QString &title, const QString &subtitle, std::function<void()> onTap, QList<QWidget *> extras)
{
    auto *card = new TapCard(std::move(onTap));
    card->setAccessibleName(title);
    card->column()->addWidget(titleRow(title, std::move(extras), true));
    card->column()->addWidget(text(subtitle, true, true));
    return card;
}

QPushButton *tutorialButton(const QString &key)
{
    QPushButton *button = textButton(QStringLiteral("Tutorial"));
    button->setObjectName(QStringLiteral("tutorial"));
    button->setProperty("tutorialKey", key);
    QObject::connect(button, &QPushButton::clicked, button, [button, key] { openTutorial(button, key); });
    return button;
}

namespace {

class RowWidget : public QFrame
{
public:
    explicit RowWidget(std::function<void()> onTap) : _onTap(std::move(onTap))
    {
        // Without an action the row stays plain, with no hand cursor and no keys. This is decided
        // once, when the row is built.
        if (_onTap) {
            setCursor(Qt::PointingHandCursor);
            // A row that opens something is a control: Enter or Space opens it.
            TapKeys::install(this, [this] {
                if (_onTap)
                    _onTap();
            });
        }
    }

    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }

    StockIconBox *icon = nullptr;
    QLabel *title = nullptr;
    QLabel *subtitle = nullptr;
    QVBoxLayout *texts = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onTap;
};

IconInk inkOf(const RowOptions &options)
{
    return options.iconColor ? IconInk(*options.iconColor) : IconInk();
}

// The label is made at the first text that isn't empty, and is hidden, not deleted, when the text
// is empty again. Setting "", "12 arrows" and "" in turn makes nothing, makes the label, then
// hides it.
void setSubtitle(RowWidget *row, const QString &subtitle)
{
    if (!row->subtitle && subtitle.isEmpty())
        return;
    if (!row->subtitle) {
        row->subtitle = text(subtitle, true, true);
        row->subtitle->setObjectName(QStringLiteral("rowSubtitle"));
        row->texts->addWidget(row->subtitle);
    }
    row->subtitle->setText(subtitle);
    row->subtitle->setVisible(!subtitle.isEmpty());
}

} // namespace

QWidget *denseRow(const RowOptions &options)
{
    auto *row = new RowWidget(options.onTap);
    row->setObjectName(QStringLiteral("denseRow"));
    row->setAccessibleName(options.title);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    if (!options.icon.isEmpty()) {
        row->icon = new StockIconBox(options.icon, 22, inkOf(options));
        line->addWidget(row->icon, 0, Qt::AlignVCenter);
    }
    row->texts = new QVBoxLayout;
    row->texts->setSpacing(1);
    line->addLayout(row->texts, 1); // first: what it takes then is the row's
    row->title = text(options.title);
    row->title->setObjectName(QStringLiteral("rowTitle"));
    row->texts->addWidget(row->title);
    setSubtitle(row, options.subtitle);
    for (QWidget *view : options.trailing)
        line->addWidget(view, 0, Qt::AlignVCenter);
    return row;
}

// Changes texts, ink and action in place. The icon's picture and the trailing widgets stay as
// built, so a change to those needs a new row. dynamic_cast is used as RowWidget has no Q_OBJECT
// for qobject_cast; a null pointer or another kind of widget is left alone.
void updateDenseRow(QWidget *view, const RowOptions &options)
{
    auto *row = dynamic_cast<RowWidget *>(view);
    if (!row)
        return;
    row->setAccessibleName(options.title);
    if (row->icon)
        row->icon->setInk(inkOf(options));
    row->title->setText(options.title);
    setSubtitle(row, options.subtitle);
    row->setOnTap(options.onTap);
}

QProgressBar *doneBar(qsizetype done, qsizetype total)
{
    auto *bar = new QProgressBar;
    bar->setRange(0, 1000);
    // Multiplied before dividing, as whole-number division would turn a part into 0: 3 of 8 is
    // 3000 / 8 = 375 of 1000. A total of 0 gives an empty bar and no division by zero.
    bar->setValue(total > 0 ? int(1000 * done / total) : 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    return bar;
}

QLabel *boldText(const QString &content, double scale)
{
    QLabel *label = text(content);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    // A scale of 1.4 turns 10 points into 14. The label's font must have a size in points, as
    // pointSizeF() is -1 for one set in pixels.
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

QPushButton *textButton(const QString &label, const QString &icon)
{
    auto *button = icon.isEmpty() ? new QPushButton(label) : new QPushButton(stockIcon(icon, QPalette::Highlight), label);
    button->setProperty("variant", QStringLiteral("text"));
    return button;
}

// The button and F5 run the same function. page is the context of both connections, so neither
// fires after it is gone.
QWidget *refreshAction(QWidget *page, std::function<void()> refresh)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("refresh"));
    button->setIcon(stockIcon(QStringLiteral("sync")));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setToolTip(QStringLiteral("Refresh (F5)"));
    button->setAccessibleName(QStringLiteral("Refresh"));
    QObject::connect(button, &QToolButton::clicked, page, refresh);
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F5), page);
    // F5 works just while the focus is in the page or its children, so pages in one window don't
    // compete for it.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, page, refresh);
    return button;
}

} // namespace coaching_parts

namespace coaching_parts {

RebuildArea::RebuildArea(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _body = new RebuiltBody([this] { return makeContent(); }, this);
    _body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(_body);
}

QScrollArea *RebuildArea::scroll() const { return _body; }

QWidget *RebuildArea::content() const { return _body->content(); }

// Called back by _body when it needs content. With no fill function set it gives an empty page;
// the stretch at the end keeps short content at the top.
QWidget *RebuildArea::makeContent() const
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);
    if (_fill)
        (*_fill)(column);
    column->addStretch(1);
    return body;
}

// _fill points to the caller's function, which may be a temporary, so it is valid for this call
// alone. rebuildNow() has to make the content before it returns, and the pointer is cleared so
// that a later makeContent() can't follow it.
void RebuildArea::rebuild(const std::function<void(QVBoxLayout *)> &fill)
{
    _fill = &fill;
    _body->rebuildNow();
    _fill = nullptr;
}

// Falls back to the system clock if none is registered, so a caller needn't test for null.
const Clock &clockOf(const ServiceRegistry &registry)
{
    const Clock *clock = registry.find<Clock>();
    return clock ? *clock : Clock::system();
}

} // namespace coaching_parts
