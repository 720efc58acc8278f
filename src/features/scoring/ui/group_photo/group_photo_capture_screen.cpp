/*
 * Leads from a photo of a target to a list of scored hits: format, photo, centre, horizontal and
 * vertical radius, then the arrow marks. _step says how far this has come, and rebuild() makes the
 * page body anew from the fields after a change. Centre, radii and marks are kept as fractions of
 * the photo's width and height, so they hold at any widget size and in the pixels of the
 * detection. Detection runs in the background and is tied to _generation, which lets a late result
 * be dropped. finish() turns the marks into face units, scores them and hands them to the
 * callback.
 */
#include "features/scoring/ui/group_photo/group_photo_capture_screen.h"

#include "features/scoring/scoring_system.h"
#include "feedback/analysis_log.h"
#include "feedback/metric_capture.h"
#include "feedback/ui/disagree_button.h"
#include "support/after_event.h"
#include "support/form_rules.h"
#include "support/future_then.h"
#include "support/upright_image.h"
#include "widgets/brand_app_bar.h"
#include "widgets/form_actions.h"
#include "widgets/keyboard/choice_list_keys.h"
#include "widgets/message_bar.h"
#include "widgets/number_field.h"
#include "widgets/photo_field.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An unset format gives false.
bool isThreeD(const std::optional<RoundFormat> &format) { return format && format->id() == QLatin1String("3d"); }
// The unit is that of the arguments: screen pixels in tapPhoto(), fractions of the photo in
// corrections().
double dist(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

} // namespace

// The photo fitted into the page with the centre, the ellipse and the marks over it.
class GroupPhotoCaptureScreen::Area : public QWidget
{
public:
    explicit Area(GroupPhotoCaptureScreen *screen) : QWidget(screen), _screen(screen)
    {
        setObjectName(QStringLiteral("photoArea"));
        setMinimumSize(200, 200);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // The fitted photo's rectangle: it keeps the photo's aspect ratio.
    QRectF photoRect() const
    {
        const QImage &image = _screen->_image;
        if (image.isNull())
            return {};
        // The smaller scale wins, so the whole photo stays visible. A 1000 x 500 photo in a 400 x
        // 300 area gets min(0.4, 0.6) = 0.4, which makes it 400 x 200 with its corner at (0, 50).
        const double s = std::min(width() / double(image.width()), height() / double(image.height()));
        const QSizeF size(image.width() * s, image.height() * s);
        return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QRectF r = photoRect();
        if (r.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(r, _screen->_image);
        const QColor primary = palette().color(QPalette::Highlight);
        // Turns a fraction of the photo into a widget position: with the photo at (0, 50) and 400
        // x 200 large, (0.5, 0.25) lands on (200, 100).
        const auto at = [&](QPointF f) { return r.topLeft() + QPointF(f.x() * r.width(), f.y() * r.height()); };
        if (const auto c = _screen->_centre) {
            p.setPen(Qt::NoPen);
            p.setBrush(primary);
            p.drawEllipse(at(*c), 5, 5);
            QColor line = primary;
            line.setAlphaF(0.8);
            p.setPen(QPen(line, 2));
            p.setBrush(Qt::NoBrush);
            // The horizontal radius is known first and shows as a line through the centre; once
            // both are known the ellipse replaces it. Each radius is scaled by its own side of the
            // photo, as it is a fraction of that side.
            if (_screen->_radiusX && _screen->_radiusY)
                p.drawEllipse(at(*c), *_screen->_radiusX * r.width(), *_screen->_radiusY * r.height());
            else if (_screen->_radiusX)
                p.drawLine(at(*c) - QPointF(*_screen->_radiusX * r.width(), 0), at(*c) + QPointF(*_screen->_radiusX * r.width(), 0));
        }
        for (const QPointF &m : _screen->_marks) {
            p.setPen(Qt::NoPen);
            // The wider white disc below leaves a rim of two pixels around the mark, which sets it
            // off from the photo.
            p.setBrush(Qt::white);
            p.drawEllipse(at(m), 7, 7);
            p.setBrush(primary);
            p.drawEllipse(at(m), 5, 5);
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        const QRectF r = photoRect();
        // Taps on the empty margins beside the photo are dropped. What is passed on counts from
        // the photo's corner, not the widget's, as tapPhoto() divides it by the size of the fitted
        // photo.
        if (!r.contains(event->position()))
            return;
        // A tap rebuilds the page, this area with it: not while the area is inside its event.
        const QPointF tap = event->position() - r.topLeft();
        afterThisEvent(_screen, [screen = _screen, tap] { screen->tapPhoto(tap); });
    }
    void resizeEvent(QResizeEvent *) override
    {
        // The overlay is in no layout of this area, so it is stretched over it here. It is null
        // until rebuild() has made it.
        if (_screen->_overlay)
            _screen->_overlay->setGeometry(rect());
    }

private:
    GroupPhotoCaptureScreen *_screen;
};

GroupPhotoCaptureScreen::GroupPhotoCaptureScreen(std::optional<RoundFormat> format, std::optional<int> arrowCount,
                                                 ArrowFinders finders, std::function<void(const PhotoGroupResult &)> onDone,
                                                 QWidget *parent)
    : QWidget(parent), _givenFormat(format), _format(format), _arrowCount(arrowCount), _finders(std::move(finders)),
      _onDone(std::move(onDone)), _step(format ? Step::photo : Step::format)
{
    setObjectName(QStringLiteral("groupPhotoCaptureScreen"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Mark a photo");
    bar.icon = QStringLiteral("camera");
    bar.showBackAtRoot = true;
    _layout->addWidget(new BrandAppBar(bar, this));
    rebuild();
    // Queued, so that the picker with its nested event loop starts after the constructor has
    // returned. The call is dropped if the page is destroyed before that.
    if (format)
        QMetaObject::invokeMethod(this, &GroupPhotoCaptureScreen::pickPhoto, Qt::QueuedConnection);
}

// The size of the fitted photo, not of the widget around it. It is empty while there is no area,
// and tapPhoto() then ignores the tap.
QSizeF GroupPhotoCaptureScreen::areaSize() const { return _area ? _area->photoRect().size() : QSizeF(); }

QString GroupPhotoCaptureScreen::instruction() const
{
    switch (_step) {
    case Step::calibrateCenter:
        return QStringLiteral("Tap the exact centre of the target (the middle of the smallest ring).");
    case Step::calibrateRight:
        return QStringLiteral("Now tap the outer edge of the scoring rings on the left or right, level with the centre.");
    case Step::calibrateTop:
        return QStringLiteral("Now tap the outer edge of the scoring rings at the top or bottom, in line with the centre.");
    case Step::mark:
        return _arrowCount ? QStringLiteral("%1 of %2 arrows marked. Tap an existing mark to remove it.").arg(_marks.size()).arg(*_arrowCount)
                           : QStringLiteral("Tap each arrow hole -- %1 marked so far. Tap an existing mark to remove it.").arg(_marks.size());
    default:
        return {};
    }
}

void GroupPhotoCaptureScreen::rebuild()
{
    // The typed distance would go with the old field, so it is kept here and put into the new one
    // below.
    if (_distance)
        _distanceText = _distance->text();
    // The body and the widgets in it are deleted at once, not later. The pointers into it are
    // therefore cleared before anything can use them, and stay null in the steps that don't build
    // those widgets.
    delete _body;
    _area = nullptr;
    _overlay = nullptr;
    _auto = nullptr;
    _done = nullptr;
    _distance = nullptr;
    _body = new QWidget(this);
    _layout->addWidget(_body, 1);
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(16, 8, 16, 12);
    if (_step == Step::format) {
        column->addWidget(new QLabel(QStringLiteral("What was this a photo of?"), _body));
        auto *note = new QLabel(QStringLiteral("Sets which rings your taps get scored against and the real size of the face -- match it to "
                                               "the photo. For a multi-spot layout (Vegas 3-spot, NFAA 5-spot), photograph and mark just "
                                               "one spot per photo, not the whole sheet."),
                                _body);
        note->setWordWrap(true);
        note->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(note);
        auto *list = new QListWidget(_body);
        list->setObjectName(QStringLiteral("formats"));
        // The handler below keeps its own copy of this list, so a row number picks the same face
        // that the row shows.
        const QList<RoundFormat> faces = RoundFormat::faces();
        for (const RoundFormat &f : faces)
            list->addItem(f.description().isEmpty() ? f.name() : f.name() + QStringLiteral("\n") + f.description());
        // By a click, or Enter or Space on the current face.
        ChoiceListKeys::install(list, [this, faces](const QModelIndex &index) {
            // The list is still inside its mouse or key event: the rebuild that deletes
            // it, and the picker with its own event loop, wait until that event is over.
            if (index.row() < 0 || index.row() >= faces.size())
                return;
            // Copied out by value, because the list and its handler are gone once the rebuild has
            // run. The step is checked again in the deferred call: a second choice made before the
            // first took effect finds Step::photo and does nothing.
            const RoundFormat chosen = faces[index.row()];
            afterThisEvent(this, [this, chosen] {
                if (_step == Step::format)
                    chooseFormat(chosen);
            });
        });
        column->addWidget(list, 1);
        return;
    }
    // The body stays blank while the picker is open.
    if (_step == Step::photo || _image.isNull()) {
        column->addStretch(1);
        return;
    }
    auto *line = new QLabel(instruction(), _body);
    line->setObjectName(QStringLiteral("instruction"));
    line->setWordWrap(true);
    column->addWidget(line);
    // Adding the area to the column makes it a child of _body, so it is deleted with the body at
    // the next rebuild, although it is created with the screen as its parent.
    _area = new Area(this);
    column->addWidget(_area, 1);
    QPushButton *byHand = nullptr;
    _overlay = makeFindingArrowsLayer(_area, &byHand);
    // These build the body anew, deleting the clicked button: once its click is over.
    connect(byHand, &QPushButton::clicked, this, [this] { afterThisEvent(this, [this] { markByHand(); }); });
    // Every change of _busy is followed by a rebuild, which is what shows or hides this layer.
    _overlay->setVisible(_busy);
    if (_step == Step::mark) {
        if (isThreeD(_format)) {
            _distance = new OptionalDistanceField(_body);
            _distance->setText(_distanceText);
            column->addWidget(_distance);
            auto *note = new QLabel(QStringLiteral("Automatic arrow finding isn't available for 3D animal targets -- tap each arrow hole by hand."), _body);
            note->setWordWrap(true);
            column->addWidget(note);
        } else {
            _auto = new QPushButton(_marks.isEmpty() ? QStringLiteral("Auto-detect arrows") : QStringLiteral("Re-run auto-detect"), _body);
            _auto->setObjectName(QStringLiteral("autoDetect"));
            // Disabled during a run, so the button can't start a second one on top of it.
            _auto->setEnabled(!_busy);
            connect(_auto, &QPushButton::clicked, this, [this] { afterThisEvent(this, [this] { autoDetect(); }); });
            column->addWidget(_auto, 0, Qt::AlignLeft);
            auto *row = new QHBoxLayout;
            auto *note = new QLabel(QStringLiteral("Finds arrows on-device, checking a clearer photo elsewhere on trickier ones -- review before saving."), _body);
            note->setWordWrap(true);
            note->setForegroundRole(QPalette::PlaceholderText);
            row->addWidget(note, 1);
            row->addWidget(new DisagreeButton(_autoRecord, _photo ? QStringList{*_photo} : QStringList{}, {}, std::nullopt, _body));
            column->addLayout(row);
        }
    }
    auto *buttons = new QHBoxLayout;
    auto *undoButton = new QPushButton(QStringLiteral("Undo"), _body);
    undoButton->setObjectName(QStringLiteral("undo"));
    // Before the centre is set there is no step to take back.
    undoButton->setEnabled(_centre.has_value() || !_marks.isEmpty());
    connect(undoButton, &QPushButton::clicked, this, [this] { afterThisEvent(this, [this] { undo(); }); });
    _done = new QPushButton(QStringLiteral("Done"), _body);
    _done->setObjectName(QStringLiteral("done"));
    _done->setProperty("filled", true);
    _done->setEnabled(_step == Step::mark && !_marks.isEmpty());
    connect(_done, &QPushButton::clicked, this, &GroupPhotoCaptureScreen::finish);
    buttons->addWidget(undoButton);
    buttons->addStretch(1);
    buttons->addWidget(_done);
    column->addLayout(buttons);
}

void GroupPhotoCaptureScreen::chooseFormat(const RoundFormat &format)
{
    _format = format;
    _step = Step::photo;
    // Takes the list of faces away before the picker opens, since pickPhoto() returns only after
    // the picker is closed.
    rebuild();
    pickPhoto();
}

void GroupPhotoCaptureScreen::closeScreen() { closeCurrentPage(this); }

void GroupPhotoCaptureScreen::pickPhoto()
{
    // The picker runs its own event loop, in which this page can be closed.
    QPointer<GroupPhotoCaptureScreen> alive(this);
    std::optional<QString> path;
    try {
        // An exception while picking or storing counts as no photo chosen and takes the same way
        // out as a cancelled picker.
        path = pickAndStorePhoto(this, MediaFolder::groupPhotos);
    } catch (const std::exception &) {
        path.reset();
    }
    if (!alive)
        return;
    QImage image;
    if (path) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly))
            image = decodeUpright(file.readAll());
        if (image.isNull())
            showMessageBar(this, QStringLiteral("Could not read that photo."));
    }
    if (!path || image.isNull()) {
        // With a format given by the caller there is no earlier step to return to, so the page
        // closes. Otherwise the list of faces comes back and another choice opens the picker
        // again.
        if (_givenFormat) {
            closeScreen();
            return;
        }
        _step = Step::format;
        rebuild();
        return;
    }
    _photo = path;
    _image = image;
    _step = Step::calibrateCenter;
    rebuild();
}

void GroupPhotoCaptureScreen::tapPhoto(QPointF tap)
{
    const QSizeF size = areaSize();
    if (size.isEmpty() || _busy)
        return;
    // From pixels to fractions of the photo: a tap at (200, 50) on a 400 x 200 photo becomes (0.5,
    // 0.25).
    const QPointF f(tap.x() / size.width(), tap.y() / size.height());
    const auto tooSmall = [this] {
        showMessageBar(this, QStringLiteral("That tap is too close to the centre -- tap the outer edge of the scoring rings."));
    };
    switch (_step) {
    case Step::calibrateCenter:
        _centre = f;
        _step = Step::calibrateRight;
        break;
    case Step::calibrateRight:
        // Only the horizontal distance counts, to either side. With the centre at 0.5, a tap at
        // 0.2 gives the radius 0.3, while one at 0.54 is only 0.04 away and is refused without
        // leaving the step. The limit also keeps the radius from being zero, as hits are divided
        // by it later.
        if (std::abs(f.x() - _centre->x()) < 0.06)
            return tooSmall();
        _radiusX = std::abs(f.x() - _centre->x());
        _step = Step::calibrateTop;
        break;
    case Step::calibrateTop:
        // The same check for the height: only the vertical distance counts, above or below the
        // centre.
        if (std::abs(f.y() - _centre->y()) < 0.06)
            return tooSmall();
        _radiusY = std::abs(f.y() - _centre->y());
        _step = Step::mark;
        break;
    case Step::mark: {
        int nearest = -1;
        // Measured in screen pixels, so the reach of a tap doesn't depend on the photo's
        // resolution. The nearest mark under 18 pixels is removed: with marks at x = 200 and 208
        // on one level, a tap at 206 takes the second. A tap this close to a mark therefore never
        // adds one.
        double best = 18.0;
        for (int i = 0; i < _marks.size(); ++i) {
            const double d = dist(QPointF(_marks[i].x() * size.width(), _marks[i].y() * size.height()), tap);
            if (d < best) {
                best = d;
                nearest = i;
            }
        }
        // Removal is tried before the limit on the count, so a full set can still be corrected.
        // Without a known arrow count there is no limit.
        if (nearest >= 0) {
            _marks.removeAt(nearest);
        } else if (_arrowCount && _marks.size() >= *_arrowCount) {
            showMessageBar(this, QStringLiteral("Already marked all %1 arrows -- remove one first if this needs fixing.").arg(*_arrowCount));
            return;
        } else {
            _marks.append(f);
        }
        break;
    }
    default:
        return;
    }
    rebuild();
}

void GroupPhotoCaptureScreen::undo()
{
    // Marks go first, the last in the list before the others; after that each call takes back one
    // calibration step together with the value it had set, so that step and values stay in line.
    // Marks from the automatic run go one at a time too, and corrections() later counts them as
    // removed.
    if (!_marks.isEmpty()) {
        _marks.removeLast();
    } else if (_step == Step::mark) {
        _step = Step::calibrateTop;
        _radiusY.reset();
    } else if (_step == Step::calibrateTop) {
        _step = Step::calibrateRight;
        _radiusX.reset();
    } else if (_step == Step::calibrateRight) {
        _step = Step::calibrateCenter;
        _centre.reset();
    }
    rebuild();
}

void GroupPhotoCaptureScreen::markByHand()
{
    // The running work is not stopped, only its result is ignored: the callbacks carry the older
    // number and no longer match.
    ++_generation;
    _busy = false;
    rebuild();
}

void GroupPhotoCaptureScreen::autoDetect()
{
    // Detection needs the full calibration, because its search area and sizes are derived from the
    // centre and both radii.
    if (!_format || isThreeD(_format) || !_centre || !_radiusX || !_radiusY || !_photo)
        return;
    // Asked once at the start and used for the whole run. Without an offline callback the device
    // counts as online.
    const bool offline = _finders.offline && _finders.offline();
    const quint64 g = ++_generation;
    _busy = true;
    rebuild();
    // The callbacks run later, so they work on copies of the calibration rather than on fields
    // that may have changed by then.
    const QPointF c = *_centre;
    const double rx = *_radiusX, ry = *_radiusY, faceIn = _format->faceRadiusIn();
    const std::optional<int> count = _arrowCount;
    const QString path = *_photo;
    QPointer<GroupPhotoCaptureScreen> self(this);
    const auto inputs = [c, rx, ry, faceIn](QSize size) {
        // Detection wants one radius in pixels, so the two are averaged: 0.3 of a width of 1000
        // and 0.4 of a height of 800 are 300 and 320, which gives 310. Dividing by faceIn and
        // multiplying by r turns a length in the unit of the face radius into pixels; for a face
        // radius of 8, 0.35 becomes about 13.6.
        const double r = (rx * size.width() + ry * size.height()) / 2.0;
        return PhotoDetectionInputs{QPointF(c.x() * size.width(), c.y() * size.height()), 9.6 / faceIn * r, 0.35 / faceIn * r, r};
    };
    whenFinished(this, detectPhotoOnWorker(path, inputs, _finders.onDevice),
                 [self, g, offline, count, c, rx, ry, path](QFuture<PhotoDetection> done) {
        // The page may be gone, or markByHand() or a newer run may have taken over.
        if (!self || g != self->_generation)
            return;
        const PhotoDetection own = done.result();
        // A failure on the device ends the run here; the hosted finder is not tried, and the marks
        // stay as they were.
        if (own.unreadable || own.error) {
            showMessageBar(self, own.unreadable ? QStringLiteral("Couldn't read that photo -- tap each arrow hole by hand.")
                                                : QStringLiteral("Couldn't find the arrows automatically -- tap each arrow hole by hand."));
            self->_busy = false;
            self->rebuild();
            return;
        }
        QList<QPointF> points;
        for (const ArrowShaft &r : own.records)
            points.append(r.point);
        // Both the count and the confidence must fit: 5 arrows found of 6 are not enough even at
        // 0.95, while 6 of 6 at exactly 0.85 are. Without an expected count the confidence alone
        // decides.
        const bool confident = (!count || own.records.size() == *count) && own.meanConfidence() >= 0.85;
        // The hosted finder is asked only when the device is unsure, online and has such a finder.
        // Otherwise the device's own points are used, marked as a fallback if they were not
        // confident.
        if (confident || offline || !self->_finders.hosted) {
            self->applyDetection(g, own.size, own, points, confident ? QStringLiteral("on_device") : QStringLiteral("on_device_fallback"),
                                 !confident, offline);
            return;
        }
        // The hosted finder gets the centre and radii in pixels of this size, and its points are
        // divided by the same size in applyDetection().
        const QSize size = own.size;
        whenFinished(self.data(),
                     self->_finders.hosted(QPointF(c.x() * size.width(), c.y() * size.height()), size, path, rx * size.width(),
                                           ry * size.height()),
                     [self, g, own, points, offline](QFuture<QList<QPointF>> hosted) {
                         if (!self)
                             return;
                         // Checked before result(), which would throw the exception again. A
                         // failed request falls back on the points found on the device.
                         if (exceptionOf(hosted))
                             self->applyDetection(g, own.size, own, points, QStringLiteral("on_device_fallback"), true, offline);
                         else
                             self->applyDetection(g, own.size, own, hosted.result(), QStringLiteral("ai"), false, offline);
                     });
    });
}

void GroupPhotoCaptureScreen::applyDetection(quint64 g, QSize size, const PhotoDetection &own, const QList<QPointF> &points,
                                             const QString &method, bool fallback, bool offline)
{
    // The hosted result arrives here without a check of its generation, so a stale one is stopped
    // at this point. The values tested are dereferenced below.
    if (g != _generation || !_centre || !_radiusX || !_radiusY)
        return;
    const double w = size.width(), h = size.height();
    // The found points replace the existing marks, those set by hand included.
    _marks.clear();
    for (const QPointF &p : points)
        _marks.append(QPointF(p.x() / w, p.y() / h));
    // Kept as found while the archer edits _marks; corrections() compares the two.
    _autoMarks = _marks;
    MetricCapture::GroupValues values;
    values.format = _format->id();
    values.method = method;
    values.arrowsFound = int(points.size());
    values.arrowsExpected = _arrowCount;
    values.meanConfidence = own.meanConfidence();
    values.faceRadiusX = *_radiusX;
    values.faceRadiusY = *_radiusY;
    values.faceCenterX = _centre->x();
    values.faceCenterY = _centre->y();
    values.offline = offline;
    // In face units the centre is (0, 0), the outer edge is 1, and y grows upwards, unlike in the
    // image. For a 1000 x 800 photo with the centre at (0.5, 0.5) and radii 0.3 and 0.4, the pixel
    // (650, 240) becomes (0.5, 0.5).
    for (const QPointF &p : points)
        values.hits.append(QPointF((p.x() / w - _centre->x()) / *_radiusX, -(p.y() / h - _centre->y()) / *_radiusY));
    // Set before the rebuild below, which passes it to the new disagree button; finish() later
    // refers to it as the parent record.
    _autoRecord = AnalysisLog::instance().capture(AnalysisKind::group, [values, size] { return MetricCapture::group(values, {}, size); });
    // The first case that fits gives the message: nothing found, too few, too many, a fallback,
    // and last a plain success. So 4 of 6 arrows asks for the missing 2, whether or not the points
    // are a fallback.
    const int n = int(points.size());
    const QString note = onDeviceFallbackNote(fallback, offline);
    QString message;
    if (n == 0)
        message = QStringLiteral("Found nothing to mark automatically") + note + QStringLiteral(" -- tap each arrow hole by hand instead.");
    else if (_arrowCount && n < *_arrowCount)
        message = QStringLiteral("Found %1 of the %2 arrows you logged").arg(n).arg(*_arrowCount) + note
                  + QStringLiteral(" -- tap to mark the missing %1.").arg(*_arrowCount - n);
    else if (_arrowCount && n > *_arrowCount)
        message = QStringLiteral("Found %1 arrows, more than the %2 you logged").arg(n).arg(*_arrowCount) + note
                  + QStringLiteral(" -- tap a mark to remove whichever one is wrong.");
    else if (fallback)
        message = QStringLiteral("Found %1").arg(n) + note + QStringLiteral(" -- review before saving.");
    else
        message = QStringLiteral("Found ") + (_arrowCount ? QStringLiteral("all ") : QString()) + QString::number(n)
                  + QStringLiteral(" arrow") + (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" -- review before saving.");
    showMessageBar(this, message);
    _busy = false;
    rebuild();
}

MetricMap GroupPhotoCaptureScreen::corrections() const
{
    QList<QPointF> pending = _autoMarks;
    int matched = 0;
    double moved = 0.0;
    // Each final mark takes the nearest automatic mark not yet taken, in list order. With
    // automatic marks at x = 0.40 and 0.60 and final ones at 0.41 and 0.80 on one level, one is
    // matched, one added, one removed, and the mean move is 0.01.
    for (const QPointF &m : _marks) {
        int best = -1;
        double bestD = 0.0;
        for (int i = 0; i < pending.size(); ++i) {
            const double d = dist(m, pending[i]);
            if (best < 0 || d < bestD) {
                best = i;
                bestD = d;
            }
        }
        // Farther than 0.03 of the photo counts as a different arrow. A matched mark leaves the
        // pending list, so it can't be matched twice, and what remains at the end was removed by
        // the archer.
        if (best >= 0 && bestD <= 0.03) {
            pending.removeAt(best);
            ++matched;
            moved += bestD;
        }
    }
    MetricMap extra;
    extra.insert(QStringLiteral("parent_id"), _autoRecord ? QCborValue(_autoRecord->clientId) : QCborValue(nullptr));
    extra.insert(QStringLiteral("auto_found"), qint64(_autoMarks.size()));
    extra.insert(QStringLiteral("matched"), qint64(matched));
    extra.insert(QStringLiteral("added_by_archer"), qint64(_marks.size() - matched));
    extra.insert(QStringLiteral("removed_by_archer"), qint64(pending.size()));
    // Null instead of a division by zero when nothing matched.
    extra.insert(QStringLiteral("mean_move"), matched ? QCborValue(moved / matched) : QCborValue(nullptr));
    extra.insert(QStringLiteral("used_auto_detect"), !_autoMarks.isEmpty());
    return extra;
}

void GroupPhotoCaptureScreen::finish()
{
    // The radii are divisors below, and a result without marks is never delivered.
    if (!_format || _marks.isEmpty() || !_centre || !_radiusX || !_radiusY)
        return;
    PhotoGroupResult result;
    result.formatId = _format->id();
    const bool threeD = isThreeD(_format);
    if (threeD) {
        // The live field comes first; the text kept by rebuild() stands in when there is no field.
        const QString typed = _distance ? _distance->text() : _distanceText;
        const auto yd = distanceYdFrom(typed);
        // A distance outside this range, such as 0 or 250, is left out without a message, and the
        // hits are still delivered.
        if (yd && *yd > 0 && *yd <= 200)
            result.distanceYd = yd;
    }
    MetricCapture::GroupValues values;
    values.format = _format->id();
    values.method = QStringLiteral("final");
    values.arrowsFound = int(_marks.size());
    values.arrowsExpected = _arrowCount;
    values.faceRadiusX = *_radiusX;
    values.faceRadiusY = *_radiusY;
    values.faceCenterX = _centre->x();
    values.faceCenterY = _centre->y();
    for (const QPointF &m : _marks) {
        // The same face units as in applyDetection(), here straight from the fractions: with the
        // centre at (0.5, 0.5) and radii 0.3 and 0.4, a mark at (0.2, 0.7) becomes (-1, -0.5).
        const QPointF hit((m.x() - _centre->x()) / *_radiusX, (_centre->y() - m.y()) / *_radiusY);
        values.hits.append(hit);
        int points = 0;
        if (threeD) {
            // Tests the hit against an ellipse around (0.25, 0) with half axes 1.65 and 1.1. A hit
            // at (1, 0.5) gives about 0.41 and lies inside; one at (-1.5, 0) gives about 1.12 and
            // lies outside.
            const bool onAnimal = std::pow((hit.x() - 0.25) / 1.65, 2) + std::pow(hit.y() / 1.1, 2) <= 1.0;
            points = ScoringSystem::byId(u"asa").score(hit.x(), hit.y(), onAnimal, true);
        } else if (const auto s = _format->score(hit.x(), hit.y())) {
            // A hit without a score keeps its 0 points and still goes into the result.
            points = s->value;
        }
        result.hits.append(PlottedHit{hit, points});
    }
    if (!_autoMarks.isEmpty() || !_marks.isEmpty()) {
        // Worked out now and captured by value, so the record doesn't depend on the page, which is
        // about to close.
        const MetricMap extra = corrections();
        AnalysisLog::instance().capture(AnalysisKind::group, [values, extra] { return MetricCapture::group(values, extra); });
    }
    if (_onDone)
        _onDone(result);
    closeScreen();
}
