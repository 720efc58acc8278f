#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

struct PhotoPickLimits
{
    int imageQuality = 85;
    int maxWidth = 1600;
    std::optional<int> maxHeight;
};

// A failure of the picker; `code` names the kind ("photo_access_denied", ...).
class PickerError : public std::runtime_error
{
public:
    explicit PickerError(const QString &code) : std::runtime_error(code.toStdString()), _code(code) {}
    QString code() const { return _code; }

private:
    QString _code;
};

// The platform's picker for photos and videos. A picked photo comes back scaled
// to fit the limits and re-encoded; nothing means the user cancelled.
class MediaPicker
{
public:
    virtual ~MediaPicker() = default;
    virtual std::optional<QString> pickPhoto(QWidget *parent, const PhotoPickLimits &limits) = 0;
    virtual std::optional<QString> pickVideo(QWidget *parent) = 0;

    // The process-wide picker: the file dialog unless a test put another in place.
    static MediaPicker &current();
    // Puts `picker` in place (not owned); nullptr returns to the file dialog.
    static void setCurrent(MediaPicker *picker);
};

// The desktop picker: an open-file dialog over the user's pictures and videos.
class FileDialogMediaPicker final : public MediaPicker
{
public:
    FileDialogMediaPicker();
    ~FileDialogMediaPicker() override;
    std::optional<QString> pickPhoto(QWidget *parent, const PhotoPickLimits &limits) override;
    std::optional<QString> pickVideo(QWidget *parent) override;

private:
    struct Scratch;
    std::unique_ptr<Scratch> _scratch;
};
