#include "widgets/message_bar.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

QWidget *messageArea(QWidget *context)
{
    return context ? context->window() : nullptr;
}

void showMessageBar(QWidget *context, const QString &text, int durationMs, std::optional<MessageAction> action)
{
    QWidget *window = messageArea(context);
    if (!window)
        return;
    // One message at a time: a newer one replaces the shown one.
    for (QLabel *old : window->findChildren<QLabel *>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    auto *bar = new QLabel(text, window);
    bar->setObjectName(QStringLiteral("messageBar"));
    bar->setWordWrap(true);
    bar->setMargin(14);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    bar->setPalette(pal);
    QPushButton *button = nullptr;
    if (action) {
        button = new QPushButton(action->label, bar);
        button->setObjectName(QStringLiteral("messageBarAction"));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        QPalette buttonPal = button->palette();
        buttonPal.setColor(QPalette::ButtonText, pal.color(QPalette::Link));
        button->setPalette(buttonPal);
        button->adjustSize();
        bar->setContentsMargins(0, 0, button->width() + 8, 0);
        QPointer<QLabel> guard(bar);
        QObject::connect(button, &QPushButton::clicked, bar, [guard, run = action->run] {
            if (guard) {
                guard->hide();
                guard->deleteLater();
            }
            if (run)
                run();
        });
    }
    const int width = std::min(window->width() - 32, 640);
    bar->setFixedWidth(width);
    bar->adjustSize();
    bar->move((window->width() - width) / 2, window->height() - bar->height() - 16);
    if (button)
        button->move(width - button->width() - 8, (bar->height() - button->height()) / 2);
    bar->show();
    bar->raise();
    QTimer::singleShot(durationMs, bar, &QObject::deleteLater);
}
