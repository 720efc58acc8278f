#include "widgets/adaptive_sheet.h"

#include "widgets/form_actions.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/keyboard/focus_memory.h"
#include "widgets/keyboard/focus_ring.h"
#include "widgets/typed_input.h"
#include "widgets/unsaved_question.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr int dialogMaxWidth = 560;
constexpr int dialogEdge = 24;
constexpr double dialogMaxHeightShare = 0.85;

// Room kept between a field brought into view and the edge of the view around it.
constexpr int focusViewMargin = 8;

// The sheet's content in a frameless vertical scroller that asks for the content's
// own size: a sheet capped below its content's height scrolls inside the cap. The
// control the keys go to shows whole: this scroller and every scroll area in the
// content around the control scroll to it, innermost first.
class SheetScroller final : public QScrollArea
{
public:
    SheetScroller(QWidget *content, QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("sheetScroller"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(content);
        // A frame around the content, not a stop of its own: Tab goes straight to the controls.
        setFocusPolicy(Qt::NoFocus);
        content->setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        _followFocus =
            connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
    }

    // The content's fields hand the keys on as they go, while this is no scroller any more.
    ~SheetScroller() override { disconnect(_followFocus); }

    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        return content ? content->sizeHint() : QScrollArea::sizeHint();
    }

private:
    void followFocus(QWidget *now)
    {
        // A click leaves the view where the user put it.
        if (!now || !widget() || !widget()->isAncestorOf(now) || QApplication::mouseButtons() != Qt::NoButton)
            return;
        // Once the turn is over: the focus moves while a page is being built or shown.
        QMetaObject::invokeMethod(
            this,
            [this, target = QPointer<QWidget>(now)] {
                if (target && QApplication::focusWidget() == target && target->isVisible())
                    bringIntoView(target);
            },
            Qt::QueuedConnection);
    }

    void bringIntoView(QWidget *target)
    {
        for (QWidget *w = target->parentWidget(); w && w != parentWidget(); w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(target))
                showWhole(area, target);
    }

    // Scrolls `area` until all of `target` is in view, its top first when it is
    // taller than the view. (Qt's own ensureWidgetVisible shows only the line with
    // the cursor of a text box: the first line of a notes field.)
    static void showWhole(QScrollArea *area, QWidget *target)
    {
        area->ensureWidgetVisible(target, focusViewMargin, focusViewMargin);
        QScrollBar *bar = area->verticalScrollBar();
        const int top = target->mapTo(area->widget(), QPoint(0, 0)).y() - focusViewMargin;
        const int bottom = top + target->height() + 2 * focusViewMargin;
        int value = bar->value();
        if (bottom - value > area->viewport()->height())
            value = bottom - area->viewport()->height();
        if (top < value)
            value = top;
        bar->setValue(value);
    }

    QMetaObject::Connection _followFocus;
};

bool scrollsDown(const QScrollArea *area)
{
    return area->widget() && area->widgetResizable() && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

// The scroll areas that scroll `widget`'s content (itself, when it is one), without
// those inside them.
QList<const QScrollArea *> outermostScrollAreas(const QWidget *widget)
{
    if (const auto *area = qobject_cast<const QScrollArea *>(widget))
        return {area};
    QList<const QScrollArea *> areas;
    for (const QScrollArea *area : widget->findChildren<QScrollArea *>()) {
        if (!scrollsDown(area) || !area->isVisibleTo(widget))
            continue;
        bool nested = false;
        for (const QWidget *w = area->parentWidget(); w && w != widget && !nested; w = w->parentWidget())
            nested = qobject_cast<const QScrollArea *>(w) != nullptr;
        if (!nested)
            areas << area;
    }
    return areas;
}

int heightAtWidth(const QWidget *widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

int unscrolledHeight(const QWidget *widget, int width);

// How much taller than its size hint `area`, in `holder` `width` wide, stands with all
// that it holds in view: a scroll area asks for a few lines only (Qt caps its hint),
// where the sheet's own cap is the one that counts.
int hiddenHeight(const QScrollArea *area, const QWidget *holder, int width)
{
    if (!scrollsDown(area))
        return 0;
    // The room beside the area's view (margins, frame) keeps to its size as the sheet
    // widens; a scroll bar the area shows now goes once it has its full height.
    const QScrollBar *bar = area->verticalScrollBar();
    const int beside = area->isVisible()
                           ? holder->width() - area->viewport()->width() - (bar->isVisible() ? bar->width() : 0)
                           : 2 * area->frameWidth();
    const int held = unscrolledHeight(area->widget(), std::max(1, width - beside)) + 2 * area->frameWidth();
    return std::max(0, std::min(held, area->maximumHeight()) - area->sizeHint().height());
}

// The height `widget` takes `width` wide with every scroll area in it as tall as what it holds.
int unscrolledHeight(const QWidget *widget, int width)
{
    int height = heightAtWidth(widget, width);
    for (const QScrollArea *area : outermostScrollAreas(widget))
        height += hiddenHeight(area, widget, width);
    return height;
}

// Gives the keys back, once a dialog has closed, to what opened it.
class KeysHandBack
{
public:
    explicit KeysHandBack(QWidget *opener)
        : _window(opener->window()),
          _reason(FocusRing::isShownAround(QApplication::focusWidget()) ? Qt::OtherFocusReason : Qt::MouseFocusReason),
          _memory(FocusMemory::take(_window)),
          _opener(opener),
          _openerPage(FocusLanding::pageOf(opener)),
          _openerStack(qobject_cast<QStackedWidget *>(_openerPage->parentWidget()))
    {
    }

    // Once the turn is over; a second turn when the control built in the opener's
    // place has yet to show.
    static void after(std::shared_ptr<const KeysHandBack> back, bool secondTurn = false)
    {
        QWidget *window = back->_window;
        QTimer::singleShot(0, window, [back = std::move(back), secondTurn] {
            if (!back->handBack(secondTurn))
                after(back, true);
        });
    }

private:
    // False when it has to wait a turn.
    bool handBack(bool secondTurn) const
    {
        QWidget *focus = QApplication::focusWidget();
        if (!_window->isVisible() || (focus && focus->window() != _window))
            return true;
        // Another sheet, dialog or menu that opened meanwhile keeps the keys: the
        // window under it takes none (its keys and its close would go nowhere).
        if (QWidget *open = QApplication::activeModalWidget(); (open && open->isVisible())
                                                               || QApplication::activePopupWidget())
            return true;
        // The window the modal sheet covered takes the keys again (a window
        // system that does not hand them back on its own leaves them nowhere).
        if (!_window->isActiveWindow())
            _window->activateWindow();
        if (_opener && _opener->isVisible() && _opener->isEnabled()) {
            if (FocusLanding::isControl(focus))
                return true;
            QWidget *target = FocusLanding::isControl(_opener) ? _opener.data() : FocusLanding::firstControl(_opener);
            if (target)
                target->setFocus(_reason);
            return true;
        }
        // A page built again this turn shows the control built in the opener's place
        // only when the loop turns.
        if (!secondTurn && _memory.awaitsShow(_window))
            return false;
        // The opener went, or hides on its way out (a list rebuilt by the save):
        // the keys go to the control built in its place, else to the nearest one of
        // its part of the page (the next step's button of a checklist), else to the
        // first control of the page shown where the opener's was. A page the
        // closing opened in place of the opener's keeps them; a control beside that
        // place (the rail, where the keys fall when the page they were on is built
        // anew) does not.
        const bool pageLeft = !_openerPage || !_openerPage->isVisible();
        const bool focusOnControl = FocusLanding::isControl(focus) && focus->isVisible();
        QWidget *pageNow = pageLeft ? (_openerStack ? _openerStack->currentWidget() : nullptr) : _openerPage.data();
        const bool focusOnPage = focusOnControl && (!_openerStack || (pageNow && pageNow->isAncestorOf(focus)));
        if (pageLeft && focusOnPage)
            return true;
        if (_memory.restore(_window) || focusOnPage)
            return true;
        if (QWidget *first = FocusLanding::firstControl(pageNow))
            first->setFocus(_reason);
        return true;
    }

    QWidget *_window;
    Qt::FocusReason _reason;
    FocusMemory _memory;
    QPointer<QWidget> _opener;
    QPointer<QWidget> _openerPage;
    QPointer<QStackedWidget> _openerStack;
};

// Gives the keys back, once `dialog` has closed, to `opener` (its first control
// when it is no control itself); when the opener went with a page rebuilt meanwhile
// (a card saved from the sheet), to the control built in its place. A control the
// closing handed the keys to on purpose, or another window that took them, keeps them.
void returnFocusAfter(QDialog *dialog, QWidget *opener)
{
    if (!opener || opener == dialog || dialog->isAncestorOf(opener))
        return;
    auto back = std::make_shared<const KeysHandBack>(opener);
    QObject::connect(dialog, &QDialog::finished, opener->window(), [back] { KeysHandBack::after(back); });
}

void whenFinishedDeliver(QDialog *dialog, QObject *context, std::function<void(int result)> onFinished)
{
    QObject *receiver = context ? context : dialog;
    auto delivery = std::make_shared<QMetaObject::Connection>();
    *delivery = QObject::connect(dialog, &QDialog::finished, receiver,
                                 [onFinished = std::move(onFinished)](int result) { onFinished(result); });
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    if (context && context != dialog) {
        // The context is half torn down when it says so: cut the delivery first.
        // A context that goes from inside the delivery finds the dialog already closed.
        QObject::connect(context, &QObject::destroyed, dialog, [dialog, delivery] {
            QObject::disconnect(*delivery);
            if (dialog->isVisible())
                dialog->reject();
        });
    }
}

// A layer over the sheet's window, with a hole where the sheet is, that turns a press
// outside the sheet into a dismissal. The window under a modal sheet takes no presses
// itself; this layer is the sheet's own child window, so it is not blocked. It shows
// a picture of the window it covers rather than see-through pixels, which a window
// system without a compositor paints black.
class SheetOutsideLayer final : public QWidget
{
public:
    explicit SheetOutsideLayer(QDialog *sheet)
        : QWidget(sheet, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), _sheet(sheet)
    {
        setObjectName(QStringLiteral("sheetOutside"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

    void setPicture(const QPixmap &picture)
    {
        _picture = picture;
        update();
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (_sheet->isVisible())
            _sheet->reject();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.drawPixmap(0, 0, _picture);
    }

private:
    QDialog *_sheet;
    QPixmap _picture;
};

} // namespace

QWidget *sheetHostWindow(QWidget *context)
{
    QWidget *window = context ? context->window() : nullptr;
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

AdaptiveSheet::AdaptiveSheet(QWidget *window, const AdaptiveSheetOptions &options)
    : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint),
      _window(sheetHostWindow(window)),
      _options(options),
      _bottom(!_window || _window->width() < wideWindowWidth)
{
    setModal(true);
    // An opaque window: a window system without a compositor paints the see-through
    // corners of a rounded translucent window black.
    auto *layout = new QVBoxLayout(this);
    const int top = _bottom ? (options.showDragHandle ? 22 : 8) : (options.showDragHandle ? 24 : 8);
    layout->setContentsMargins(0, top, 0, 12);
    if (_window)
        _window->installEventFilter(this);
    if (_window && options.dismissOnOutsidePress)
        _outside = new SheetOutsideLayer(this);
}

AdaptiveSheet::~AdaptiveSheet()
{
    if (_window)
        _window->removeEventFilter(this);
}

bool AdaptiveSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window && isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        if (_outside && event->type() == QEvent::Resize)
            // The window's picture once its own layout has followed the new size.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (_window && isVisible())
                        static_cast<SheetOutsideLayer *>(_outside)->setPicture(_window->grab());
                },
                Qt::QueuedConnection);
        place();
    }
    if (event->type() == QEvent::LayoutRequest && watched != _window && isVisible() && !_measureQueued) {
        // The content's layout settles in its own handling of this event: measure after it.
        _measureQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                _measureQueued = false;
                if (!isVisible())
                    return;
                if (QScrollArea *scroller = findChild<QScrollArea *>(QStringLiteral("sheetScroller")))
                    scroller->updateGeometry();
                layout()->invalidate();
                watchContent();
                place();
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void AdaptiveSheet::setContent(QWidget *content)
{
    auto *scroller = new SheetScroller(content, this);
    layout()->addWidget(scroller);
    _content = content;
    watchContent();
}

void AdaptiveSheet::watchContent()
{
    // Content that fills in after the sheet opened (a reply arriving) takes the room
    // it needs, up to the sheet's cap: its layout asks the content again, or a
    // scroller's view once the new rows show, also the view of a scroll area of the
    // content's own and what it holds.
    if (!_content)
        return;
    _content->installEventFilter(this);
    for (QScrollArea *area : findChildren<QScrollArea *>()) {
        area->viewport()->installEventFilter(this);
        if (QWidget *held = area->widget())
            held->installEventFilter(this);
    }
}

void AdaptiveSheet::recordOpener(QWidget *context)
{
    QWidget *focus = QApplication::focusWidget();
    const bool inContext = focus && context && (focus == context || context->isAncestorOf(focus));
    _opener = inContext ? focus : context;
}

void AdaptiveSheet::closeWith(const QVariant &value)
{
    _value = value;
    accept();
}

bool AdaptiveSheet::answersForItself() const
{
    return dynamic_cast<const UnsavedInput *>(_content.data()) != nullptr;
}

QPushButton *AdaptiveSheet::formSave() const
{
    QPushButton *save = nullptr;
    for (const FormActions *row : findChildren<FormActions *>()) {
        if (!row->isVisibleTo(this))
            continue;
        if (save)
            return nullptr; // more than one form: no one Save for the sheet
        save = row->saveButton();
    }
    return save;
}

bool AdaptiveSheet::hasUnsavedInput() const
{
    if (!isVisible() || !_content || answersForItself())
        return false;
    // A form (a Save row, or input held by the sheet's own say) holds every field it
    // shows; any other sheet what the user typed into it.
    if ((_options.holdsInput || formSave()) && _opened && enteredValues(_content) != *_opened)
        return true;
    return holdsTypedInput(_content);
}

UnsavedInput *AdaptiveSheet::input()
{
    return answersForItself() ? dynamic_cast<UnsavedInput *>(_content.data()) : this;
}

void AdaptiveSheet::keyPressEvent(QKeyEvent *event)
{
    if (!event->matches(QKeySequence::Cancel))
        return QDialog::keyPressEvent(event);
    event->accept();
    escape();
}

void AdaptiveSheet::escape()
{
    UnsavedInput *held = input();
    if (!held || !held->hasUnsavedInput()) {
        reject();
        return;
    }
    if (_question && _question->isVisible()) {
        _question->raise();
        _question->activateWindow();
        return;
    }
    // The question a quit asks: Stay keeps the sheet, Save presses its Save (a Save
    // that refuses keeps it open with the problem shown), Discard closes it.
    const QPointer<AdaptiveSheet> self(this);
    _question = askAboutUnsavedInput(this, Leaving::closeSheet, held->canSaveUnsavedInput(), [self](QuestionAnswer answer) {
        if (!self || !self->isVisible())
            return;
        if (answer == QuestionAnswer::alternative) {
            self->reject();
        } else if (answer == QuestionAnswer::action) {
            if (UnsavedInput *input = self->input())
                input->saveUnsavedInput();
        }
    });
}

bool AdaptiveSheet::canSaveUnsavedInput() const
{
    const QPushButton *save = formSave();
    return save && save->isEnabled();
}

bool AdaptiveSheet::saveUnsavedInput()
{
    QPushButton *save = formSave();
    if (!save || !save->isEnabled())
        return false;
    save->click();
    return !isVisible();
}

void AdaptiveSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!_opened && _content)
        _opened = enteredValues(_content);
    place();
    // The keys start on the control the content named, else on the sheet's first
    // control (its first field when it has one): never on the sheet's frame.
    if (_initialFocus && _initialFocus->isVisible())
        _initialFocus->setFocus(Qt::OtherFocusReason);
    else if (!FocusLanding::isControl(focusWidget()))
        if (QWidget *first = FocusLanding::firstControl(this))
            first->setFocus(Qt::OtherFocusReason);
    if (_outside) {
        static_cast<SheetOutsideLayer *>(_outside)->setPicture(_window->grab());
        _outside->show();
        raise();
        activateWindow();
    }
}

void AdaptiveSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A window manager stacks a window that opens while another has the keys below
    // that one, which puts the layer under the program's window: once the sheet has
    // the keys, the layer goes on top of the program's window and the sheet.
    if (event->type() == QEvent::ActivationChange && _outside && isVisible() && isActiveWindow()
        && _outside->isVisible())
        _outside->raise();
}

void AdaptiveSheet::hideEvent(QHideEvent *event)
{
    if (_outside)
        _outside->hide();
    QDialog::hideEvent(event);
}

void AdaptiveSheet::place()
{
    if (!_window)
        return;
    const QRect frame(_window->mapToGlobal(QPoint(0, 0)), _window->size());
    if (_bottom) {
        // A desktop window has room: every sheet opens at its content's height up to
        // the cap, so that a form shows its fields rather than a sliver of the first.
        int maxHeight = int(frame.height() * dialogMaxHeightShare);
        int width = frame.width();
        if (_options.constraints) {
            maxHeight = std::min(maxHeight, _options.constraints->height());
            width = std::min(width, _options.constraints->width());
        }
        const int height = std::min(wantedHeight(width), maxHeight);
        setGeometry(frame.left() + (frame.width() - width) / 2, frame.bottom() + 1 - height, width, height);
    } else {
        const int width = std::min(dialogMaxWidth, frame.width() - 2 * dialogEdge);
        const int maxHeight = std::min(int(frame.height() * dialogMaxHeightShare), frame.height() - 2 * dialogEdge);
        const int height = std::min(std::max(wantedHeight(width), minimumSizeHint().height()), maxHeight);
        setGeometry(frame.left() + (frame.width() - width) / 2, frame.top() + (frame.height() - height) / 2, width,
                    height);
    }
    if (_outside) {
        _outside->setGeometry(frame);
        const QRect sheet = geometry().translated(-frame.topLeft());
        _outside->setMask(QRegion(0, 0, frame.width(), frame.height()) - QRegion(sheet));
    }
}

int AdaptiveSheet::wantedHeight(int width) const
{
    // Wrapped text is taller in a narrower sheet than its size hint tells, and a scroll
    // area of the content's own asks for a few lines of it: the content is measured at
    // the width it gets, through such scroll areas to all that they hold.
    const int wanted = sizeHint().height();
    if (!_content)
        return wanted;
    const QMargins margins = layout()->contentsMargins();
    return std::max(wanted, margins.top() + unscrolledHeight(_content, width - margins.left() - margins.right())
                                + margins.bottom());
}

void AdaptiveSheet::paintEvent(QPaintEvent *)
{
    // Every pixel painted, square corners included: nothing of the window shows
    // through, with or without a compositor.
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(Qt::NoBrush);
    // A bottom sheet's lower edge sits on the window's edge: its outline stops there.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, _bottom ? 1.0 : -0.5));
    if (_bottom && _options.showDragHandle) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Mid));
        p.drawRoundedRect(QRectF(width() / 2.0 - 16, 10, 32, 4), 2, 2);
    }
}

std::function<void()> keysBackAfterDialog(QWidget *opener)
{
    if (!opener)
        return [] {};
    auto back = std::make_shared<const KeysHandBack>(opener);
    return [back] { KeysHandBack::after(back); };
}

void whenDialogFinishes(QDialog *dialog, QObject *context, std::function<void(int result)> onFinished)
{
    whenFinishedDeliver(dialog, context, std::move(onFinished));
    returnFocusAfter(dialog, QApplication::focusWidget());
}

AdaptiveSheet *openAdaptiveSheet(const std::function<QWidget *(AdaptiveSheet &)> &build, QWidget *context,
                                 std::function<void(const std::optional<QVariant> &)> onClosed,
                                 const AdaptiveSheetOptions &options)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *sheet = new AdaptiveSheet(window, options);
    sheet->recordOpener(context);
    sheet->setContent(build(*sheet));
    whenFinishedDeliver(sheet, context, [sheet, onClosed = std::move(onClosed)](int result) {
        if (onClosed)
            onClosed(result == QDialog::Accepted ? std::optional<QVariant>(sheet->value()) : std::nullopt);
    });
    returnFocusAfter(sheet, sheet->opener());
    sheet->open();
    return sheet;
}

std::optional<QVariant> showAdaptiveSheet(const std::function<QWidget *(AdaptiveSheet &)> &build, QWidget *context,
                                          const AdaptiveSheetOptions &options)
{
    // Shared with the sheet: it may outlive this call.
    auto value = std::make_shared<std::optional<QVariant>>();
    QEventLoop loop;
    QPointer<AdaptiveSheet> sheet = openAdaptiveSheet(
        build, context, [value](const std::optional<QVariant> &result) { *value = result; }, options);
    QObject::connect(sheet, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(sheet, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (sheet && sheet->isVisible())
        loop.exec(QEventLoop::DialogExec);
    // A loop ended from outside (the program quitting) leaves nothing open behind the caller.
    if (sheet && sheet->isVisible())
        sheet->reject();
    return *value;
}
