#pragma once

#include "features/sight_tape/tape_layout.h"

#include <QString>
#include <QWidget>

#include <optional>

class AdaptiveSheet;
class QLabel;

// The content of the label printer sheet: the tape's size, and two ways to print
// it from this device (an image for a label app, or the system print dialog).
class LabelPrinterSheet : public QWidget
{
    Q_OBJECT
public:
    LabelPrinterSheet(TapeLayout layout, QString title, QWidget *parent = nullptr);

    const std::optional<QString> &message() const { return _message; }
    // Shares the tape as a PNG for a label app.
    void shareImage();
    // Prints the tape's label PDF at the user's print scale.
    void systemPrint();

signals:
    // The close button was pressed.
    void closeRequested();

private:
    void say(const QString &message);

    TapeLayout _layout;
    QString _title;
    std::optional<QString> _message;
    QLabel *_messageLabel;
};

// Opens the sheet over `context`; returns at once, the sheet closes itself.
AdaptiveSheet *showLabelPrinterSheet(QWidget *context, const TapeLayout &layout, const QString &title);
