/*
 * Shows a bow's tuning path as a row of stage badges with a button for the next stage, and lets
 * the user hide that card until progress changes. Both cards work out the path afresh from the
 * repository's sessions and rebuild their contents whenever the repository reports a change. The
 * inner card picks the current stage and any open session for it, then passes both to the callback
 * on a click. The outer card stores the number of finished stages at dismissal, per bow, and
 * creates the inner card only while the present number differs.
 */
#include "features/tuning/ui/tuning_path_card.h"

#include "data/app_database.h"
#include "data/tuning_repository.h"
#include "features/tuning/ui/tuning_parts.h"
#include "support/error_log.h"
#include "theme/ui/style_properties.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/list_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace listparts;

namespace {

// One stage of the path: a round badge over its short name.
class StageNode : public QWidget
{
public:
    explicit StageNode(const TuningPathStep &step) : _step(step)
    {
        setObjectName(QStringLiteral("node-") + step.stage.id);
        // The badge is painted by hand, so this name is what carries the stage and its state to
        // assistive tools.
        setAccessibleName(step.stage.title + QStringLiteral(": ") + TuningPath::stateWord(step));
        // The height matches PathJoint, and both draw around y = 20, so the joining lines meet the
        // badges at their centres.
        setFixedHeight(64);
        setMinimumWidth(56);
    }
    QString stateWord() const { return TuningPath::stateWord(_step); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = schemeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(width() / 2.0, 20);
        const double r = 18;
        QColor fill = color(s.surfaceContainerHighest);
        QColor ink = color(s.onSurfaceVariant);
        QString icon = tuningparts::stageIcon(_step.stage.id);
        double iconSize = 16;
        // The order of the tests matters: done without a gap gives a check, done with a gap a
        // flag, and only an unfinished stage can take the look of the current one. A stage that is
        // none of these keeps the muted colours set above.
        if (_step.done && !_step.gap) {
            fill = color(s.primary);
            ink = color(s.onPrimary);
            icon = QStringLiteral("check");
            iconSize = 20;
        } else if (_step.done) {
            fill = color(s.secondaryContainer);
            ink = color(s.onSecondaryContainer);
            icon = QStringLiteral("flag");
            iconSize = 20;
        } else if (_step.current) {
            fill = color(s.primaryContainer);
            ink = color(s.onPrimaryContainer);
            iconSize = 20;
        }
        // The ring depends on the current flag alone, apart from the fill chosen above.
        p.setPen(_step.current ? QPen(color(s.primary), 2) : Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(centre, r, r);
        paintStockIcon(p, icon, QRectF(centre.x() - iconSize / 2, centre.y() - iconSize / 2, iconSize, iconSize), ink);
        QFont font = this->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        p.setFont(font);
        p.setPen(_step.done || _step.current ? color(s.onSurface) : color(s.onSurfaceVariant));
        // Measured with the reduced font, the one it is drawn with; otherwise names would be cut
        // too early.
        const QString name = QFontMetrics(font).elidedText(TuningPath::shortName(_step.stage), Qt::ElideRight, width());
        p.drawText(QRectF(0, 42, width(), 20), Qt::AlignHCenter | Qt::AlignVCenter, name);
    }

private:
    TuningPathStep _step;
};

// The line joining a node to the one before it.
class PathJoint : public QWidget
{
public:
    explicit PathJoint(bool done) : _done(done) { setFixedHeight(64); setMinimumWidth(12); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = schemeOf(this);
        QPainter p(this);
        p.setPen(QPen(_done ? color(s.primary) : color(s.outlineVariant), 2));
        p.drawLine(QPointF(0, 20), QPointF(width(), 20));
    }

private:
    bool _done;
};

} // namespace

TuningPathCard::TuningPathCard(TuningRepository &repository, BowProfile bow, BowKind kind, TuningPathOpen onOpen,
                               QWidget *trailing, QWidget *parent)
    : QFrame(parent), _repository(repository), _bow(std::move(bow)), _kind(kind), _onOpen(std::move(onOpen)),
      _trailing(trailing),
      _column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("tuning-path-card"));
    setStyleRole(this, "card");
    _column->setContentsMargins(16, 12, 12, 14);
    connect(&_repository, &Repository::changed, this, [this] {
        // Queued, so the rebuild runs after the code that changed the repository has returned, and
        // not in the middle of a handler of a widget it is about to remove. Using this card as the
        // receiver drops the call if the card is gone by then.
        QMetaObject::invokeMethod(this, &TuningPathCard::rebuild, Qt::QueuedConnection);
    });
    rebuild();
}

void TuningPathCard::rebuild()
{
    if (_body) {
        // The trailing widget is created once by the caller but sits inside the body. It has to be
        // taken out first, or it would be deleted along with the old body; the new title row
        // adopts it again.
        if (_trailing)
            _trailing->setParent(nullptr);
        _column->removeWidget(_body);
        _body->hide();
        _body->setParent(nullptr);
        // Deleted later, because events for the old body's children may still be on their way.
        _body->deleteLater();
    }
    _body = new QWidget;
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const ColorScheme &s = schemeOf(this);
    // A bow without an id is looked up as 0.
    const qint64 bowId = _bow.id.value_or(0);
    const QList<TuningPathStep> path = TuningPath::forBow(bowId, _repository.sessions(), _kind);
    const std::optional<TuningPathStep> current = TuningPath::currentStep(path);
    std::optional<TuningSession> open;
    if (current) {
        // The first open session for the current stage is the one to continue. Whether one was
        // found decides between "Continue" and "Next" or "Start" in the texts below.
        for (const TuningSession &session : _repository.openSessions(bowId)) {
            if (session.workflow == current->stage.id) {
                open = session;
                break;
            }
        }
    }

    auto *title = new QHBoxLayout;
    title->addWidget(new StockIconBox(QStringLiteral("timeline"), 22, &ColorScheme::primary));
    QLabel *name = heading(QStringLiteral("Tune your ") + _bow.displayName(), 1.1);
    name->setObjectName(QStringLiteral("path-title"));
    title->addWidget(name, 1);
    QLabel *count = smallMuted(QString::number(TuningPath::doneCount(path)) + QStringLiteral(" of ")
                               + QString::number(path.size()));
    count->setObjectName(QStringLiteral("path-count"));
    title->addWidget(count);
    if (_trailing)
        title->addWidget(_trailing);
    column->addLayout(title);

    auto *nodes = new QHBoxLayout;
    nodes->setSpacing(0);
    for (qsizetype i = 0; i < path.size(); ++i) {
        // A joint takes its colour from the stage on its left, so the coloured line reaches as far
        // as the stage after a finished one. Stages get twice the stretch of joints.
        if (i > 0)
            nodes->addWidget(new PathJoint(path[i - 1].done), 1);
        nodes->addWidget(new StageNode(path[i]), 2);
    }
    column->addLayout(nodes);

    // No current stage means nothing is left to start. Skipped steps still change the message, so
    // that a path with gaps is not reported as fully tuned.
    if (!current) {
        const bool gaps = TuningPath::anyGaps(path);
        auto *row = new QHBoxLayout;
        row->addWidget(new StockIconBox(gaps ? QStringLiteral("checklist") : QStringLiteral("check"), 22,
                                        &ColorScheme::primary),
                       0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        QLabel *headline = heading(gaps ? QStringLiteral("Every stage is finished -- but some steps were skipped.")
                                        : QStringLiteral("Every stage is done -- this bow is tuned."),
                                   1.0);
        headline->setWordWrap(true);
        headline->setObjectName(QStringLiteral("path-heading"));
        texts->addWidget(headline);
        texts->addWidget(smallMuted(
            gaps ? QStringLiteral("Stages marked with a flag had a step skipped or left open, so the bow may not be "
                                  "fully tuned yet. Open that stage from History to finish those steps. Strings stretch "
                                  "and settings drift, so re-check every few weeks.")
                 : QStringLiteral("Strings stretch and settings drift, so re-check it every few weeks, and after any "
                                  "change to the bow or arrows.")));
        row->addLayout(texts, 1);
        column->addLayout(row);
    } else {
        const TuningStage &stage = current->stage;
        auto *row = new QHBoxLayout;
        QLabel *headline = heading((open ? QStringLiteral("Continue: ") : QStringLiteral("Next: ")) + stage.title, 1.05);
        headline->setObjectName(QStringLiteral("path-heading"));
        row->addWidget(headline);
        if (stage.advanced) {
            auto *badge = new QLabel(QStringLiteral("Next level"));
            badge->setObjectName(QStringLiteral("next-level"));
            badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;")
                                     .arg(color(s.tertiaryContainer).name(), color(s.onTertiaryContainer).name()));
            row->addWidget(badge);
        }
        row->addStretch(1);
        column->addLayout(row);
        QLabel *summary = smallMuted(stage.summaryFor(_kind));
        summary->setObjectName(QStringLiteral("path-summary"));
        column->addWidget(summary);
        auto *button = new QPushButton(
            stockIcon(open ? QStringLiteral("arrow_forward") : tuningparts::stageIcon(stage.id), QPalette::ButtonText),
            (open ? QStringLiteral("Continue ") : QStringLiteral("Start ")) + stage.title.toLower());
        button->setObjectName(QStringLiteral("path-open"));
        // Stage id and session are captured by copy, since the locals they come from are gone by
        // the time of the click. Every rebuild makes a new button with fresh values.
        connect(button, &QPushButton::clicked, this, [this, id = stage.id, open] {
            if (_onOpen)
                _onOpen(id, open);
        });
        column->addWidget(button);
    }
    _column->addWidget(_body);
}

DismissibleTuningPathCard::DismissibleTuningPathCard(TuningRepository &repository, AppDatabase &db, BowProfile bow,
                                                     TuningPathOpen onOpen, QWidget *parent)
    : QWidget(parent), _repository(repository), _db(db), _bow(std::move(bow)), _onOpen(std::move(onOpen)),
      _column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("dismissible-path-card"));
    _column->setContentsMargins(0, 0, 0, 0);
    connect(&_repository, &Repository::changed, this, [this] {
        QMetaObject::invokeMethod(this, &DismissibleTuningPathCard::rebuild, Qt::QueuedConnection);
    });
    // Has to come before the rebuild, which shows nothing until the stored setting has been read.
    readSetting();
    rebuild();
}

QString DismissibleTuningPathCard::key() const
{
    // The bow's id is part of the key, so hiding the card for one bow leaves the others alone.
    return QStringLiteral("tuning_path_dismissed:") + QString::number(_bow.id.value_or(0));
}

void DismissibleTuningPathCard::readSetting()
{
    // Both values are reset first so that nothing from the previous bow remains. If reading
    // throws, the error is logged, the loaded flag stays false and the card stays hidden.
    _loaded = false;
    _dismissedCount.reset();
    try {
        const std::optional<QString> stored = _db.getSetting(key());
        if (stored) {
            bool ok = false;
            const int value = stored->toInt(&ok);
            // Stored text that is not a number is treated as if the card had never been dismissed.
            if (ok)
                _dismissedCount = value;
        }
        _loaded = true;
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Tuning path card"), error);
    }
}

void DismissibleTuningPathCard::setBow(const BowProfile &bow)
{
    // Compared before the bow is replaced. The setting is read again only for a different bow, but
    // the card is rebuilt either way because other details, such as the name, may have changed.
    const bool other = bow.id != _bow.id;
    _bow = bow;
    if (other)
        readSetting();
    rebuild();
}

void DismissibleTuningPathCard::setBowKind(BowKind kind)
{
    // The kind affects which path is calculated, and with it the count compared in rebuild, so a
    // real change needs a full rebuild.
    if (kind == _kind)
        return;
    _kind = kind;
    rebuild();
}

void DismissibleTuningPathCard::rebuild()
{
    // The old card is always removed before the checks below, so returning early leaves this
    // widget empty.
    if (_card) {
        _column->removeWidget(_card);
        _card->hide();
        _card->setParent(nullptr);
        _card->deleteLater();
        _card = nullptr;
    }
    if (!_loaded)
        return;
    const int done = TuningPath::doneCount(TuningPath::forBow(_bow.id.value_or(0), _repository.sessions(), _kind));
    // An empty setting equals no number, so a card never dismissed is shown. If it was dismissed
    // at 2 finished stages it stays hidden at 2 and returns at 3, and also at 1 if the count
    // drops.
    if (_dismissedCount == done)
        return;
    QToolButton *close = iconButton(QStringLiteral("close"), QStringLiteral("Hide until the next stage is done"));
    close->setObjectName(QStringLiteral("dismiss"));
    close->setMinimumSize(44, 44);
    // Queued because dismissing tears down the card that contains this button, which should not
    // happen while its click is still being handled.
    connect(close, &QToolButton::clicked, this, &DismissibleTuningPathCard::dismiss, Qt::QueuedConnection);
    // The close button goes in as the trailing widget, so it becomes part of the card and is
    // deleted with it.
    _card = new TuningPathCard(_repository, _bow, _kind, _onOpen, close);
    _column->addWidget(_card);
}

void DismissibleTuningPathCard::dismiss()
{
    // Counted at the moment of dismissal, so the stored number reflects the sessions as they are
    // now.
    const int done = TuningPath::doneCount(TuningPath::forBow(_bow.id.value_or(0), _repository.sessions(), _kind));
    try {
        _db.setSetting(key(), QString::number(done));
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Tuning path card"), error);
        // If saving fails, the card stays visible and the remembered count is unchanged, so the
        // screen agrees with what is stored.
        return;
    }
    _dismissedCount = done;
    rebuild();
}
