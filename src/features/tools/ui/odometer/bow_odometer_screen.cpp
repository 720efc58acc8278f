/*
 * Shows how many arrows a bow has shot and how near each of its service jobs is, with dialogs to
 * correct the count and edit the jobs. buildBody reads everything from the stores on each build,
 * and actions write to the odometer store instead of changing the widgets. The first show queues
 * open(), which starts the counting, gives the bow its jobs and then syncs. Which bow is meant is
 * decided in current(), used by the body and by the count dialogs alike. Exceptions from store
 * writes are swallowed, and the page goes on showing what the store holds.
 */
#include "features/tools/ui/odometer/bow_odometer_screen.h"

#include "data/archer_repository.h"
#include "data/profile_repository.h"
#include "features/profiles/ui/profile_widgets.h"
#include "features/tools/common/tool_formats.h"
#include "features/tools/ui/odometer/odometer_dialogs.h"
#include "support/service_registry.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/list_parts.h"
#include "widgets/option_picker.h"
#include "widgets/keyboard/tap_keys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace listparts;

namespace {

// A 6 px bar with round ends: the track and the filled share in the status colour.
class ServiceBar : public QWidget
{
public:
    // The value is a share from 0 to 1. It is not limited here, so the caller has to clamp it.
    ServiceBar(double value, QColor track, QColor fill) : _value(value), _track(track), _fill(fill)
    {
        setObjectName(QStringLiteral("service-bar"));
        setFixedHeight(6);
    }
    double value() const { return _value; }
    QColor fill() const { return _fill; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_track);
        p.drawRoundedRect(rect(), 3, 3);
        // At 0 the bar is the bare track. Otherwise the fill is a share of the width: 0.25 of a
        // 200 px bar is 50 px.
        if (_value > 0) {
            p.setBrush(_fill);
            p.drawRoundedRect(QRectF(0, 0, width() * _value, height()), 3, 3);
        }
    }

private:
    double _value;
    QColor _track;
    QColor _fill;
};

// A card the whole of which is a tap target, with round corners.
class TapCard : public QFrame
{
public:
    explicit TapCard(std::function<void()> onTap) : _onTap(std::move(onTap))
    {
        setStyleRole(this, "card");
        setCursor(Qt::PointingHandCursor);
        // Gives the keyboard the same action as the mouse.
        TapKeys::install(this, [this] { _onTap(); });
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release, and only while the pointer is still on the card, so a press can be
        // called off by dragging away. Buttons on the card take their own clicks, which therefore
        // do not count as a tap on it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// Positive counts get a plus sign, so 12 reads "+12 arrows"; zero and corrections downward get
// none.
QString countTitle(int arrows)
{
    return (arrows >= 1 ? QStringLiteral("+") : QString()) + toolfmt::whole(arrows) + QStringLiteral(" arrows");
}

} // namespace

BowOdometerScreen::BowOdometerScreen(ServiceRegistry &services, QWidget *parent)
    : ToolPage(barOptions(QStringLiteral("Bow odometer"), QStringLiteral("speed"), BarHelp::help), parent), _services(services), _odometer(services.get<BowOdometerRepository>())
{
    setObjectName(QStringLiteral("BowOdometerScreen"));
    // The counts and jobs come from one store and the bows' names from the other, so the page
    // watches both.
    watch(_odometer);
    watch(services.get<ProfileRepository>());
    rebuild();
}

void BowOdometerScreen::showEvent(QShowEvent *event)
{
    ToolPage::showEvent(event);
    // A page can be shown many times. One flag covers the time after opening, the other a hide and
    // a new show before the queued call has run.
    if (_opened || _openQueued)
        return;
    _openQueued = true;
    // After the first frame has been drawn.
    QTimer::singleShot(0, this, [this] { open(); });
}

void BowOdometerScreen::open()
{
    if (_opened)
        return;
    // Set before the work starts, so a failure below is not tried again by a later call.
    _opened = true;
    try {
        // The order matters: counting is started first, then the bow gets its jobs, and the sync
        // comes last. An exception in one step skips the steps after it.
        _odometer.ensureStarted();
        // The page may have closed meanwhile; the catch-up count runs either way.
        if (isVisible() || !_openQueued) {
            if (const std::optional<qint64> bow = current())
                _odometer.ensureItems(*bow);
        }
        _odometer.sync();
    } catch (const std::exception &) {
        // The page shows what the store holds.
    }
}

QList<BowProfile> BowOdometerScreen::candidates() const
{
    QList<BowProfile> bows = _services.get<ProfileRepository>().bows();
    // A bow without an id cannot be counted for. Dropping it here is what lets the rest of the
    // page dereference the ids without a check.
    bows.removeIf([](const BowProfile &b) { return !b.id; });
    return bows;
}

// Picks the bow in three steps: the one chosen on this page, then the archer's active bow, then
// the first in the list. Nothing is returned only when no stored bow exists.
std::optional<qint64> BowOdometerScreen::current() const
{
    const QList<BowProfile> bows = candidates();
    // Each candidate is checked against the bows that exist now, so the id of a deleted bow falls
    // through. If bow 7 was picked and then deleted while the active bow is 3, the result is 3. An
    // empty id never matches.
    const auto has = [&bows](std::optional<qint64> id) {
        return id && std::any_of(bows.cbegin(), bows.cend(), [&](const BowProfile &b) { return b.id == id; });
    };
    if (has(_picked))
        return _picked;
    if (const std::optional<ArcherProfile> archer = _services.get<ArcherRepository>().active())
        if (has(archer->activeBowId))
            return archer->activeBowId;
    if (!bows.isEmpty())
        return bows.first().id;
    return std::nullopt;
}

void BowOdometerScreen::pickBow(qint64 bowId)
{
    _picked = bowId;
    // Comes before the store call, so the page switches to the chosen bow even when creating its
    // jobs fails.
    rebuild();
    try {
        _odometer.ensureItems(bowId);
    } catch (const std::exception &) {
    }
}

void BowOdometerScreen::buildBody(QVBoxLayout *column)
{
    const std::optional<qint64> bowId = current();
    if (!bowId) {
        column->addWidget(new SectionNote(QStringLiteral("Add a bow under Profile > Gear and its arrows are counted here.")));
        return;
    }
    const QList<BowProfile> bows = candidates();
    const auto &profiles = _services.get<ProfileRepository>();
    const std::optional<BowProfile> bow = profiles.bowById(bowId);
    const ColorScheme &scheme = schemeOf(this);

    // With a single bow there is nothing to choose, and the picker is left out.
    if (bows.size() >= 2) {
        std::vector<qint64> ids;
        for (const BowProfile &b : bows)
            ids.push_back(*b.id);
        OptionPickerField<qint64>::Items items;
        items.options = ids;
        // Runs later, after this function has returned, so it captures the repository by reference
        // and none of the lists built here. A bow deleted meanwhile gets an empty label.
        items.labelOf = [&profiles](const qint64 &id) {
            const std::optional<BowProfile> found = profiles.bowById(id);
            return found ? found->displayName() : QString();
        };
        items.value = bowId;
        items.onChanged = [this](const std::optional<qint64> &id) {
            // Put off to the event loop because pickBow rebuilds the body, and the picker that is
            // still delivering this callback is part of it. With the page as context, the call is
            // dropped if the page goes first.
            if (id)
                QTimer::singleShot(0, this, [this, chosen = *id] { pickBow(chosen); });
        };
        // Before the double colon, profiles means the namespace; the local variable of the same
        // name is ignored there.
        auto *picker = new OptionPickerField<qint64>(profiles::pickerOptions(QStringLiteral("Bow")), std::move(items));
        picker->setObjectName(QStringLiteral("bow-picker"));
        column->addWidget(picker);
    }

    const int total = _odometer.totalFor(*bowId);
    QFrame *counter = card(nullptr, 16, 6);
    counter->setObjectName(QStringLiteral("total-card"));
    auto *figure = heading(toolfmt::whole(total), 2.4);
    figure->setObjectName(QStringLiteral("total"));
    cardLayout(counter)->addWidget(figure);
    cardLayout(counter)->addWidget(bodyText(QStringLiteral("arrows shot on ") + (bow ? bow->displayName() : QString())));
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("+  Add arrows"));
    add->setObjectName(QStringLiteral("add-arrows"));
    setButtonVariant(add, "elevated");
    auto *set = new QPushButton(QStringLiteral("Set total"));
    set->setObjectName(QStringLiteral("set-total"));
    set->setIcon(stockIcon(QStringLiteral("edit")));
    setButtonVariant(set, "outlined");
    connect(add, &QPushButton::clicked, this, &BowOdometerScreen::addArrows);
    connect(set, &QPushButton::clicked, this, &BowOdometerScreen::setTotal);
    buttons->addWidget(add);
    buttons->addWidget(set);
    buttons->addStretch(1);
    cardLayout(counter)->addLayout(buttons);
    column->addWidget(counter);

    // Without a start date the sentence drops both the date and the hint about earlier shooting.
    const std::optional<QDateTime> started = _odometer.startedAt();
    auto *since = smallMuted(
        started ? QStringLiteral("Counting since ") + toolfmt::date(*started)
                      + QStringLiteral(". Arrows from rounds and practice sessions you finish are added for your active "
                                       "bow. For shooting before that, use Set total.")
                : QStringLiteral("Arrows from rounds and practice sessions you finish are counted for your active bow."));
    since->setObjectName(QStringLiteral("since"));
    column->addWidget(since);

    auto *addJob = textButton(QStringLiteral("+  Add"));
    addJob->setObjectName(QStringLiteral("add-job"));
    // No job means a new one. The bow's id is copied, since the local variable is gone by the time
    // of the click.
    connect(addJob, &QPushButton::clicked, this, [this, id = *bowId] { editItem(id, std::nullopt); });
    column->addWidget(new SectionHeader(QStringLiteral("Service"), addJob));

    for (const BowServiceItem &job : _odometer.itemsFor(*bowId)) {
        const int a = _odometer.arrowsSince(job);
        const int n = job.intervalArrows;
        const ServiceStatus status = _odometer.statusOf(job);
        const QColor statusColor = color(status == ServiceStatus::due    ? scheme.error
                                         : status == ServiceStatus::soon ? scheme.tertiary
                                                                         : scheme.primary);
        // The job is copied into the card, because the loop's reference ends with this pass. A tap
        // thus opens the dialog with the values of this build.
        auto *tile = new TapCard([this, id = *bowId, job] { editItem(id, job); });
        tile->setObjectName(QStringLiteral("job-") + job.name);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(14, 10, 8, 10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(heading(job.name, 1.05));
        // The share of the interval used up: 1500 arrows of 2000 give 0.75, and 2600 are clamped
        // to 1. The cast avoids an integer division, which would give 0 until the interval is
        // reached. An interval of 0 or less shows a full bar instead of dividing by it.
        texts->addWidget(new ServiceBar(n > 0 ? std::clamp(double(a) / n, 0.0, 1.0) : 1.0,
                                        color(scheme.surfaceContainerHighest), statusColor));
        // The store's status picks the wording, not the subtraction. With 1500 arrows shot of
        // every 2000, a job that is not due reads 500 to go.
        const QString line = status == ServiceStatus::due
                                 ? QStringLiteral("Due: %1 arrows since last time (every %2)")
                                       .arg(toolfmt::whole(a), toolfmt::whole(n))
                                 : QStringLiteral("%1 arrows to go (every %2)").arg(toolfmt::whole(n - a), toolfmt::whole(n));
        auto *statusLine = smallMuted(line);
        statusLine->setObjectName(QStringLiteral("status"));
        // Jobs that are fine keep the muted text. For the others the muted role is taken off
        // first, so that the status colour set in the palette is the one to show.
        if (status != ServiceStatus::ok) {
            setStyleRole(statusLine, "");
            QPalette palette = statusLine->palette();
            palette.setColor(QPalette::WindowText, statusColor);
            statusLine->setPalette(palette);
        }
        texts->addWidget(statusLine);
        if (job.lastDoneAt) {
            auto *last = smallMuted(QStringLiteral("Last done ") + toolfmt::date(*job.lastDoneAt));
            last->setObjectName(QStringLiteral("last-done"));
            texts->addWidget(last);
        }
        row->addLayout(texts, 1);
        auto *done = textButton(QStringLiteral("Done"));
        done->setObjectName(QStringLiteral("done"));
        // Passes the job as it was when this tile was built. If the store fails, the tile stays as
        // it is.
        connect(done, &QPushButton::clicked, this, [this, job] {
            try {
                _odometer.markServiced(job);
            } catch (const std::exception &) {
            }
        });
        row->addWidget(done);
        column->addWidget(tile);
    }
    column->addWidget(smallMuted(QStringLiteral(
        "The distances are starting suggestions. Change them to what your bow maker or shop recommends.")));

    // The log is the last part of the body, so an empty one ends the build without a heading.
    const QList<BowArrowEntry> log = _odometer.logFor(*bowId);
    if (log.isEmpty())
        return;
    column->addWidget(new SectionHeader(QStringLiteral("Recent")));
    QFrame *recent = card(nullptr, 8, 2);
    recent->setObjectName(QStringLiteral("recent"));
    // Shows at most the first 8 entries, in the order the store returns them: a log of 3 gives 3
    // rows, one of 20 gives 8.
    for (qsizetype i = 0; i < std::min<qsizetype>(8, log.size()); ++i) {
        const BowArrowEntry &entry = log[i];
        auto *row = new QHBoxLayout;
        // Any source other than a round or a practice session gets the general note icon.
        const QString icon = entry.source == QLatin1String("round")      ? QStringLiteral("flag")
                             : entry.source == QLatin1String("practice") ? QStringLiteral("timer")
                                                                         : QStringLiteral("event_note");
        row->addWidget(new StockIconBox(icon, 20, &ColorScheme::onSurfaceVariant), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *title = bodyText(countTitle(entry.arrows));
        title->setObjectName(QStringLiteral("recent-title"));
        texts->addWidget(title);
        QString when = toolfmt::monthDay(entry.loggedAt) + QLatin1Char(' ') + toolfmt::time(entry.loggedAt);
        if (!entry.note.isEmpty())
            when += QStringLiteral(" · ") + entry.note;
        texts->addWidget(smallMuted(when));
        row->addLayout(texts, 1);
        cardLayout(recent)->addLayout(row);
    }
    column->addWidget(recent);
}

QDialog *BowOdometerScreen::addArrows()
{
    const std::optional<qint64> bowId = current();
    if (!bowId)
        return nullptr;
    // The bow is fixed when the dialog opens, so the arrows go to it even if another bow becomes
    // current before the answer.
    return askNumber(this, QStringLiteral("Add arrows"), QStringLiteral("How many arrows"), QString(), std::nullopt,
                     [this, id = *bowId](std::optional<int> count) {
                         // No answer and 0 both change nothing. A negative count takes arrows off:
                         // with a total of 100, -100 is accepted and -101 is dropped. The check
                         // below widens the count before negating it, since the lowest int has no
                         // positive counterpart.
                         if (!count || *count == 0)
                             return;
                         // Taking off more than the bow has shot would leave a negative lifetime count.
                         if (*count < 0 && -qint64(*count) > _odometer.totalFor(id))
                             return;
                         try {
                             _odometer.addManual(id, *count);
                         } catch (const std::exception &) {
                         }
                     });
}

QDialog *BowOdometerScreen::setTotal()
{
    const std::optional<qint64> bowId = current();
    if (!bowId)
        return nullptr;
    // The dialog starts from the present total. The answer replaces that total instead of adding
    // to it.
    return askNumber(this, QStringLiteral("Set the total"), QStringLiteral("Arrows shot so far"),
                     QStringLiteral("arrows shot total"), _odometer.totalFor(*bowId),
                     [this, id = *bowId](std::optional<int> total) {
                         // Unlike in addArrows, 0 is accepted here and sets the count back to
                         // nothing.
                         if (!total || *total < 0)
                             return;
                         try {
                             _odometer.setTotal(id, *total);
                         } catch (const std::exception &) {
                         }
                     });
}

QDialog *BowOdometerScreen::editItem(qint64 bowId, const std::optional<BowServiceItem> &job)
{
    // An edit gives only its name and interval to the job as stored at Save: what the
    // counting wrote while the dialog was open (an alert, a service) stays.
    const std::optional<qint64> jobId = job ? job->id : std::nullopt;
    // The dialog belongs to the window and may outlast this page, so the store function holds the
    // repository and the job's id, but not the page.
    BowOdometerRepository &odometer = _odometer;
    // A job with an id is changed in place; one without an id is saved as a new item.
    auto store = [&odometer, jobId](const BowServiceItem &item) {
        if (jobId)
            odometer.changeItem(*jobId, item.name, item.intervalArrows);
        else
            odometer.saveItem(item);
    };
    auto *dialog = new ServiceJobDialog(bowId, _odometer.totalFor(bowId), job, store, window());
    // Only the deletion is handled here, because saving goes through the store function above. A
    // job that was never stored has no id and so nothing to delete.
    whenDialogFinishes(dialog, this, [this, jobId](int outcome) {
        try {
            if (outcome == ServiceJobDialog::deleted && jobId)
                _odometer.deleteItem(*jobId);
        } catch (const std::exception &) {
        }
    });
    // Returns at once without waiting for an answer, which is why the outcome is dealt with in the
    // callback.
    dialog->open();
    return dialog;
}
