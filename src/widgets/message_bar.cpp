#include "widgets/message_bar.h"

#include <QLabel>
#include <QTimer>

void showMessageBar(QWidget *context, const QString &text, int durationMs)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return;
    // One message at a time: a newer one replaces the shown one.
    for (QLabel *old : window->findChildren<QLabel *>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto *bar = new QLabel(text, window);
    bar->setObjectName(QStringLiteral("messageBar"));
    bar->setWordWrap(true);
    bar->setMargin(14);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    bar->setPalette(pal);
    const int width = std::min(window->width() - 32, 640);
    bar->setFixedWidth(width);
    bar->adjustSize();
    bar->move((window->width() - width) / 2, window->height() - bar->height() - 16);
    bar->show();
    bar->raise();
    QTimer::singleShot(durationMs, bar, &QObject::deleteLater);
}
