#pragma once

#include <QObject>

// The desktop's accessibility wishes that drawing reads: reduced motion (stop
// animations) and the text scale factor. The desktop builds say nothing about
// either, so they start off and at 1.0; tests and a settings page set them.
class AccessibilitySettings : public QObject
{
    Q_OBJECT
public:
    explicit AccessibilitySettings(QObject *parent = nullptr) : QObject(parent) {}

    // The process-wide settings.
    static AccessibilitySettings &instance();

    bool reducedMotion() const { return _reducedMotion; }
    double textScale() const { return _textScale; }

    void setReducedMotion(bool on);
    // Factors of 0 or below are ignored.
    void setTextScale(double factor);

signals:
    void changed();

private:
    bool _reducedMotion = false;
    double _textScale = 1.0;
};
