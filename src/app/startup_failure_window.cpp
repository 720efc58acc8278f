/*
 * Builds a plain window with a fixed sentence, the newest error log line if there is one, and a
 * Close button. The log is read once, in the constructor, so lines logged later do not appear.
 */
#include "app/startup_failure_window.h"

#include "support/error_log.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString StartupFailureWindow::sentence()
{
    return QStringLiteral("Quivora could not start. Please restart the program.");
}

StartupFailureWindow::StartupFailureWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Quivora"));
    const QStringList lines = ErrorLog::instance().lines();
    // back() must not be called on an empty list, so an empty log gives an empty detail and the
    // label for it is left out below.
    _detail = lines.isEmpty() ? QString() : lines.back();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    auto *text = new QLabel(sentence(), this);
    text->setWordWrap(true);
    QFont font = text->font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    text->setFont(font);
    column->addWidget(text);
    if (!_detail.isEmpty()) {
        auto *detail = new QLabel(_detail, this);
        detail->setObjectName(QStringLiteral("errorDetail"));
        detail->setWordWrap(true);
        detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
        detail->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(detail);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so clicking it makes the box emit rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    column->addWidget(buttons);
    setMinimumWidth(420);
}
