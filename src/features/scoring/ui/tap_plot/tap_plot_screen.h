#pragma once

#include "features/scoring/round_format.h"
#include "features/scoring/tap_plot_rules.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class OptionalDistanceField;
class QVBoxLayout;

// Records where a group of arrows landed by tapping them onto a drawn face. Done
// hands a PhotoGroupResult to `onDone` and closes the page; Back closes it without one.
class TapPlotScreen : public QWidget
{
    Q_OBJECT
public:
    TapPlotScreen(std::optional<RoundFormat> format, std::optional<int> arrowCount,
                  std::function<void(const PhotoGroupResult &)> onDone = {}, QWidget *parent = nullptr);

    void chooseFace(const RoundFormat &format);
    void onHit(QPointF hit, int points);
    void undo();
    PhotoGroupResult result() const;
    const QList<PlottedHit> &hits() const { return _hits; }
    OptionalDistanceField *distanceField() const { return _distance; }

private:
    void rebuild();

    std::optional<RoundFormat> _format;
    std::optional<int> _arrowCount;
    std::function<void(const PhotoGroupResult &)> _onDone;
    QList<PlottedHit> _hits;
    QString _distanceText;
    QVBoxLayout *_layout;
    QPointer<QWidget> _page;
    OptionalDistanceField *_distance = nullptr;
};
