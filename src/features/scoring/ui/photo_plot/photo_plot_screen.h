#pragma once

#include "features/scoring/arrow_detection/arrow_detection.h"
#include "features/scoring/round_format.h"
#include "feedback/analysis_record.h"

#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class ServiceRegistry;
class ShootRepository;

// The arrow finders a photo screen uses; tests put scripted ones in place.
struct ArrowFinders
{
    // On-device: upright photo, centre, shaft length, shaft width, face radius (photo pixels).
    std::function<QList<ArrowShaft>(const QImage &, QPointF, double, double, double)> onDevice = detectArrowShafts;
    // Hosted: centre, upright size, photo file, radii; holes in upright photo pixels.
    std::function<QFuture<QList<QPointF>>(QPointF, QSize, const QString &, double, double)> hosted;
    std::function<bool()> offline;

    static ArrowFinders fromRegistry(ServiceRegistry &registry);
};

// Scores one end of a ring round from a photo of the face: the archer taps the centre
// and the outer ring's edge, the arrows are found and corrected by tapping, and Save
// stores one arrow per mark. The centre, radius and marks are held in pixels of the
// upright photo, so a resize of the window moves nothing.
class PhotoPlotScreen : public QWidget
{
    Q_OBJECT
public:
    PhotoPlotScreen(ServiceRegistry &registry, qint64 roundId, qint64 roundArcherId, int endIndex,
                    ArrowFinders finders, QWidget *parent = nullptr);

    int step() const;
    int expected() const;
    int recorded() const;
    const std::optional<QString> &photoPath() const { return _photoPath; }
    const QList<QPointF> &marks() const { return _marks; }
    std::optional<QPointF> centre() const { return _centre; }
    std::optional<double> ringRadius() const { return _radius; }
    bool busy() const { return _busy; }
    const std::optional<AnalysisRecord> &record() const { return _record; }
    QString instruction() const;
    // The outcome of the last step (what the finder found, why a tap was refused), shown
    // in a line above the buttons so it never covers them.
    QString status() const { return _statusText; }
    QWidget *photoArea() const;

    void setPhoto(const QString &path);
    void pickPhoto();
    // A tap on the photo area, in its own pixels.
    void tapAt(QPointF view);
    void undo();
    void markByHand();
    void findArrows();
    void save();

    QPushButton *saveButton() const { return _save; }
    QPushButton *findButton() const { return _find; }
    QPushButton *markByHandButton() const { return _byHand; }

    // Photo area geometry: scale and offset of the fitted photo.
    double viewScale() const;
    QPointF viewOffset() const;
    QPointF toView(QPointF image) const;
    QPointF toImage(QPointF view) const;

private:
    class Area;
    void rebuild();
    void refresh();
    std::optional<RoundFormat> format() const;
    void finishDetection(quint64 request, QSize size, const QList<ArrowShaft> &records, const QList<QPointF> &points,
                         bool trusted, bool fallback, bool offline, double mean);
    void endRequest(quint64 request);
    void showStatus(const QString &text);

    ServiceRegistry &_registry;
    ShootRepository &_rounds;
    qint64 _roundId;
    qint64 _roundArcherId;
    int _endIndex;
    ArrowFinders _finders;

    std::optional<QString> _photoPath;
    QImage _photo;
    std::optional<QPointF> _centre;
    std::optional<double> _radius;
    QList<QPointF> _marks;
    bool _busy = false;
    quint64 _request = 0;
    std::optional<AnalysisRecord> _record;

    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
    QLabel *_instruction = nullptr;
    QString _statusText;
    QLabel *_status = nullptr;
    Area *_area = nullptr;
    QWidget *_overlay = nullptr;
    QPushButton *_byHand = nullptr;
    QPushButton *_find = nullptr;
    QPushButton *_save = nullptr;
    QWidget *_disagreeSlot = nullptr;
};
