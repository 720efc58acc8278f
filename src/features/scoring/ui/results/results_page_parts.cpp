/*
 * Builds the pieces the results pages share: the app bar and its buttons, cards, muted labels, a
 * one-of-many button row, and helpers that open, close and empty a page. A page passes the buttons
 * from makeBarAction and makeBarMenu to makeResultsBar, and calls clearResultsLayout before it
 * fills a layout again. Opening and closing both find the navigation stack from a widget, so they
 * depend on where that widget sits at the time of the call.
 */
#include "features/scoring/ui/results/results_page_parts.h"

#include "widgets/brand_app_bar.h"
#include "widgets/navigation_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The glyph of a results page, drawn in the bar's text colour on a 20 px box.
class ResultsGlyphBox : public QWidget
{
public:
    explicit ResultsGlyphBox(ResultsGlyph glyph) : _glyph(glyph) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Shapes are laid out on a 24-unit grid. In the 20 px box the scale is 20/24, about 0.83,
        // so the 2-unit pen comes out near 1.7 px.
        p.scale(width() / 24.0, height() / 24.0);
        const QColor ink = palette().color(QPalette::WindowText);
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        switch (_glyph) {
        case ResultsGlyph::flag:
            p.drawLine(QPointF(6, 3), QPointF(6, 21));
            p.setBrush(ink);
            p.drawPolygon(QPolygonF({QPointF(6, 4), QPointF(18, 4), QPointF(15, 8), QPointF(18, 12), QPointF(6, 12)}));
            break;
        case ResultsGlyph::leaderboard:
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(3, 11, 6, 9));
            p.drawRect(QRectF(9, 5, 6, 15));
            p.drawRect(QRectF(15, 14, 6, 6));
            break;
        case ResultsGlyph::match:
            // Two arrows crossing, heads up.
            for (const bool left : {true, false}) {
                const QPointF tail(left ? 4 : 20, 20);
                const QPointF head(left ? 18 : 6, 6);
                p.drawLine(tail, head);
                // The flat barb points back towards the tail: the first arrow runs from (4,20) to
                // (18,6) with barbs to (13,6) and (18,11), and the second is its mirror image
                // about x = 12.
                const double dx = left ? -1 : 1;
                p.drawLine(head, head + QPointF(dx * 5, 0));
                p.drawLine(head, head + QPointF(0, 5));
            }
            break;
        }
    }

private:
    ResultsGlyph _glyph;
};

} // namespace

BrandAppBar *makeResultsBar(const QString &title, ResultsGlyph glyph, const QList<QWidget *> &actions, QWidget *parent)
{
    BrandAppBar::Options options;
    options.title = title;
    options.iconWidget = new ResultsGlyphBox(glyph);
    options.actions = actions;
    options.showBackAtRoot = true;
    return new BrandAppBar(options, parent);
}

QToolButton *makeBarAction(const QString &text, const QString &tooltip, std::function<void()> run)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    // The function is called without a test, so it must not be empty; makeBarMenu passes a lambda
    // that does nothing for this reason.
    QObject::connect(button, &QToolButton::clicked, button, [run = std::move(run)] { run(); });
    return button;
}

QToolButton *makeBarMenu(const QString &text, const QString &tooltip, QMenu **menu)
{
    QToolButton *button = makeBarAction(text, tooltip, [] {});
    button->setPopupMode(QToolButton::InstantPopup);
    *menu = new QMenu(button);
    // setMenu does not take ownership, so the menu is a child of the button and goes when the
    // button does.
    button->setMenu(*menu);
    return button;
}

QFrame *makeResultsCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setProperty("role", QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    return card;
}

QLabel *makeMutedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

ChoiceRow::ChoiceRow(const QStringList &labels, int checked, const QString &variant, QWidget *parent)
    : QWidget(parent), _current(checked)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(variant == QLatin1String("segment") ? 0 : 6);
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new QPushButton(labels[i], this);
        button->setCheckable(true);
        button->setChecked(i == checked);
        button->setProperty("variant", variant);
        // A click on the checked button would uncheck it, so setCurrent checks it again. The
        // signal comes after the update, so a receiver reading current() sees the new index, and
        // it is sent even when the choice stays the same.
        connect(button, &QPushButton::clicked, this, [this, i] {
            setCurrent(i);
            emit chosen(i);
        });
        _buttons.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);
}

// Changes the choice without emitting chosen: setChecked does not cause clicked, so code can call
// this without starting a loop. An index outside the row leaves every button unchecked.
void ChoiceRow::setCurrent(int index)
{
    _current = index;
    for (int i = 0; i < _buttons.size(); ++i)
        _buttons[i]->setChecked(i == index);
}

void pushResultsPage(QWidget *from, QWidget *page)
{
    if (NavigationStack *stack = NavigationStack::of(from)) {
        stack->push(page);
        return;
    }
    // Outside a stack the page becomes a window of its own that nobody else deletes, so closing it
    // must delete it.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
}

void closeResultsPage(QWidget *widget)
{
    NavigationStack *stack = NavigationStack::of(widget);
    if (stack && stack->canPop())
        stack->pop();
}

void clearResultsLayout(QLayout *layout)
{
    // takeAt hands the item to the caller, which has to delete it. Deleting the item of a widget
    // leaves the widget alive, so widgets are dealt with separately; a nested layout is its own
    // item and goes with the delete after it is emptied.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            // Deletion waits for the event loop because the rebuild may have been started by a
            // signal from one of these widgets.
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearResultsLayout(inner);
        }
        delete item;
    }
}
