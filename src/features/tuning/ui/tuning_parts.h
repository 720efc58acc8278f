#pragma once

#include "features/tuning/tuning_workflows.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class ServiceRegistry;
class QVBoxLayout;

// Small views shared by the tuning screens.
namespace tuningparts {

// The amber of steps that need a change.
inline constexpr QRgb amber = 0xFFE0A030;

// A full-width rounded box (radius 12, 12 inside) with an optional leading icon in
// `foreground` and a column for the content.
class Callout : public QFrame
{
public:
    Callout(QColor background, QColor foreground, const QString &icon = {}, QWidget *parent = nullptr);
    QVBoxLayout *content() const { return _content; }
    // Adds wrapping text in the foreground colour (bold for a heading).
    QLabel *addText(const QString &text, bool bold = false);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _background;
    QColor _foreground;
    QVBoxLayout *_content;
};

// A card that is one tap target, with an optional long-press action.
class TapCard : public QFrame
{
    Q_OBJECT
public:
    explicit TapCard(std::function<void()> onTap, std::function<void()> onLongPress = {}, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> _onTap;
    std::function<void()> _onLongPress;
    qint64 _pressedAt = 0;
};

// A thin rounded progress bar.
class ProgressLine : public QWidget
{
public:
    ProgressLine(double value, QColor track, QColor fill, QWidget *parent = nullptr);
    double value() const { return _value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _value;
    QColor _track;
    QColor _fill;
};

// The kind of the bow with that id, by its owner's profile style (a compound when
// neither the bow nor an archer is known).
BowKind kindOfBow(const ServiceRegistry &services, std::optional<qint64> bowId);

// The symbol of a workflow in the hub's lists.
QString workflowIcon(const QString &workflowId);
// The symbol of a path stage (cards and nodes).
QString stageIcon(const QString &stageId);
// The symbol of a finished stage in the celebration and the next-stage sheet.
QString celebrationIcon(const QString &workflowId);

} // namespace tuningparts
