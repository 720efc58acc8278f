/*
 * Takes the user from picking a target face to tapping arrows on it and handing over the result.
 * The state lives in the screen's fields, and rebuild() replaces the whole page with one drawn
 * from them: the face list while no format is set, the target afterwards. A tap on the target
 * comes back through onHit(), which updates the hits and rebuilds, and Undo takes the same path.
 * Done packs the hits with result(), calls the callback and then leaves the navigation stack.
 */
#include "features/scoring/ui/tap_plot/tap_plot_screen.h"

#include "features/scoring/scoring_system.h"
#include "features/scoring/ui/cards/card_frame.h"
#include "features/scoring/ui/ring_target.h"
#include "features/scoring/ui/round_list/round_rows.h"
#include "features/scoring/ui/zone_target.h"
#include "support/form_rules.h"
#include "widgets/brand_app_bar.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/number_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TapPlotScreen::TapPlotScreen(std::optional<RoundFormat> format, std::optional<int> arrowCount,
                             std::function<void(const PhotoGroupResult &)> onDone, QWidget *parent)
    : QWidget(parent), _format(std::move(format)), _arrowCount(arrowCount), _onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("TapPlotScreen"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void TapPlotScreen::chooseFace(const RoundFormat &format)
{
    _format = format;
    rebuild();
}

void TapPlotScreen::onHit(QPointF hit, int points)
{
    // On a full group the page is not rebuilt and only the message appears. Reading *_arrowCount
    // relies on applyTap answering full only when a count was given.
    if (TapPlotRules::applyTap(_hits, PlottedHit{hit, points}, _arrowCount) == TapPlotRules::TapOutcome::full) {
        showMessageBar(this, TapPlotRules::fullMessage(*_arrowCount));
        return;
    }
    rebuild();
}

void TapPlotScreen::undo()
{
    if (!_hits.isEmpty())
        _hits.removeLast();
    rebuild();
}

PhotoGroupResult TapPlotScreen::result() const
{
    PhotoGroupResult result;
    result.formatId = _format ? _format->id() : QString();
    // The distance is read from the live field, which exists only on the 3D page. For other faces
    // distanceYd keeps its default.
    if (_format && _format->id() == QLatin1String("3d") && _distance)
        result.distanceYd = distanceYdFrom(_distance->text());
    result.hits = _hits;
    return result;
}

void TapPlotScreen::rebuild()
{
    // The typed distance sits in a field that goes away with the old page, so it is saved here and
    // put back further down. Without this each tap would wipe it.
    if (_distance)
        _distanceText = _distance->text();
    if (_page) {
        // rebuild() can run inside a signal or press handler of a widget on this very page, such
        // as the card or target just tapped. The page must outlive that call, so it is hidden and
        // taken out of the layout now and deleted only once control is back in the event loop.
        _page->hide();
        _layout->removeWidget(_page);
        _page->deleteLater();
    }
    // The field dies with the old page and only the 3D branch makes a new one, so a kept pointer
    // would dangle on other faces.
    _distance = nullptr;
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Tap arrow locations");
    bar.showBackAtRoot = true;
    column->addWidget(new BrandAppBar(bar, page));
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *list = new QVBoxLayout(inner);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(10);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);

    if (!_format) {
        auto *heading = new QLabel(QStringLiteral("What target face was this?"), inner);
        QFont big = heading->font();
        big.setPointSizeF(big.pointSizeF() * 1.3);
        heading->setFont(big);
        list->addWidget(heading);
        auto *note = new QLabel(QStringLiteral("Sets which rings your taps get scored against."), inner);
        note->setForegroundRole(QPalette::PlaceholderText);
        list->addWidget(note);
        for (const RoundFormat &face : RoundFormat::faces()) {
            auto *card = new ListCard(face.name(), face.description(), QString(), nullptr, inner);
            card->setObjectName(QStringLiteral("faceCard"));
            connect(card, &ListCard::tapped, this, [this, face] { chooseFace(face); });
            list->addWidget(card);
        }
    } else {
        const bool threeD = _format->id() == QLatin1String("3d");
        auto *line = new QLabel(TapPlotRules::instruction(int(_hits.size()), _arrowCount), inner);
        line->setObjectName(QStringLiteral("instruction"));
        line->setWordWrap(true);
        list->addWidget(line);
        QList<QPointF> marks;
        for (const PlottedHit &h : std::as_const(_hits))
            marks << h.hit;
        // The hits all go in as marks, with no single recorded hit. Taps on the 3D face score
        // under the asa system with the bonus on.
        if (threeD)
            list->addWidget(new ZoneTarget(ScoringSystem::byId(u"asa"), std::nullopt, marks,
                                           [this](QPointF hit, int points) { onHit(hit, points); }, true, 320, inner));
        else
            list->addWidget(new RingTarget(*_format, marks, [this](QPointF hit, int points) { onHit(hit, points); },
                                           320, inner));
        if (threeD) {
            _distance = new OptionalDistanceField(inner);
            _distance->lineEdit()->setText(_distanceText);
            list->addWidget(_distance);
        }
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        auto *undoButton = new QPushButton(QStringLiteral("Undo"), inner);
        auto *done = new QPushButton(QStringLiteral("Done"), inner);
        done->setObjectName(QStringLiteral("done"));
        undoButton->setEnabled(!_hits.isEmpty());
        done->setEnabled(!_hits.isEmpty());
        connect(undoButton, &QPushButton::clicked, this, &TapPlotScreen::undo);
        connect(done, &QPushButton::clicked, this, [this] {
            const PhotoGroupResult answer = result();
            if (_onDone)
                _onDone(answer);
            // Popping only while this page is on top keeps Done from closing another page that the
            // callback may have opened.
            if (NavigationStack *stack = NavigationStack::of(this); stack && stack->top() == this)
                stack->pop();
        });
        buttons->addWidget(undoButton, 1);
        buttons->addWidget(done, 1);
        list->addLayout(buttons);
    }
    list->addStretch();
    _page = page;
    _layout->addWidget(page);
    page->show();
}
