#pragma once

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QLabel;

// One entry of the tools list: a card with the icon (or a given leading view), the
// title, the subtitle, an optional need line and a chevron. Tapping always opens
// the tool, also when its need is missing.
class ToolTile : public QFrame
{
    Q_OBJECT
public:
    struct Options
    {
        QString icon;
        QWidget *leading = nullptr;
        QString title;
        QString subtitle;
        std::optional<QString> need;
        bool missing = false; // the need line in the error colour, semi-bold
        std::function<void()> onTap;
    };

    explicit ToolTile(Options options, QWidget *parent = nullptr);

    QString title() const { return _title; }
    QString subtitle() const;
    std::optional<QString> need() const;
    bool missing() const { return _missing; }
    QLabel *needLabel() const { return _need; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString _title;
    QLabel *_subtitle;
    QLabel *_need = nullptr;
    bool _missing = false;
    std::function<void()> _onTap;
};
