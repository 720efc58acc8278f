#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

class QDialog;

// `path` decoded upright; when larger than a `side` × `side` square, reduced to fit in it
// (Qt::KeepAspectRatio) or to just cover it (Qt::KeepAspectRatioByExpanding). A large
// JPEG is decoded at a reduced scale, much faster than whole. Null when unreadable.
QImage readImageWithin(const QString &path, int side, Qt::AspectRatioMode mode);

// An analysis picture in a rounded frame of a fixed aspect ratio, with an optional
// caption chip; a tap opens it full screen. Takes no space when there is no picture.
class OverlayPicture : public QWidget
{
    Q_OBJECT
public:
    enum class State { none, loading, picture };

    struct Options
    {
        std::optional<QString> localPath;
        std::optional<QString> remoteName;
        int version = 0;
        std::optional<QString> label;
        double aspectRatio = 0.8;
        std::optional<double> maxHeight;
    };

    explicit OverlayPicture(Options options, QWidget *parent = nullptr);

    State state() const { return _state; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // Opens the full-screen view; nothing without a picture.
    QDialog *enlarge();

signals:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void resolved(std::optional<QString> file);

    Options _options;
    State _state = State::none;
    QImage _image; // null for a damaged file: the frame stays empty
};

// The pictures of the draw phases, two per row.
class PhasePictureGrid : public QWidget
{
    Q_OBJECT
public:
    struct Phase
    {
        std::optional<QString> path;
        QString phase;
        std::optional<QString> remoteName;
    };

    PhasePictureGrid(const QList<Phase> &phases, int version, QWidget *parent = nullptr);
    QList<OverlayPicture *> pictures() const { return _pictures; }

private:
    QList<OverlayPicture *> _pictures;
};

// The small thumbnail of a history row: the picture covering the box, else the placeholder.
class HistoryThumb : public QWidget
{
    Q_OBJECT
public:
    HistoryThumb(const std::optional<QString> &localPath, const std::optional<QString> &remoteName, int version,
                 QWidget *placeholder, QWidget *parent = nullptr);
    bool showsPicture() const { return !_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_placeholder;
    QImage _image;
};
