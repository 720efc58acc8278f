#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class CatalogData;
class PictureCache;
class QDialog;

// The product photo of a catalog item, from the web through the picture cache: a white
// box with the picture, a thin progress ring while it loads, and the fallback icon when
// there is no picture or it fails (on the surface-container colour without an address).
class CatalogPhoto : public QWidget
{
    Q_OBJECT
public:
    enum class State { loading, picture, fallback };

    struct Options
    {
        std::optional<QString> catalogId;
        std::optional<QString> url; // overrides the catalog lookup when not empty
        double width = 64;
        double height = 48;
        double radius = 8;
        QString fallbackIcon = QStringLiteral("image");
        bool enlargeOnTap = false;
    };

    explicit CatalogPhoto(Options options, QWidget *parent = nullptr, PictureCache *cache = nullptr,
                          const CatalogData *catalog = nullptr);

    // The picture address: the url when given, else the catalog's picture of the id.
    std::optional<QString> address() const { return _address; }
    State state() const { return _state; }
    QSize sizeHint() const override;
    // Opens the enlarged picture; nothing without a picture.
    QDialog *enlarge();

    static std::optional<QString> addressFor(const Options &options, const CatalogData &catalog);

signals:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void loaded(std::optional<QString> path);

    Options _options;
    std::optional<QString> _address;
    State _state = State::fallback;
    QImage _image;
};
