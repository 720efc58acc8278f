#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

// Records every plain window (not a dialog, menu or tip) other than `known` that shows
// while it lives: a widget that lost its parent, or was shown before it had one.
class PlainWindowWatch : public QObject
{
public:
    explicit PlainWindowWatch(const QWidget *known = nullptr) : _known(known) { qApp->installEventFilter(this); }
    ~PlainWindowWatch() override { qApp->removeEventFilter(this); }
    const QStringList &shown() const { return _shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto *widget = static_cast<const QWidget *>(watched);
            if (widget != _known && widget->isWindow() && widget->windowType() == Qt::Window)
                _shown << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                              + widget->objectName() + QStringLiteral(" holding ")
                              + QString::number(widget->findChildren<QWidget *>().size()) + QStringLiteral(" widgets");
        }
        return false;
    }

private:
    const QWidget *_known;
    QStringList _shown;
};
