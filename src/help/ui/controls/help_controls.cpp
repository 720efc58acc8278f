/*
 * Builds the small help widgets and decides when they show. Several of them share a pattern: the
 * constructor lays out the control, registers a refresh through followHelpRules and runs it once,
 * and the refresh asks the help rules again and sets the visibility. Clicks and keys lead to a
 * term sheet, a tutorial or the glossary, with the clicked widget passed as context. The two
 * app-bar buttons place their real button inside a FirstUseTip, which may build it a second time
 * in highlighted form. At start-up the factories for three of the controls go into the shared
 * hooks, and they are taken out again at the end.
 */
#include "help/ui/controls/help_controls.h"

#include "data/archer_repository.h"
#include "help/glossary.h"
#include "help/help_hints.h"
#include "help/ui/controls/first_use_tip.h"
#include "widgets/flow_row.h"
#include "help/ui/screens/glossary_screen.h"
#include "help/ui/screens/guide_screens.h"
#include "help/ui/screens/term_sheet.h"
#include "widgets/help_hooks.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/kit_colors.h"
#include "widgets/navigation_stack.h"
#include "widgets/master_detail.h"
#include "widgets/placed_visibility.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

// The owner is the connection's context object, so the connection ends when the owner is destroyed
// and a refresh that captures the owner cannot outlive it. Nothing is called here at once: a
// caller must run its refresh itself for the first state.
void followHelpRules(QWidget *owner, std::function<void()> refresh)
{
    // Without an archer store no connection is made, and none follows later, so the store must be
    // set before the controls are built.
    if (const ArcherRepository *archers = hintArchers())
        QObject::connect(archers, &ArcherRepository::changed, owner, std::move(refresh));
}

namespace {

// Multiplies the point size, so a 10 pt base with factor 0.85 gives 8.5 pt. The base must be sized
// in points, as pointSizeF() returns -1 for a font sized in pixels. The weight is set in each
// case: a bold base becomes normal unless a weight is passed.
QFont scaled(const QFont &base, double factor, QFont::Weight weight = QFont::Normal)
{
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * factor);
    f.setWeight(weight);
    return f;
}

// One term link of TermsUsed: the short title with a dotted underline.
class TermLink : public QWidget
{
public:
    TermLink(const Term &term, QWidget *parent)
        : QWidget(parent)
        , _key(term.key)
        , _text(term.shortTitle())
    {
        setFont(scaled(font(), 0.85, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(_text);
        setToolTip(term.title);
    }
    QSize sizeHint() const override
    {
        // Matches paintEvent: one pixel is kept free on the left and right of the text, and the
        // extra height leaves room for the dotted line drawn 2.5 pixels below the baseline.
        const QFontMetrics m(font());
        return QSize(m.horizontalAdvance(_text) + 2, m.height() + 3);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor muted = rgba(themeColors(this).onSurfaceVariant);
        p.setPen(muted);
        const QFontMetrics m(font());
        p.drawText(QPoint(1, m.ascent()), _text);
        QPen dotted(muted, 1, Qt::DotLine);
        p.setPen(dotted);
        p.drawLine(QPointF(1, m.ascent() + 2.5), QPointF(width() - 1, m.ascent() + 2.5));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The widget that took the press also gets the release when the pointer has moved away, so
        // the position check lets a user cancel by dragging off the link.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            HelpTip::show(this, _key);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Gives the link the same effect from the keyboard as a click. Other keys must go to the
        // base class, which leaves them unhandled so that a parent can use them.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            HelpTip::show(this, _key);
        else
            QWidget::keyPressEvent(event);
    }

private:
    QString _key;
    QString _text;
};

// Makes the flat button shared by both app-bar controls. The 24 pixel icon in a minimum of 40 by
// 40 leaves a larger area to press. Name, tooltip and click handler are left to the caller.
QToolButton *appBarButton(const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(stockIcon(icon, QPalette::WindowText));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setMinimumSize(40, 40);
    return button;
}

} // namespace

// ---- HelpTip

HelpTip::HelpTip(const QString &termKey, int size, QWidget *parent)
    : QToolButton(parent)
    , _key(termKey)
{
    setAutoRaise(true);
    setIconSize(QSize(size, size));
    setMinimumSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    setIcon(stockIcon(QStringLiteral("help_outlined"), &ColorScheme::primary));
    connect(this, &QToolButton::clicked, this, [this] { show(this, _key); });
    followHelpRules(this, [this] { refresh(); });
    refresh();
}

// Looks the term up again on each call instead of keeping the pointer. A key without a term clears
// the tooltip and the accessible name, while visibility rests on helpVisibleFor alone.
void HelpTip::refresh()
{
    const Term *term = termFor(_key);
    setToolTip(term ? term->title : QString());
    setAccessibleName(term ? QStringLiteral("What is ") + term->shortTitle() + QLatin1Char('?') : QString());
    setVisibleInPage(this, helpVisibleFor(_key));
}

// This name hides QWidget::show() inside HelpTip and for callers that hold a HelpTip, so a tip's
// visibility is set through setVisibleInPage in refresh. Being static, it also serves TermLink,
// which has a key but no tip.
void HelpTip::show(QWidget *context, const QString &termKey)
{
    openTermSheet(context, termKey);
}

// ---- HelpHint

HelpHint::HelpHint(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(scaled(font(), 0.85));
    setProperty("role", "muted");
    // The hint needs no refresh method, as its text is fixed and only its visibility changes. The
    // same call follows once below because followHelpRules reacts to later changes only.
    followHelpRules(this, [this] { setVisibleInPage(this, showHelp()); });
    setVisibleInPage(this, showHelp());
}

// ---- HelpLabel

HelpLabel::HelpLabel(const QString &text, const QString &termKey, const std::optional<QFont> &style, QWidget *parent)
    : QWidget(parent)
    , _label(new QLabel(text, this))
    , _tip(new HelpTip(termKey, 18, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    _label->setTextFormat(Qt::PlainText);
    _label->setWordWrap(true);
    if (style)
        _label->setFont(*style);
    row->addWidget(_label);
    row->addWidget(_tip);
    // Maximum keeps the widget from growing past its size hint, so spare width in a row does not
    // push the "?" away from its label.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

// ---- TermsUsed

TermsUsed::TermsUsed(const QString &text, QWidget *parent)
    : QWidget(parent)
    , _text(text)
{
    // The row becomes this widget's layout and is not kept in a field; refresh gets it back
    // through layout() and casts it, so another layout type here would break that cast.
    new FlowRow(this, 6, 4);
    followHelpRules(this, [this] { refresh(); });
    refresh();
}

// Rebuilds the whole row each time: old widgets go first, then the terms are searched again and
// the links made anew. Pointers to the row's child widgets are therefore invalid after a refresh.
void TermsUsed::refresh()
{
    auto *flow = static_cast<FlowRow *>(layout());
    // takeAt hands the item to the caller, and a layout item does not own its widget, so both are
    // deleted. The widget goes first because it is reached through the item.
    while (QLayoutItem *item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Cleared before the early return below, so linkedKeys() is empty whenever the row has nothing
    // to show.
    _keys.clear();
    // Two terms may share a short title ("Draw board" for the form drill and the shop
    // tool): the row names each once, by the first such term.
    QList<const Term *> found;
    QSet<QString> shown;
    // With help off the loop runs over an empty list, so the row ends up hidden in the same way as
    // for a text without terms. Names are compared in lower case, and the order of termsIn is
    // kept.
    for (const Term *term : showHelp() ? termsIn(_text) : QList<const Term *>()) {
        const QString name = term->shortTitle().toLower();
        if (!shown.contains(name)) {
            shown.insert(name);
            found.append(term);
        }
    }
    setVisibleInPage(this, !found.isEmpty());
    if (found.isEmpty())
        return;
    flow->addWidget(new StockIconBox(QStringLiteral("help_outlined"), 13, &ColorScheme::onSurfaceVariant, this));
    auto *lead = new QLabel(QStringLiteral("What do these mean?"), this);
    lead->setFont(scaled(font(), 0.85, QFont::Medium));
    lead->setProperty("role", "muted");
    flow->addWidget(lead);
    // The limit counts terms after duplicates are dropped: seven distinct names give five links
    // with four dots between them, and six terms of which two share a name still give five links.
    for (qsizetype i = 0; i < found.size() && i < 5; ++i) {
        if (i > 0) {
            auto *dot = new QLabel(QStringLiteral("·"), this);
            dot->setProperty("role", "muted");
            flow->addWidget(dot);
        }
        flow->addWidget(new TermLink(*found[i], this));
        _keys.append(found[i]->key);
    }
}

// ---- TutorialButton

TutorialButton::TutorialButton(const QString &tutorialKey, QWidget *parent)
    : QWidget(parent)
    , _key(tutorialKey)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Checked once, at construction. Without a tutorial no FirstUseTip is made, so tip() stays
    // null and callers must allow for that.
    if (!tutorialFor(_key)) {
        hide();
        return;
    }
    // The builder is stored in the tip and captures a copy of the key, so it does not depend on
    // this object.
    const QString key = _key;
    // The tip calls the builder at once with false, and again with true if it decides to show,
    // deleting the first button. Everything a button needs, the click handler included, must
    // therefore be set inside the builder. The id is the same for every tutorial, so one shown tip
    // sets the flag for all screens.
    _tip = new FirstUseTip(
        QStringLiteral("tutorial"), std::nullopt,
        QStringLiteral("Tutorials: tap this icon for a step-by-step guide to any screen that has one."),
        [key](QWidget *host, bool highlighted) -> QWidget * {
            QToolButton *button = appBarButton(highlighted ? QStringLiteral("school") : QStringLiteral("school_outlined"), host);
            button->setObjectName(QStringLiteral("tutorialButton"));
            button->setAccessibleName(QStringLiteral("Tutorial: ") + key);
            if (!highlighted)
                button->setToolTip(QStringLiteral("Tutorial: ") + key);
            QObject::connect(button, &QToolButton::clicked, button, [button, key] { openTutorial(button, key); });
            return button;
        },
        this);
    row->addWidget(_tip);
}

// ---- ToolHelpButton

ToolHelpButton::ToolHelpButton(const QString &tool, QWidget *parent)
    : QWidget(parent)
    , _tool(tool)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    const QString key = _tool;
    // This tip waits for the "tutorial" tip and is refused on the page where the last tip
    // appeared. If the tutorial tip shows on page A, this one stays plain there and can show on a
    // later page B.
    _tip = new FirstUseTip(
        QStringLiteral("search"), QStringLiteral("tutorial"),
        QStringLiteral("Search: look up any archery term or setting used on this screen."),
        [key](QWidget *host, bool highlighted) -> QWidget * {
            QToolButton *button = appBarButton(QStringLiteral("manage_search"), host);
            button->setObjectName(QStringLiteral("toolHelpButton"));
            button->setAccessibleName(QStringLiteral("Terms and settings in ") + key);
            if (highlighted) {
                button->setAutoRaise(false);
                button->setProperty("highlighted", true);
            } else {
                button->setToolTip(QStringLiteral("Terms and settings in ") + key);
            }
            QObject::connect(button, &QToolButton::clicked, button, [button, key] {
                openGlossaryScreen(button, 1, key);
            });
            return button;
        },
        this);
    row->addWidget(_tip);
    followHelpRules(this, [this] { refresh(); });
    refresh();
}

// The opposite of TutorialCard's rule, which needs hints on. While this widget is hidden the tip
// inside gets no show event, so it neither decides nor uses up its flag until the button appears.
void ToolHelpButton::refresh()
{
    setVisibleInPage(this, !showHints());
}

// ---- TutorialCard

TutorialCard::TutorialCard(const QString &tutorialKey, QWidget *parent)
    : QFrame(parent)
    , _key(tutorialKey)
{
    setObjectName(QStringLiteral("tutorialCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // May be null: the card is still built, with an empty summary, and refresh keeps it hidden.
    const Guide *tutorial = tutorialFor(_key);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);
    auto *icon = new StockIconBox(QStringLiteral("school_outlined"), 24, std::nullopt, this);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Tutorial: how to use ") + _key, this);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(scaled(font(), 1.0, QFont::DemiBold));
    column->addWidget(title);
    auto *summary = new QLabel(tutorial ? tutorial->summary : QString(), this);
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    summary->setFont(scaled(font(), 0.9));
    column->addWidget(summary);
    row->addLayout(column, 1);
    row->addWidget(new StockIconBox(QStringLiteral("chevron_right"), 20, std::nullopt, this), 0, Qt::AlignVCenter);
    setAccessibleName(title->text());
    followHelpRules(this, [this] { refresh(); });
    refresh();
}

void TutorialCard::refresh()
{
    applyColours();
    setVisibleInPage(this, tutorialFor(_key) && showHints());
}

// Called directly by refresh and, queued, after a palette change.
void TutorialCard::applyColours()
{
    // The theme is read from the page around the card: the card's own palette takes
    // the background its style sheet gives it, and would keep the first theme.
    const ColorScheme &c = themeColors(parentWidget() ? parentWidget() : this);
    const QString sheet = QStringLiteral("QFrame#tutorialCard { background: %1; border-radius: 12px; } "
                                         "QFrame#tutorialCard QLabel { color: %2; background: transparent; }")
                              .arg(rgba(c.secondaryContainer).name(), rgba(c.onSecondaryContainer).name());
    // Setting a style sheet can itself change the palette and so bring another PaletteChange.
    // Comparing first ends that chain once the colours have settled.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

// The queued call belongs to this card and is dropped if the card is destroyed first. Several
// palette changes may queue several calls; the later ones find the same sheet and do nothing.
void TutorialCard::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // A theme switch arrives while the application walks over every widget; the
    // colours follow after that walk, never inside it.
    if (event->type() == QEvent::PaletteChange)
        QMetaObject::invokeMethod(this, &TutorialCard::applyColours, Qt::QueuedConnection);
}

void TutorialCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openTutorial(this, _key);
}

void TutorialCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        openTutorial(this, _key);
    else
        QFrame::keyPressEvent(event);
}

// Each factory returns a new control owned by the parent passed in.
void installHelpControls()
{
    HelpHooks &hooks = helpHooks();
    hooks.helpTip = [](const QString &key, int size, QWidget *parent) -> QWidget * { return new HelpTip(key, size, parent); };
    hooks.tutorialButton = [](const QString &key, QWidget *parent) -> QWidget * { return new TutorialButton(key, parent); };
    hooks.toolHelpButton = [](const QString &tool, QWidget *parent) -> QWidget * { return new ToolHelpButton(tool, parent); };
}

void withdrawHelpControls()
{
    // Assigning a default object resets every hook, not just the three set above.
    helpHooks() = HelpHooks();
    // Only the memory of this run is cleared. The "tip." flags in the remembered inputs stay, so
    // tips already shown do not come back.
    FirstUseTip::forgetShownRoute();
}
