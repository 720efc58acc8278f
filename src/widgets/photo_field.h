#pragma once

#include "platform/ui/media_picker.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// Media folders under the application-support directory, one per owner.
struct MediaFolder
{
    static constexpr QLatin1String avatars{"avatars"};
    static constexpr QLatin1String bowPhotos{"bow_photos"};
    static constexpr QLatin1String friendPhotos{"friend_photos"};
    static constexpr QLatin1String facePhotos{"face_photos"};
    static constexpr QLatin1String coursePhotos{"course_photos"};
    static constexpr QLatin1String targetPhotos{"target_photos"};
    static constexpr QLatin1String groupPhotos{"group_photos"};
    static constexpr QLatin1String tuningPhotos{"tuning_photos"};
    static constexpr QLatin1String formPhotos{"form_photos"};
    static constexpr QLatin1String drawCycleVideos{"draw_cycle_videos"};
};

// Picks a photo and stores a copy in the media folder `subdir`; the copy's path,
// or nothing when the user cancelled or the picker failed (then a message shows).
// A failing copy throws MediaStoreError to the caller.
std::optional<QString> pickAndStorePhoto(QWidget *context, const QString &subdir, const PhotoPickLimits &limits = {});
// The same for one video, stored in "draw_cycle_videos".
std::optional<QString> pickAndStoreVideo(QWidget *context);
// What a picker run gave: the stored copy's path, nothing for a cancel, or the failure
// of a copy that could not be stored.
struct PickedMedia
{
    std::optional<QString> path;
    std::optional<QString> failure;
};
// Runs `pick` (one of the two above), catching a failing copy into `failure`.
PickedMedia pickedMedia(const std::function<std::optional<QString>()> &pick);
// Shows the picker failure message for `code` for 6 s.
void showPickerError(QWidget *context, const QString &code, bool video);
QString pickerErrorText(const QString &code, bool video);

// The form field for one optional photo: a preview (or placeholder) with
// "Add photo"/"Replace photo" and "Remove". It never deletes a file.
class PhotoField : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString subdir;
        int previewHeight = 140;
        int maxWidth = 1600;
        std::optional<int> maxHeight;
    };

    PhotoField(const std::optional<QString> &photo, Options options, QWidget *parent = nullptr);

    std::optional<QString> photo() const { return _photo; }
    void setPhoto(const std::optional<QString> &photo);
    bool isPresent() const;
    QPushButton *pickButton() const { return _pick; }
    QPushButton *removeButton() const { return _remove; }
    // The work a photo picked here belongs to: the picker stays open while a rebuild may
    // delete this field, and a photo picked after it went goes to `take`, while `holder`
    // lives. Without a holder such a photo is dropped (the field stored nothing of it).
    void setPickHolder(QObject *holder, std::function<void(const QString &stored)> take);

signals:
    // The new stored path, or nothing when the photo was removed.
    void photoChanged(const std::optional<QString> &photo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void showIcons();
    void pick();
    void takePicked(const QString &stored);
    void showWhole();

    class Preview;
    std::optional<QString> _photo;
    Options _options;
    QPointer<QObject> _holder;
    std::function<void(const QString &)> _take;
    Preview *_preview;
    QPushButton *_pick;
    QPushButton *_remove;
};

// A round camera button laid over a portrait or bow picture.
class PhotoEditBadge : public QToolButton
{
    Q_OBJECT
public:
    explicit PhotoEditBadge(const QString &tooltip, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A stored photo or video inside analysis results; takes no space when the file
// is gone. Videos show a movie icon: the desktop build has no video playback.
class SourceMediaPreview : public QWidget
{
    Q_OBJECT
public:
    SourceMediaPreview(const QString &path, bool isVideo, QWidget *parent = nullptr);
    bool isMissing() const { return _missing; }
    bool hasFailed() const { return _failed; }

private:
    bool _missing = false;
    bool _failed = false;
};
