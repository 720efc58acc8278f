#pragma once

#include "data/models/archer_profile.h"

#include <QColor>
#include <QWidget>

class QPainter;

// One of the ten preset avatars: a coloured disc with the archer's initial and a small
// badge icon that overhangs the bottom-right corner by 2 px.
struct AvatarPreset
{
    QRgb color;
    const char *icon;
};
const AvatarPreset &avatarPreset(int index); // index taken mod 10, never negative

// Paints a preset avatar of radius r whose disc has its top-left corner at `origin`.
void paintPresetAvatar(QPainter &painter, QPointF origin, double radius, int index, const QString &initial,
                       const QColor &surface);

class PresetAvatar : public QWidget
{
    Q_OBJECT
public:
    PresetAvatar(int index, const QString &initial, double radius, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    int index() const { return _index; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _index;
    QString _initial;
    double _radius;
};

// An archer's picture: the stored photo ("file:" + path) when it exists, else the
// preset avatar of the "preset:" number with the name's initial.
class ArcherAvatar : public QWidget
{
    Q_OBJECT
public:
    ArcherAvatar(const ArcherProfile &archer, double radius, QWidget *parent = nullptr);
    // From the stored avatar text ("file:" + path or "preset:" + number) and the name.
    ArcherAvatar(const QString &avatar, const QString &name, double radius, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // Shows another avatar text and name (a form's live preview).
    void setProfile(const QString &avatar, const QString &name);

    // The photo file the avatar shows, empty when it shows a preset.
    QString photoPath() const { return _photo; }
    int presetIndex() const { return _index; }
    QString initial() const { return _initial; }

    static int presetIndexFor(const QString &avatar);
    static QString initialFor(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _photo;
    int _index;
    QString _initial;
    double _radius;
};
