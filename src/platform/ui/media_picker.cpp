/*
 * Lets the user choose a photo or video in a file dialog and returns its path, or nothing on
 * cancel. A photo within the limits comes back as the chosen file itself; a larger one is scaled
 * into a temporary folder that lives as long as the picker, so callers must store the copy before
 * then.
 */
#include "platform/ui/media_picker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

MediaPicker *installedPicker = nullptr;

// The file dialog belongs to the window: a widget inside it may be deleted (its page
// built anew) while the dialog runs its event loop, and would take the dialog with it.
QWidget *dialogParent(QWidget *parent)
{
    return parent ? parent->window() : nullptr;
}

QString picturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

} // namespace

MediaPicker &MediaPicker::current()
{
    static FileDialogMediaPicker fileDialog;
    return installedPicker ? *installedPicker : fileDialog;
}

void MediaPicker::setCurrent(MediaPicker *picker)
{
    installedPicker = picker;
}

// Scaled copies wait here until they are stored; removed with the picker.
struct FileDialogMediaPicker::Scratch
{
    QTemporaryDir dir;
    // Numbers the copies so that a later pick doesn't overwrite an earlier one.
    int next = 0;
};

FileDialogMediaPicker::FileDialogMediaPicker() : _scratch(std::make_unique<Scratch>()) {}
// Defined here because unique_ptr needs the complete Scratch to delete it.
FileDialogMediaPicker::~FileDialogMediaPicker() = default;

std::optional<QString> FileDialogMediaPicker::pickPhoto(QWidget *parent, const PhotoPickLimits &limits)
{
    const QString path = QFileDialog::getOpenFileName(dialogParent(parent), QStringLiteral("Choose a photo"), picturesFolder(),
                                                      QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.bmp *.gif)"));
    if (path.isEmpty())
        return std::nullopt;
    QImageReader reader(path);
    // Applies the stored orientation, so width and height below are those of the upright picture.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw PickerError(QStringLiteral("invalid_image"));
    // Without a height limit the picture's own height stands in, which leaves the width as the
    // only bound.
    const int maxHeight = limits.maxHeight.value_or(image.height());
    if (image.width() <= limits.maxWidth && image.height() <= maxHeight)
        return path;
    // The minimums keep a picture from being enlarged. With maxWidth 1600 and no height limit,
    // 4000x3000 gets a 1600x3000 box and, keeping its proportions, becomes 1600x1200.
    const QImage scaled = image.scaled(std::min(image.width(), limits.maxWidth), std::min(image.height(), maxHeight),
                                       Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!_scratch->dir.isValid())
        throw PickerError(QStringLiteral("no_scratch_folder"));
    // QImageWriter takes the format from the suffix: a png stays png, the other types become jpg.
    const QString suffix = QFileInfo(path).suffix().toLower() == QStringLiteral("png") ? QStringLiteral("png")
                                                                                       : QStringLiteral("jpg");
    const QString target =
        _scratch->dir.filePath(QStringLiteral("pick%1.%2").arg(_scratch->next++).arg(suffix));
    QImageWriter writer(target);
    writer.setQuality(limits.imageQuality);
    if (!writer.write(scaled))
        throw PickerError(QStringLiteral("encode_failed"));
    return target;
}

std::optional<QString> FileDialogMediaPicker::pickVideo(QWidget *parent)
{
    // The video is neither opened nor checked; its path is returned as chosen.
    const QString path = QFileDialog::getOpenFileName(
        dialogParent(parent), QStringLiteral("Choose a video"), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation),
        QStringLiteral("Videos (*.mp4 *.mov *.m4v *.avi *.mkv *.webm)"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
