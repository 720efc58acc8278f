#pragma once

#include <QApplication>

// The program's application object: an exception that escapes an event handler
// or slot is logged as an uncaught error instead of unwinding through Qt.
class QuivoraApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;
};
