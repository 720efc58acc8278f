#pragma once

#include "features/tuning/tuning_workflows.h"
#include "theme/color_scheme.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

// The colours of one step drawing: ink, the accent (primary when the option is the
// selected answer, secondary otherwise) and the background tile.
struct StepDiagramColors
{
    QColor ink;
    QColor accent;
    QColor background;

    static StepDiagramColors from(const ColorScheme &scheme, bool highlighted);
};

// Draws one answer option of a diagram step into the square (0, 0, size, size). The
// option's own words decide which way the tear, group, shaft or drift points.
class DiagramPainter
{
public:
    static void paint(QPainter &painter, StepDiagram diagram, const QString &option, double size,
                      const StepDiagramColors &colors);

    // The direction an option names, in screen terms (y downward), as a unit vector.
    static std::optional<QPointF> _dir(const QString &option);
    // True when `word` occurs in the lower-cased text as a whole word.
    static bool _hasWord(const QString &lowerText, const QString &word);
    // Where a tear towards `d` puts its "nock" word of that size in a square of side
    // `size`, clear of the drawing; `length` gets the length of the tear that leaves
    // the word that room.
    static QRectF _tearLabel(QPointF d, double size, QSizeF label, double *length = nullptr);
    // Moves a text box so that it lies at least 2 inside every edge of the square.
    static QRectF _keepInside(QRectF box, double width, double height);

private:
    static void _tear(QPainter &painter, const QString &option, double size, const StepDiagramColors &colors);
    static void _groups(QPainter &painter, const QString &option, double size, const StepDiagramColors &colors);
    static void _entry(QPainter &painter, const QString &option, double size, const StepDiagramColors &colors);
    static void _walkBack(QPainter &painter, const QString &option, double size, const StepDiagramColors &colors);
};

// One answer option of a diagram step drawn as a square; takes no input (the session
// wraps it in its own tappable tile).
class StepDiagramView : public QWidget
{
public:
    StepDiagramView(StepDiagram diagram, const QString &option, double size, bool highlighted,
                    QWidget *parent = nullptr);

    StepDiagram diagram() const { return _diagram; }
    const QString &option() const { return _option; }
    bool highlighted() const { return _highlighted; }
    void setOption(const QString &option);
    void setHighlighted(bool highlighted);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StepDiagram _diagram;
    QString _option;
    double _size;
    bool _highlighted;
};
