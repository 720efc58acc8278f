#pragma once

#include "data/models/form_metric.h"
#include "data/models/pose.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

// The colour of a 0-100 score in the theme of `widget`: primary from 80, secondary
// from 60, else (and for a score that is not a number) the error colour.
QColor scoreColor(const QWidget *widget, double score);

// A ring filled to score / 100 around the rounded score.
class ScoreDial : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        double score = 0;
        double size = 44;
        double strokeWidth = 5;
        std::optional<QFont> labelFont;
        std::optional<QColor> labelColor;
        std::optional<QColor> color; // the score colour when none
    };
    explicit ScoreDial(Options options, QWidget *parent = nullptr);

    // The share of the ring drawn, 0..1.
    double fraction() const;
    QString label() const;
    QColor ringColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options _options;
};

// A card of one form metric: its dial, name, measurement and note.
class MetricCard : public QFrame
{
    Q_OBJECT
public:
    explicit MetricCard(const FormMetric &metric, QWidget *parent = nullptr);
};

// The overall score in a primary-container card.
class OverallScoreCard : public QFrame
{
    Q_OBJECT
public:
    OverallScoreCard(double score, const QString &title, const QString &subtitle, QWidget *parent = nullptr);
};

// The skeleton drawn over a picture shown at any size: outlined bones, then joints.
class SkeletonPainter : public QWidget
{
    Q_OBJECT
public:
    SkeletonPainter(std::shared_ptr<const Landmarks> landmarks, QSizeF imageSize, QColor boneColor, QColor jointColor,
                    QWidget *parent = nullptr);

    // The base line width for an area: its shorter side / 110, clamped to 3..8.
    static double baseWidth(QSizeF area);
    // Repaints only for a different landmarks map.
    void setLandmarks(std::shared_ptr<const Landmarks> landmarks);
    // Draws the skeleton into an area of `area` pixels.
    void paintInto(QPainter &painter, QSizeF area) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<const Landmarks> _landmarks;
    QSizeF _imageSize;
    QColor _bone;
    QColor _joint;
};

// The picture a page shows large, decoded once at display size and kept across the
// page's rebuilds; another file replaces it.
class ShownPicture
{
public:
    static constexpr int maxSide = 1280;
    QImage image(const QString &file);

private:
    QString _file;
    QImage _image;
};

// A picture in a rounded box of its own aspect ratio, with a skeleton over it.
class PosePicture : public QWidget
{
    Q_OBJECT
public:
    PosePicture(const QImage &image, std::optional<QSizeF> imageSize, std::optional<Landmarks> landmarks,
                double fallbackRatio, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    bool showsSkeleton() const { return _skeleton != nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage _image;
    double _ratio;
    SkeletonPainter *_skeleton = nullptr;
};

// A scrolling row of frame tiles with their scores; the selected tile is outlined.
class ThumbnailStrip : public QWidget
{
    Q_OBJECT
public:
    ThumbnailStrip(const QStringList &frames, const QList<int> &indices, const QList<double> &scores, int selected,
                   std::function<void(int)> onSelect, QWidget *parent = nullptr);
    // The tile of frame index i, or none.
    QWidget *tileFor(int index) const;
    // The frame whose tile is outlined, or none.
    std::optional<int> highlighted() const;
};
