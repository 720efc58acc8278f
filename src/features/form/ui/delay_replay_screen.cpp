/*
 * Builds the delayed replay page: a note on the camera it needs, a choice of delay and a start
 * button that stays disabled. The chosen delay is held by the DelayReplay object, not by the
 * widgets. Each build reads it from there, and a change signalled by that object queues a new
 * build.
 */
#include "features/form/ui/delay_replay_screen.h"

#include "features/form/ui/form_parts.h"
#include "help/ui/controls/help_controls.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/list_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDelays[] = {5, 10, 15, 20};

} // namespace

DelayReplayScreen::DelayReplayScreen(QWidget *parent)
    : ToolPage(barOptions(QStringLiteral("Delay replay"), QStringLiteral("timer"), BarHelp::help), parent), _replay(new DelayReplay(std::make_unique<DeviceReplayCamera>(), this))
{
    setObjectName(QStringLiteral("delayReplayScreen"));
    connect(_replay, &DelayReplay::changed, this, &DelayReplayScreen::queueRebuild);
    // The first build has to wait until here, because buildBody reads the delay from _replay.
    rebuild();
}

DelayReplayScreen::~DelayReplayScreen()
{
    // Deleted while the screen is still whole; left to the QObject base, it would go only after
    // this class's part had been destroyed.
    delete _replay;
}

void DelayReplayScreen::buildBody(QVBoxLayout *column)
{
    column->addWidget(new TutorialCard(QStringLiteral("Delay replay")));
    QLabel *needs = listparts::bodyText(QStringLiteral("This needs a phone or tablet with a camera."));
    QPalette palette = needs->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(listparts::schemeOf(this).onSurfaceVariant));
    needs->setPalette(palette);
    column->addWidget(needs);
    column->addSpacing(24);
    QFont title = font();
    title.setWeight(QFont::DemiBold);
    column->addWidget(new HelpLabel(QStringLiteral("Delay"), QStringLiteral("replay delay"), title));
    QStringList labels;
    int current = 0;
    // Labels are added in the order of kDelays, so a segment's index is also the index of its
    // delay. A current delay of 15 s selects index 2; one that is not in the list leaves the first
    // segment selected.
    for (int i = 0; i < int(std::size(kDelays)); ++i) {
        labels << QStringLiteral("%1 s").arg(kDelays[i]);
        if (std::chrono::seconds(kDelays[i]) == _replay->delay())
            current = i;
    }
    column->addWidget(form_parts::segments(labels, current, QStringLiteral("replayDelay"), [this](int index) {
        _replay->setDelay(std::chrono::seconds(kDelays[index]));
    }));
    column->addWidget(form_parts::smallMuted(QStringLiteral("Long enough to draw, shoot and walk back to the screen.")));
    auto *start = new QPushButton(stockIcon(QStringLiteral("movie")), QStringLiteral("Start"));
    start->setObjectName(QStringLiteral("startReplay"));
    start->setEnabled(false);
    column->addWidget(start, 0, Qt::AlignLeft);
    column->addWidget(form_parts::smallMuted(
        QStringLiteral("Nothing is kept: each clip is deleted as soon as it has played. There is a split second "
                       "between clips while the recorder restarts.")));
}
