#pragma once

#include "bow3d/bow_types.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class BowViewer;
class QAbstractButton;
class QToolButton;

// One legend entry of the bow anatomy diagram.
struct BowAnatomyPart
{
    QString label;
    Part part;
    QColor color;
};

const QList<BowAnatomyPart> &bowAnatomyParts();
// The generic compound bow the diagram shows.
BowSpec anatomyBowSpec();

// A turnable 3D compound bow with a legend of its main parts; a chip or a click on
// the model highlights that part, a second click clears it.
class BowAnatomyDiagram : public QWidget
{
    Q_OBJECT
public:
    BowAnatomyDiagram(int height, bool allowFullscreen, QWidget *parent = nullptr);

    std::optional<Part> highlighted() const { return _highlighted; }
    int modelHeight() const { return _height; }
    void setModelHeight(int height);
    BowViewer *viewer() const { return _viewer; }
    QToolButton *fullscreenButton() const { return _fullscreen; }
    QList<QAbstractButton *> chips() const { return _chips; }

    void toggle(Part part);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void openFullscreen();

    int _height;
    BowViewer *_viewer;
    QToolButton *_fullscreen = nullptr;
    QList<QAbstractButton *> _chips;
    std::optional<Part> _highlighted;
};

// The full-screen page of the diagram: the model fills the body less 80 for the legend.
class BowAnatomyPage : public QWidget
{
    Q_OBJECT
public:
    explicit BowAnatomyPage(QWidget *parent = nullptr);
    BowAnatomyDiagram *diagram() const { return _diagram; }
    QWidget *body() const { return _body; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_body;
    BowAnatomyDiagram *_diagram;
};
