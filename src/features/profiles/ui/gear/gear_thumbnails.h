#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

// Bow photos as 40 px circles' worth of pixels, each decoded once per path: a photo
// of many megapixels is read at a reduced size and kept, so a list redraw only paints.
class ThumbnailCache
{
public:
    static constexpr int edge = 80; // pixels kept per side (sharp at a scale factor of 2)

    static ThumbnailCache &shared();

    // The cropped square picture of `path`, or nothing when the file is missing or
    // not a picture. A file changed on disk since it was read is read again.
    std::optional<QImage> thumbnail(const QString &path);
    int decodeCount() const { return _decodes; }
    void clear() { _entries.clear(); }

private:
    struct Entry
    {
        QDateTime modified;
        std::optional<QImage> image;
    };
    QHash<QString, Entry> _entries;
    int _decodes = 0;
};

// The circular 40 by 40 thumbnail at the start of a bow or arrow row: a photo cropped
// to the circle, or the drawn icon on a disc. An active row has a primary ring.
class GearThumb : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { bow, arrow };

    GearThumb(Kind kind, bool active, std::optional<QImage> photo, QWidget *parent = nullptr);
    bool active() const { return _active; }
    bool showsPhoto() const { return _photo.has_value(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind _kind;
    bool _active;
    std::optional<QImage> _photo;
};
