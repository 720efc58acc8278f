#pragma once

#include "features/tuning/bow_tuning_systems.h"
#include "features/tuning/tear_reader.h"
#include "theme/color_scheme.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QWidget>

#include <optional>

class QPainter;

// The theme colours of the tuning-system drawings.
struct SystemDiagramColors
{
    QColor ink;
    QColor soft;
    QColor accent;
    QColor accent2;
    QColor fill;

    static SystemDiagramColors from(const ColorScheme &scheme);
};

// Schematics of a maker's adjustment hardware, drawn for one tear direction on a
// strip `width` x `height`, plus the centre-shot schematic.
class SystemPainter
{
public:
    SystemPainter(QPainter &painter, const SystemDiagramColors &colors, double width, double height);

    void paint(SystemDiagram diagram, TearDir tear);
    void paintCenterShot(double inches);

    // A length in inches as sixteenths in lowest terms: 0.8125 -> "13/16", 1.3125 -> "1 5/16".
    static QString _fraction(double inches);
    // Where a turn arrow of radius R around `centre` ends, and where its head points.
    static QPointF _rotationEnd(QPointF centre, bool clockwise, double radius);

private:
    void _line(QPointF a, QPointF b, double width = 2);
    void _soft(QPointF a, QPointF b);
    void _solid(const QColor &color);
    void _text(QPointF centre, const QString &text, std::optional<QColor> color = std::nullopt, double size = 11);
    void _bolt(QPointF centre, double radius, std::optional<bool> clockwise = std::nullopt);
    void _rotation(QPointF centre, bool clockwise, double radius);
    void _arrow(QPointF from, QPointF to);
    void _filledOutlined(const QRectF &rect, double radius);
    void _footer(const QString &text);

    void _camSpacers(double s, bool sideways);
    void _limbShift(double s, bool sideways);
    void _deadlock(TearDir tear, double s, bool sideways);
    void _pocketTilt(TearDir tear);
    void _xts(TearDir tear);
    void _yoke(TearDir tear);
    void _pocketScrew(double s, bool sideways);
    void _cableTwist(TearDir tear);

    QPainter &_p;
    SystemDiagramColors _c;
    double _w;
    double _h;
    double _cx;
};

// A system's mechanism drawn for the tear the user picked; an empty box of zero size
// for a system without a drawing.
class SystemDiagramView : public QWidget
{
public:
    static constexpr int defaultHeight = 168;

    SystemDiagramView(SystemDiagram diagram, TearDir tear, int height = defaultHeight, QWidget *parent = nullptr);

    void setTear(TearDir tear);
    TearDir tear() const { return _tear; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _updateLabel();

    SystemDiagram _diagram;
    TearDir _tear;
    int _height;
};

// The centre-shot distance (riser to arrow centre) as a fraction of an inch.
class CenterShotDiagram : public QWidget
{
public:
    static constexpr int defaultHeight = 110;

    explicit CenterShotDiagram(double inches, int height = defaultHeight, QWidget *parent = nullptr);

    void setInches(double inches);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _inches;
    int _height;
};
