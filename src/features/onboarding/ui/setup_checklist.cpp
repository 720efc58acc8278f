/*
 * Lists the setup steps of the active archer and offers a button for the next open one. A change
 * in either repository requests a rebuild, which reads the stores afresh, derives the status and
 * replaces the whole content widget. A press goes through startStep(), which waits for the click
 * to return, to run(), which opens a form, saves the only bow and arrow as active, or calls the
 * gear chooser. Since a rebuild removes the button that held the keyboard focus,
 * handKeysToNextStep() later finds the new one and focuses it.
 */
#include "features/onboarding/ui/setup_checklist.h"

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/profiles/ui/forms/archer_form.h"
#include "features/profiles/ui/profile_entry_points.h"
#include "features/profiles/ui/profile_widgets.h"
#include "support/after_event.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/theme_follower.h"
#include "widgets/box_layouts.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/keyboard/focus_landing.h"
#include "widgets/message_bar.h"
#include "widgets/placed_visibility.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A 6 high bar with rounded ends, filled to a fraction.
class SetupProgressBar : public QWidget
{
public:
    // The fraction is fixed for the widget's life; rebuild() makes a new bar when progress
    // changes.
    explicit SetupProgressBar(double fraction, QWidget *parent = nullptr) : QWidget(parent), _fraction(fraction)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Setup progress"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme scheme = schemeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(scheme.surfaceContainerHighest));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        // At 0 no fill is drawn, and values above 1 stop at the full width. In a bar 300 wide,
        // 0.25 fills 75.
        if (_fraction > 0) {
            p.setBrush(QColor::fromRgba(scheme.primary));
            p.drawRoundedRect(QRectF(0, 0, width() * std::min(_fraction, 1.0), height()), 4, 4);
        }
    }

private:
    double _fraction;
};

} // namespace

SetupChecklist::SetupChecklist(ServiceRegistry &services, std::optional<ChooseGear> chooseGear, QWidget *parent)
    : QWidget(parent)
    , _services(services)
    , _chooseGear(std::move(chooseGear))
    , _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("setupChecklist"));
    _layout->setContentsMargins(0, 0, 0, 0);
    // The handlers request the rebuild and do not call rebuild() themselves, as the signal may
    // come from a save made inside one of this list's own steps.
    const auto queue = [this] { _rebuildSoon.request(); };
    connect(&services.get<ArcherRepository>(), &Repository::changed, this, queue);
    connect(&services.get<ProfileRepository>(), &Repository::changed, this, queue);
    // Called directly, so the rows exist, or the list is hidden, by the time the constructor
    // returns.
    rebuild();
}

QString SetupChecklist::actionLabel(SetupAction action, qsizetype bowCount, qsizetype arrowCount)
{
    switch (action) {
    case SetupAction::profile: return QStringLiteral("Finish my profile");
    case SetupAction::addBow: return QStringLiteral("Add my bow");
    case SetupAction::addArrow: return QStringLiteral("Add my arrows");
    case SetupAction::selectGear:
        // Must agree with the test in run(): one bow and one arrow are taken as they are, while
        // two bows and one arrow lead to the gear chooser and so read "Choose".
        return bowCount == 1 && arrowCount == 1 ? QStringLiteral("Use these") : QStringLiteral("Choose");
    }
    return {};
}

void SetupChecklist::rebuild()
{
    // The keys on a step that is done now go on to the next step's button.
    if (_content && isVisible() && FocusLanding::keysLostOrInside(_content))
        handKeysToNextStep();
    // The old rows go only after the focus check above, since hiding them takes the keys away.
    // Hiding works at once, so old and new rows never show together; deletion waits because a
    // button in there may still be handling its click.
    if (_content) {
        _content->hide();
        _content->deleteLater();
    }
    const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active();
    // Without an archer the old rows are already on their way out, and the hidden list waits for
    // the next change in a store.
    if (!archer) {
        setVisible(false);
        return;
    }
    const auto &profiles = _services.get<ProfileRepository>();
    const QList<BowProfile> bows = profiles.bows();
    const QList<ArrowProfile> arrows = profiles.arrows();
    const SetupStatus status = SetupStatus::from(arrows, bows, archer);
    // Empty once no step is open; then no row counts as next and nextStepButton() finds nothing.
    const std::optional<SetupItem> next = status.next();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SetupProgressBar(status.fraction()));
    for (const SetupItem &item : status.items())
        column->addWidget(row(item, next && next->action == item.action, archer, bows, arrows));
    // Set before the rows are shown, because nextStepButton() searches this widget and must not
    // find a button of the old one.
    _content = content;
    _layout->addWidget(content);
    setVisibleInPage(this, true);
    // Shown now, not from the queued show a layout gives a new child: a request to lay
    // it out that arrives while it is still hidden is dropped, and its rows would keep
    // the height they had before it grew.
    content->show();
}

// Builds one of three shapes: the next step with its explanation and button, a done step with a
// hint and the vane button, or just the mark and title.
QWidget *SetupChecklist::row(const SetupItem &item, bool isNext, const std::optional<ArcherProfile> &archer,
                             const QList<BowProfile> &bows, const QList<ArrowProfile> &arrows)
{
    auto *rowWidget = new QWidget;
    rowWidget->setObjectName(toString(item.action));
    auto *line = new QHBoxLayout(rowWidget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    const QString icon = item.done ? QStringLiteral("check_circle")
                                   : (isNext ? QStringLiteral("radio_button") : QStringLiteral("radio_button_outlined"));
    auto *mark = new StockIconBox(icon, 22, item.done || isNext ? &ColorScheme::primary : &ColorScheme::onSurfaceVariant);
    mark->setAccessibleName(item.done ? QStringLiteral("Done") : QStringLiteral("To do"));
    line->addWidget(mark, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 1, 0, 0);
    texts->setSpacing(4);
    auto *title = styledText(item.title, nullptr, 1.0, 600);
    title->setObjectName(QStringLiteral("setupTitle"));
    QFont font = title->font();
    font.setStrikeOut(item.done);
    title->setFont(font);
    followSchemeColor(title, QPalette::WindowText, item.done ? &ColorScheme::onSurfaceVariant : &ColorScheme::onSurface);
    texts->addWidget(title);

    if (isNext) {
        auto *why = styledText(item.text, "muted", 0.9);
        texts->addWidget(why);
        auto *button = profiles::tonalButton(actionLabel(item.action, bows.size(), arrows.size()));
        // nextStepButton() finds the button by this name, so the two strings have to stay the
        // same.
        button->setObjectName(QStringLiteral("setupAction"));
        // Copied because item refers into the status that rebuild() drops when it returns, long
        // before a click. The archer and the lists are copied as well, so the step works with what
        // the row was built from.
        const SetupAction action = item.action;
        connect(button, &QPushButton::clicked, this, [this, action, archer, bows, arrows] {
            startStep([this, action, archer, bows, arrows] { run(action, archer, bows, arrows); });
        });
        texts->addWidget(button, 0, Qt::AlignLeft);
    } else if (item.done && item.hint) {
        // Shown for a done step that carries a hint. The button below comes with the hint,
        // whichever step it belongs to.
        auto *hint = styledText(*item.hint, nullptr, 0.9);
        hint->setObjectName(QStringLiteral("setupHint"));
        followSchemeColor(hint, QPalette::WindowText, &ColorScheme::tertiary);
        texts->addWidget(hint);
        auto *vanes = profiles::textButton(QStringLiteral("Set vane details"));
        vanes->setObjectName(QStringLiteral("setVaneDetails"));
        connect(vanes, &QPushButton::clicked, this, [this, archer, arrows] {
            startStep([this, archer, arrows] { openVaneDetails(archer, arrows); });
        });
        texts->addWidget(vanes, 0, Qt::AlignLeft);
    }
    line->addLayout(texts, 1);
    return rowWidget;
}

void SetupChecklist::startStep(std::function<void()> step)
{
    // A press during a running step is dropped, not queued.
    if (_stepUnderway)
        return;
    // Set before the wait, so a second click arriving before the step starts is already turned
    // away.
    _stepUnderway = true;
    // After the click has returned: the step may rebuild this list, and its sheet runs
    // until it closes.
    afterThisEvent(this, [this, step = std::move(step)] {
        // The step's sheet runs its own event loop, in which this list can be destroyed; the flag
        // is touched only if the list is still there.
        const QPointer<SetupChecklist> self(this);
        step();
        if (self)
            _stepUnderway = false;
    });
}

void SetupChecklist::handKeysToNextStep()
{
    // Once the turn is over: after the list is built again, and after a sheet that
    // did the step has given the keys back to its opener (or to what took its place).
    FocusLanding::whenNoDialogOpen(this, [self = QPointer<SetupChecklist>(this)] {
        // By now the list may be gone, hidden for lack of an archer, or without content.
        if (!self || !self->isVisible() || !self->_content)
            return;
        // Asked for with the keys on the step's button or lost with it; the sheet's
        // handing back may have put them beside the list meanwhile.
        if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() != self->window())
            return;
        // Looked up now and not when the call was made, since a rebuild in between has replaced
        // the button. With no step left the focus stays where it is.
        if (QWidget *next = self->nextStepButton())
            next->setFocus(Qt::OtherFocusReason);
    });
}

// Only the row of the next step creates a button with this name, so there is at most one match.
QWidget *SetupChecklist::nextStepButton() const
{
    return _content ? _content->findChild<QPushButton *>(QStringLiteral("setupAction")) : nullptr;
}

void SetupChecklist::openVaneDetails(const std::optional<ArcherProfile> &archer, const QList<ArrowProfile> &arrows)
{
    std::optional<ArrowProfile> arrow;
    // The archer's active arrow comes first. If there is no archer or the id finds nothing, the
    // first arrow of the list is used, and with an empty list no form opens.
    if (archer)
        arrow = _services.get<ProfileRepository>().arrowById(archer->activeArrowId);
    if (!arrow && !arrows.isEmpty())
        arrow = arrows.first();
    if (arrow)
        showArrowForm(this, _services, arrow);
}

void SetupChecklist::run(SetupAction action, const std::optional<ArcherProfile> &archer,
                         const QList<BowProfile> &bows, const QList<ArrowProfile> &arrows)
{
    // The sheets of the steps run until they close; a step done there moves the keys on.
    const QPointer<SetupChecklist> self(this);
    // Runs when a sheet has closed, whether or not anything was saved. After a cancelled sheet the
    // step is still the next one, so its own button gets the keys back. It checks self because the
    // list may not have survived the sheet.
    const auto stepDone = [self] {
        if (self)
            self->handKeysToNextStep();
    };
    switch (action) {
    case SetupAction::profile:
        showArcherForm(this, _services, archer);
        stepDone();
        return;
    case SetupAction::addBow:
        showBowForm(this, _services, std::nullopt);
        stepDone();
        return;
    case SetupAction::addArrow:
        showArrowForm(this, _services, std::nullopt);
        stepDone();
        return;
    // Leaves the switch for the code below, which has no sheet to wait for.
    case SetupAction::selectGear:
        break;
    }
    if (bows.size() == 1 && arrows.size() == 1 && archer) {
        // Looked up before the save, while this list is surely still in place, and guarded because
        // the save may set off changes in the window.
        const QPointer<QWidget> messages = messageArea(this);
        ArcherProfileChanges changes;
        changes.activeBowId = bows.first().id;
        changes.activeArrowId = arrows.first().id;
        try {
            // No stepDone() on this path: when the change leads to a rebuild, rebuild() sees the
            // keys inside the old rows and hands them on itself.
            _services.get<ArcherRepository>().save(archer->copyWith(changes));
        } catch (const std::exception &error) {
            // A failed save is recorded and ends the step, so the message below never claims gear
            // that was not stored.
            ErrorLog::record(QStringLiteral("Setup checklist"), error);
            return;
        }
        if (messages)
            showMessageBar(messages, QStringLiteral("Now using ") + bows.first().displayName() + QStringLiteral(" and ")
                                         + arrows.first().displayName()
                                         + QStringLiteral(". Change them any time under Profile > Gear."));
        return;
    }
    // The optional may hold an empty function, and calling that would throw, so both are checked.
    // Without a chooser the press does nothing.
    if (_chooseGear && *_chooseGear)
        (*_chooseGear)();
}
