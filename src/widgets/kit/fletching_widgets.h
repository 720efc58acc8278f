#pragma once

#include "support/kit/vane_style.h"

#include <QColor>
#include <QComboBox>
#include <QWidget>

#include <functional>

class QPainter;

// A side view of one vane on a shaft for a vane-style key; nothing for keys without a kind.
void paintVaneStyle(QPainter &painter, const QRectF &box, const QString &styleKey, const QColor &accent,
                    const QColor &outline);
// An end-on view of the arrow with its vanes for a fletching profile.
void paintFletching(QPainter &painter, const QRectF &box, const FletchingProfile &profile, const QColor &accent,
                    const QColor &outline);

class VaneStyleIcon : public QWidget
{
    Q_OBJECT
public:
    VaneStyleIcon(const QString &styleKey, double size = 30, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _key;
};

class FletchingDiagram : public QWidget
{
    Q_OBJECT
public:
    FletchingDiagram(const QString &spec, double height, QWidget *parent = nullptr);
    static FletchingProfile parse(const QString &spec) { return FletchingRules::parse(spec); }
    FletchingProfile profile() const { return _profile; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FletchingProfile _profile;
};

// The drop-down of vane counts 2, 3 and 4, each with its diagram and "×n".
class VaneCountPicker : public QComboBox
{
    Q_OBJECT
public:
    VaneCountPicker(int count, std::function<void(int)> onChanged, QWidget *parent = nullptr);
};
