#pragma once

#include "features/scoring/round_format.h"
#include "features/scoring/tap_plot_rules.h"
#include "features/scoring/ui/photo_plot/photo_detection.h"
#include "features/scoring/ui/photo_plot/photo_plot_screen.h"
#include "feedback/analysis_record.h"
#include "feedback/metric_map.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class OptionalDistanceField;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Turns a photo of a target face into a scored group: choose the face, pick the
// photo, tap the centre and the two edges of the scoring rings, then mark each arrow
// hole by hand or with auto-detect. Done hands the group to `onDone` and closes.
class GroupPhotoCaptureScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Step { format, photo, calibrateCenter, calibrateRight, calibrateTop, mark };

    GroupPhotoCaptureScreen(std::optional<RoundFormat> format, std::optional<int> arrowCount, ArrowFinders finders,
                            std::function<void(const PhotoGroupResult &)> onDone = {}, QWidget *parent = nullptr);

    Step step() const { return _step; }
    const QList<QPointF> &marks() const { return _marks; } // fractions of the photo
    std::optional<QPointF> centre() const { return _centre; }
    std::optional<double> radiusX() const { return _radiusX; }
    std::optional<double> radiusY() const { return _radiusY; }
    bool busy() const { return _busy; }
    const std::optional<AnalysisRecord> &autoRecord() const { return _autoRecord; }
    QString instruction() const;
    // The size of the photo area (the fitted photo) in pixels.
    QSizeF areaSize() const;

    void chooseFormat(const RoundFormat &format);
    void pickPhoto();
    // A tap in pixels of the fitted photo area.
    void tapPhoto(QPointF tap);
    void undo();
    void autoDetect();
    void markByHand();
    void finish();
    // The corrections logged at Done.
    MetricMap corrections() const;
    QPushButton *autoButton() const { return _auto; }
    QPushButton *doneButton() const { return _done; }
    OptionalDistanceField *distanceField() const { return _distance; }

private:
    class Area;
    void rebuild();
    void closeScreen();
    void applyDetection(quint64 generation, QSize size, const PhotoDetection &own, const QList<QPointF> &points,
                        const QString &method, bool fallback, bool offline);

    std::optional<RoundFormat> _givenFormat;
    std::optional<RoundFormat> _format;
    std::optional<int> _arrowCount;
    ArrowFinders _finders;
    std::function<void(const PhotoGroupResult &)> _onDone;
    Step _step;
    std::optional<QString> _photo;
    QImage _image;
    std::optional<QPointF> _centre;
    std::optional<double> _radiusX;
    std::optional<double> _radiusY;
    QList<QPointF> _marks;
    QList<QPointF> _autoMarks;
    std::optional<AnalysisRecord> _autoRecord;
    bool _busy = false;
    quint64 _generation = 0;
    QString _distanceText;

    QVBoxLayout *_layout;
    QWidget *_body = nullptr;
    Area *_area = nullptr;
    QWidget *_overlay = nullptr;
    QPushButton *_auto = nullptr;
    QPushButton *_done = nullptr;
    OptionalDistanceField *_distance = nullptr;
};
