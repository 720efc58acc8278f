/*
 * Plots one end from a photo: tap the centre, tap the outer ring edge, check the marks, save. Taps
 * and found arrows are kept in pixels of the upright photo and mapped to the widget by a scale and
 * an offset, so they survive a resize. The second tap starts detection, which runs on a worker and
 * may go on to ask the hosted finder before its points become marks. A request counter lets late
 * answers be recognised and dropped, and refresh() brings the widgets in line with the state after
 * a change.
 */
#include "features/scoring/ui/photo_plot/photo_plot_screen.h"

#include "features/scoring/ui/photo_plot/photo_detection.h"

#include "cloud/connectivity_service.h"
#include "data/shoot_repository.h"
#include "features/scoring/arrow_detection/arrow_vision_service.h"
#include "feedback/analysis_log.h"
#include "feedback/metric_capture.h"
#include "feedback/ui/disagree_button.h"
#include "support/future_then.h"
#include "support/service_registry.h"
#include "support/upright_image.h"
#include "widgets/brand_app_bar.h"
#include "widgets/form_actions.h"
#include "widgets/frame_pacer.h"
#include "widgets/kit/analysis_progress.h"
#include "widgets/photo_field.h"
#include "widgets/run_state.h"
#include "widgets/system_dialog.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cmath>

namespace {

// Both are in the unit of faceRadiusIn(); findArrows() turns them into photo pixels.
constexpr double shaftLengthIn = 9.6;
constexpr double shaftWidthIn = 0.35;

} // namespace

// Sets only the hosted finder and the offline check; onDevice keeps the default of the struct.
ArrowFinders ArrowFinders::fromRegistry(ServiceRegistry &registry)
{
    ArrowFinders finders;
    finders.hosted = [](QPointF centre, QSize size, const QString &file, double rx, double ry) {
        return ArrowVisionService::detect(centre, size, file, rx, ry);
    };
    ConnectivityService *connectivity = registry.find<ConnectivityService>();
    // Without a connectivity service the app counts as online. The captured pointer isn't owned,
    // so the service must outlive these finders.
    finders.offline = [connectivity] { return connectivity && connectivity->offline(); };
    return finders;
}

// The photo, fitted and centred, with the centre, the rings and the numbered marks.
class PhotoPlotScreen::Area : public QWidget
{
public:
    explicit Area(PhotoPlotScreen *screen) : QWidget(screen), _screen(screen)
    {
        setObjectName(QStringLiteral("photoArea"));
        setMinimumSize(200, 200);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage &photo = _screen->_photo;
        if (photo.isNull())
            return;
        const double s = _screen->viewScale();
        const QPointF o = _screen->viewOffset();
        p.drawImage(QRectF(o, QSizeF(photo.width() * s, photo.height() * s)), photo);
        if (!_screen->_centre)
            return;
        // From here on, positions go through toView(), while dot sizes and pen widths are plain
        // view pixels and stay the same at any photo scale.
        const QColor accent = palette().color(QPalette::Link);
        const QPointF c = _screen->toView(*_screen->_centre);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(c, 5, 5);
        if (_screen->_radius) {
            if (const auto format = _screen->format()) {
                QColor ring = accent;
                ring.setAlphaF(0.8);
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(ring, 1.2));
                for (const Ring &r : format->rings()) {
                    // A ring's radius is a fraction of _radius. With _radius 300, scale 0.25 and a
                    // ring at 0.5, the circle is drawn 37.5 view pixels wide from centre to edge.
                    const double radius = *_screen->_radius * s * r.radius;
                    p.drawEllipse(c, radius, radius);
                }
            }
        }
        QFont font = p.font();
        font.setPointSize(8);
        font.setBold(true);
        p.setFont(font);
        for (int i = 0; i < _screen->_marks.size(); ++i) {
            const QPointF m = _screen->toView(_screen->_marks[i]);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            // A white disc of 8 under an accent disc of 6 leaves a 2 pixel rim, which keeps the
            // mark visible on any ring colour.
            p.drawEllipse(m, 8, 8);
            p.setBrush(accent);
            p.drawEllipse(m, 6, 6);
            p.setPen(Qt::white);
            p.drawText(QRectF(m.x() - 8, m.y() - 8, 16, 16), Qt::AlignCenter, QString::number(i + 1));
        }
    }
    void mousePressEvent(QMouseEvent *event) override { _screen->tapAt(event->position()); }
    void resizeEvent(QResizeEvent *) override
    {
        // The overlay is a child of the area but not in its layout, so it has to be resized by
        // hand.
        if (_screen->_overlay)
            _screen->_overlay->setGeometry(rect());
    }

private:
    PhotoPlotScreen *_screen;
};

PhotoPlotScreen::PhotoPlotScreen(ServiceRegistry &registry, qint64 roundId, qint64 roundArcherId, int endIndex,
                                 ArrowFinders finders, QWidget *parent)
    : QWidget(parent), _registry(registry), _rounds(registry.get<ShootRepository>()), _roundId(roundId),
      _roundArcherId(roundArcherId), _endIndex(endIndex), _finders(std::move(finders))
{
    setObjectName(QStringLiteral("photoPlotScreen"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    // Changes in the repository only refresh the existing widgets; photo, centre, radius and marks
    // are kept.
    connect(&_rounds, &ShootRepository::changed, this, &PhotoPlotScreen::refresh);
    rebuild();
}

std::optional<RoundFormat> PhotoPlotScreen::format() const
{
    const auto round = _rounds.byId(_roundId);
    if (!round)
        return std::nullopt;
    return RoundFormat::byId(round->format);
}

// Arrows already stored for this end. A missing round, archer or end counts as 0.
int PhotoPlotScreen::recorded() const
{
    const auto round = _rounds.byId(_roundId);
    const RoundArcher *archer = round ? round->archerById(_roundArcherId) : nullptr;
    if (!archer)
        return 0;
    const auto end = archer->ends.find(_endIndex);
    return end == archer->ends.end() ? 0 : int(end->second.size());
}

// The arrows still to be plotted, not the size of the end: with 6 per end and 2 recorded it gives
// 4. It is read from the repository on each call, so it shrinks as arrows are saved and can drop
// below zero if more are stored than the format allows; callers clamp or test for that.
int PhotoPlotScreen::expected() const
{
    const auto f = format();
    return f ? f->arrowsPerEnd() - recorded() : 0;
}

// The step is derived from what is set rather than stored, so it can't disagree with the data.
// undo() clears the same values in the opposite order.
int PhotoPlotScreen::step() const
{
    if (!_photoPath)
        return 0;
    if (!_centre)
        return 1;
    if (!_radius)
        return 2;
    return 3;
}

QString PhotoPlotScreen::instruction() const
{
    const auto f = format();
    // The last ring in the format's list is taken as the outermost one, whose edge the second tap
    // marks.
    const int outer = f && !f->rings().empty() ? f->rings().back().value : 0;
    switch (step()) {
    case 0:
        return QStringLiteral("1. Take or choose a photo of the face, straight on.");
    case 1:
        return QStringLiteral("2. Tap the exact centre of the face.");
    case 2:
        return QStringLiteral("3. Tap the outer edge of the %1 ring.").arg(outer);
    default:
        return QStringLiteral("4. Check the arrows found (%1 of %2). Tap to add a missed one, tap a mark to remove it, "
                              "then save.")
            .arg(_marks.size())
            .arg(expected());
    }
}

// Fits the whole photo into the area without distortion by taking the smaller ratio. A 1600 x 900
// photo in a 400 x 300 area gives min(0.25, 0.33) = 0.25. With no photo it returns 1, so toImage()
// still has a divisor.
double PhotoPlotScreen::viewScale() const
{
    if (_photo.isNull() || !_area)
        return 1.0;
    return std::min(double(_area->width()) / _photo.width(), double(_area->height()) / _photo.height());
}

QPointF PhotoPlotScreen::viewOffset() const
{
    if (_photo.isNull() || !_area)
        return {};
    const double s = viewScale();
    // Half of the unused space on each axis. In the example of viewScale() the photo is drawn 400
    // x 225, so the offset is (0, 37.5).
    return {(_area->width() - _photo.width() * s) / 2.0, (_area->height() - _photo.height() * s) / 2.0};
}

QWidget *PhotoPlotScreen::photoArea() const { return _area; }

// These two are inverses and must change together: in the same example photo point (800, 450) maps
// to view point (200, 150) and back.
QPointF PhotoPlotScreen::toView(QPointF image) const { return image * viewScale() + viewOffset(); }
QPointF PhotoPlotScreen::toImage(QPointF view) const { return (view - viewOffset()) / viewScale(); }

// Creates the widgets once from the constructor; later updates go through refresh(). It adds to
// _layout without clearing it, so a second call would stack another bar and content below the
// first.
void PhotoPlotScreen::rebuild()
{
    const auto round = _rounds.byId(_roundId);
    const RoundArcher *archer = round ? round->archerById(_roundArcherId) : nullptr;
    BrandAppBar::Options bar;
    bar.showBackAtRoot = true;
    bar.title = round ? (archer ? archer->name : QString()) + QStringLiteral(" · end ") + QString::number(_endIndex + 1)
                      : QStringLiteral("Plot");
    _layout->addWidget(new BrandAppBar(bar, this));
    _content = new QWidget(this);
    _layout->addWidget(_content, 1);
    // Without a round only the bar and an empty body are made, and _instruction stays unset, which
    // refresh() tests.
    if (!round)
        return;
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(16, 8, 16, 12);
    _instruction = new QLabel(_content);
    _instruction->setObjectName(QStringLiteral("instruction"));
    _instruction->setWordWrap(true);
    column->addWidget(_instruction);

    _area = new Area(this);
    auto *pick = new QPushButton(QStringLiteral("Photo of the face"), _area);
    pick->setObjectName(QStringLiteral("pickPhoto"));
    connect(pick, &QPushButton::clicked, this, [this] { pickPhoto(); });
    auto *areaLayout = new QVBoxLayout(_area);
    areaLayout->addWidget(pick, 0, Qt::AlignCenter);
    column->addWidget(_area, 1);

    _overlay = makeFindingArrowsLayer(_area, &_byHand);
    connect(_byHand, &QPushButton::clicked, this, &PhotoPlotScreen::markByHand);

    _status = new QLabel(_content);
    _status->setObjectName(QStringLiteral("plotStatus"));
    _status->setWordWrap(true);
    column->addWidget(_status);
    // Applies the stored text to the new label, which also hides it while the text is empty.
    showStatus(_statusText);

    auto *buttons = new QHBoxLayout;
    auto *undo = new QPushButton(QStringLiteral("Undo"), _content);
    undo->setObjectName(QStringLiteral("undo"));
    connect(undo, &QPushButton::clicked, this, &PhotoPlotScreen::undo);
    _find = new QPushButton(QStringLiteral("Find arrows"), _content);
    _find->setObjectName(QStringLiteral("findArrows"));
    // RunState is attached to the button here; refresh() looks it up again with RunState::of(), so
    // it must exist before the first refresh.
    connect(new RunState(_find, FrameTime::of(_registry).timers), &RunState::run, this, &PhotoPlotScreen::findArrows);
    _save = new QPushButton(_content);
    _save->setObjectName(QStringLiteral("save"));
    _save->setProperty("filled", true);
    connect(_save, &QPushButton::clicked, this, &PhotoPlotScreen::save);
    buttons->addWidget(undo);
    buttons->addWidget(_find);
    buttons->addStretch(1);
    buttons->addWidget(_save);
    column->addLayout(buttons);

    auto *footer = new QHBoxLayout;
    const auto f = format();
    auto *note = new QLabel(QStringLiteral("Photograph square to the face so the rings stay round; the plotted values "
                                           "use the %1 ring layout.")
                                .arg(f ? f->name() : QString()),
                            _content);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    QFont small = note->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    note->setFont(small);
    footer->addWidget(note, 1);
    // An empty holder for now; finishDetection() puts the button for the latest analysis in it.
    _disagreeSlot = new QWidget(_content);
    new QHBoxLayout(_disagreeSlot);
    _disagreeSlot->layout()->setContentsMargins(0, 0, 0, 0);
    footer->addWidget(_disagreeSlot);
    column->addLayout(footer);
    refresh();
}

void PhotoPlotScreen::refresh()
{
    // The round was missing when the widgets were due, so there is nothing to update, though
    // changed() can still arrive.
    if (!_instruction)
        return;
    _instruction->setText(instruction());
    // Looked up by object name because no member keeps the button; renaming it in rebuild() would
    // leave it showing over the photo.
    if (QWidget *pick = _area->findChild<QPushButton *>(QStringLiteral("pickPhoto")))
        pick->setVisible(!_photoPath);
    _find->setVisible(_radius.has_value());
    RunState::of(_find)->setRunning(_busy);
    const int n = int(_marks.size());
    _save->setText(QStringLiteral("Save %1 arrow%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
    _save->setEnabled(n > 0 && _radius.has_value());
    _overlay->setVisible(_busy);
    if (_busy) {
        // The layer was hidden until now, so fit it to the area's present size and lift it above
        // the pick button.
        _overlay->setGeometry(_area->rect());
        _overlay->raise();
    }
    _area->update();
}

void PhotoPlotScreen::setPhoto(const QString &path)
{
    QFile file(path);
    // Uses the same decodeUpright() as the detection worker, so taps on this image and points
    // found by the worker share one pixel grid.
    QImage image = file.open(QIODevice::ReadOnly) ? decodeUpright(file.readAll()) : QImage();
    _photoPath = path;
    _photo = image;
    showStatus({});
    refresh();
}

void PhotoPlotScreen::pickPhoto()
{
    runSystemDialog(
        keysOpenerIn(this), this,
        [](QWidget *window) -> PickedMedia {
            return pickedMedia([window] { return pickAndStorePhoto(window, MediaFolder::facePhotos); });
        },
        [this](const PickedMedia &picked) {
            // A cancelled dialog has neither a failure nor a path and leaves the screen as it was.
            if (picked.failure)
                showStatus(QStringLiteral("Couldn't store that photo."));
            else if (picked.path)
                setPhoto(*picked.path);
        });
}

// What a tap means depends on the step: the first sets the centre, the second the radius and
// starts detection, later ones remove or add a mark. Taps are ignored during a run, whose result
// would replace the marks.
void PhotoPlotScreen::tapAt(QPointF view)
{
    if (_busy || _photo.isNull())
        return;
    const QPointF image = toImage(view);
    if (!_centre) {
        _centre = image;
    } else if (!_radius) {
        // The 24 px rule is about the finger on screen: measured in view pixels.
        const double d = QLineF(toView(*_centre), view).length();
        if (d < 24) {
            const auto f = format();
            showStatus(QStringLiteral("That tap is too close to the centre -- tap the outer edge of the %1 ring.")
                           .arg(f && !f->rings().empty() ? f->rings().back().value : 0));
            return;
        }
        // Stored in photo pixels: a tap 75 view pixels from the centre at scale 0.25 gives a
        // radius of 300.
        _radius = d / viewScale();
        showStatus({});
        refresh();
        // Called after _radius is set, since findArrows() does nothing without it.
        findArrows();
        return;
    } else {
        for (int i = 0; i < _marks.size(); ++i) {
            // Hit-tested in view pixels, with twice the drawn size, so that a finger can hit a
            // mark at any zoom. The first match in list order goes, even if a later one is nearer,
            // and the marks after it move down one number.
            if (QLineF(toView(_marks[i]), view).length() < 16) {
                _marks.removeAt(i);
                refresh();
                return;
            }
        }
        // Capped at the open arrows of the end, so save() can't write past it; further taps on
        // free space add nothing.
        if (_marks.size() < expected())
            _marks.append(image);
    }
    refresh();
}

// Takes back one step per press, newest first. The photo goes only when marks, radius and centre
// are already gone, so the next photo starts without leftovers from this one.
void PhotoPlotScreen::undo()
{
    if (!_marks.isEmpty())
        _marks.removeLast();
    else if (_radius)
        _radius.reset();
    else if (_centre)
        _centre.reset();
    else if (_photoPath) {
        _photoPath.reset();
        _photo = QImage();
    }
    refresh();
}

// The worker isn't stopped. Raising the counter makes its answer stale, so it can't overwrite
// marks set by hand in the meantime.
void PhotoPlotScreen::markByHand()
{
    ++_request;
    _busy = false;
    refresh();
}

// Only the latest request may end the busy state; an older one finishing late must not uncover the
// area while a newer run is going.
void PhotoPlotScreen::endRequest(quint64 request)
{
    if (request == _request) {
        _busy = false;
        refresh();
    }
}

// Starts one detection run, by the second tap or by the Find button. The on-device finder goes
// first, and the hosted one is asked only if that result isn't trusted, the app was online at the
// start and a hosted finder is set.
void PhotoPlotScreen::findArrows()
{
    const auto f = format();
    if (_busy || !f || !_area || !_photoPath || !_centre || !_radius || expected() <= 0)
        return;
    // Read once, so the choice of finder, the status note and the captured values all describe the
    // same state.
    const bool offline = _finders.offline && _finders.offline();
    const quint64 request = ++_request;
    _busy = true;
    refresh();

    // Copies for the callbacks, because the members can change while the run is in progress.
    const QString path = *_photoPath;
    const QPointF c = *_centre;
    const double m = *_radius;
    const double faceIn = f->faceRadiusIn();
    const auto onDevice = _finders.onDevice;
    QPointer<PhotoPlotScreen> self(this);
    // The tapped radius gives the photo's scale, m / faceIn pixels per unit. With m = 300 and a
    // face radius of 8, a shaft is 9.6 * 300 / 8 = 360 pixels long and about 13 wide. The size
    // argument isn't needed, as all values are already in photo pixels.
    QFuture<PhotoDetection> work = detectPhotoOnWorker(
        path, [c, m, faceIn](QSize) { return PhotoDetectionInputs{c, shaftLengthIn * m / faceIn, shaftWidthIn * m / faceIn, m}; },
        onDevice);
    whenFinished(this, work, [self, request, offline, path, c, m](QFuture<PhotoDetection> done) {
        // Drops the answer if the screen is gone or the run was given up or replaced.
        if (!self || request != self->_request)
            return;
        const PhotoDetection result = done.result();
        if (result.unreadable || result.error) {
            // Marks already on the photo are kept on failure, and the archer can go on by hand.
            self->showStatus(result.unreadable
                                 ? QStringLiteral("Couldn't read that photo -- try another one, or tap each arrow hole by hand.")
                                 : QStringLiteral("Couldn't find the arrows automatically -- tap each arrow hole by hand."));
            self->endRequest(request);
            return;
        }
        const double mean = result.meanConfidence();
        // Trusted means the exact count and a high mean together. With 6 expected, 6 found at 0.9
        // pass, while 5 at 0.99 or 6 at 0.8 don't.
        const bool trusted = result.records.size() == self->expected() && mean >= 0.85;
        QList<QPointF> own;
        for (const ArrowShaft &r : result.records)
            own.append(r.point);
        if (trusted || offline || !self->_finders.hosted) {
            self->finishDetection(request, result.size, result.records, own, trusted, offline && !trusted, offline, mean);
            return;
        }
        // The radius is passed twice because the hosted finder takes one per axis and this screen
        // assumes a round face.
        whenFinished(self.data(), self->_finders.hosted(c, result.size, path, m, m),
                     [self, request, result, own, offline, mean](QFuture<QList<QPointF>> hosted) {
                         // The request number isn't compared here, because finishDetection() does
                         // that itself.
                         if (!self)
                             return;
                         // A failed hosted call falls back to the points the on-device pass
                         // already found, so the run still gives a result.
                         if (exceptionOf(hosted))
                             self->finishDetection(request, result.size, result.records, own, false, true, offline, mean);
                         else
                             self->finishDetection(request, result.size, result.records, hosted.result(), false, false,
                                                   offline, mean);
                     });
    });
}

// Common end of the on-device and hosted paths: sets the marks, logs the analysis and writes the
// status. `points` is the list that counts; the shaft records are not used.
void PhotoPlotScreen::finishDetection(quint64 request, QSize size, const QList<ArrowShaft> &, const QList<QPointF> &points,
                                      bool trusted, bool fallback, bool offline, double mean)
{
    if (request != _request || !_centre || !_radius)
        return;
    const auto f = format();
    const int e = expected();
    // Replaces any earlier marks and keeps the first `e` points. Clamped because mid() with a
    // negative length would return the whole list.
    _marks = points.mid(0, std::max(0, e));
    const QPointF c = *_centre;
    const double m = *_radius;
    MetricCapture::GroupValues values;
    values.format = f ? f->id() : QString();
    values.method = fallback ? QStringLiteral("on_device_fallback") : trusted ? QStringLiteral("on_device") : QStringLiteral("ai");
    // The count before the cut, so the log shows when the finder reported more than were expected.
    values.arrowsFound = int(points.size());
    values.arrowsExpected = e;
    values.meanConfidence = mean;
    // Expressed as fractions of the photo's sides, so one radius gives two values: 300 in a 1600 x
    // 900 photo is 0.1875 across and 0.333 down.
    values.faceRadiusX = m / size.width();
    values.faceRadiusY = m / size.height();
    values.faceCenterX = c.x() / size.width();
    values.faceCenterY = c.y() / size.height();
    values.offline = offline;
    // Same mapping as in save(): centre at the origin, radius 1 at the tapped ring, y pointing up.
    for (const QPointF &p : _marks)
        values.hits.append(QPointF((p.x() - c.x()) / m, (c.y() - p.y()) / m));
    // The lambda holds its own copies, so it doesn't depend on these locals.
    _record = AnalysisLog::instance().capture(AnalysisKind::group,
                                              [values, size] { return MetricCapture::group(values, {}, size); });
    if (_disagreeSlot) {
        // Removes the button of an earlier run, which belongs to that run's record, before the new
        // one is added.
        qDeleteAll(_disagreeSlot->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
        _disagreeSlot->layout()->addWidget(
            new DisagreeButton(_record, _photoPath ? QStringList{*_photoPath} : QStringList{}, {}, std::nullopt,
                               _disagreeSlot));
    }
    const QString note = onDeviceFallbackNote(fallback, offline);
    const int n = int(points.size());
    QString message;
    if (n == 0)
        message = QStringLiteral("Found no arrows automatically") + note + QStringLiteral(" -- tap each arrow hole by hand.");
    else if (n < e)
        message = QStringLiteral("Found %1 of %2").arg(n).arg(e) + note
                  + QStringLiteral(" -- tap to add any missed arrow, tap a mark to remove a wrong one.");
    else {
        // With 8 points for 6 open arrows only 6 became marks, so the message says 6.
        const int k = std::min(n, e);
        message = QStringLiteral("Found all %1 arrow%2").arg(k).arg(k == 1 ? QString() : QStringLiteral("s")) + note
                  + QStringLiteral(" -- check them, then save.");
    }
    showStatus(message);
    // Comes last, so the refresh it triggers shows the new marks as the busy layer goes.
    endRequest(request);
}

void PhotoPlotScreen::showStatus(const QString &text)
{
    // Kept apart from the label, so a text set before the label exists isn't lost.
    _statusText = text;
    if (_status) {
        _status->setText(text);
        _status->setVisible(!text.isEmpty());
    }
}

// Appends the marks to the end in their numbered order, then closes the page. The index of the
// first new arrow is read before the loop, since recorded() grows with each write and adding `i`
// to a fresh count would skip slots: with 2 stored, three marks go to 2, 3 and 4.
void PhotoPlotScreen::save()
{
    const auto f = format();
    if (!f || !_centre || !_radius || _marks.isEmpty())
        return;
    // Each write reloads the store and rebuilds this screen: take what is saved first.
    const int first = recorded();
    const QList<QPointF> marks = _marks;
    const QPointF c = *_centre;
    const double m = *_radius;
    QPointer<PhotoPlotScreen> self(this);
    for (int i = 0; i < marks.size(); ++i) {
        // Photo y grows downwards and hit y upwards, hence the swapped subtraction. With centre
        // (400, 300) and radius 200, a mark at (500, 250) becomes (0.5, 0.25).
        const QPointF hit((marks[i].x() - c.x()) / m, (c.y() - marks[i].y()) / m);
        const std::optional<RingScore> score = f->score(hit.x(), hit.y());
        // A hit without a score is stored as a 0 and not as an X, and it keeps its position.
        _rounds.setArrow(_roundArcherId, _endIndex, first + i, score ? score->value : 0, score && score->x, std::nullopt,
                         hit);
    }
    // The repository's signals run other code during the writes, so the screen may be gone by now.
    if (self)
        closeCurrentPage(this);
}
