#pragma once

#include <QWidget>

// Shown instead of the program when start-up failed: a fixed sentence and the
// last line of the error log, so that the user has something to report.
class StartupFailureWindow : public QWidget
{
    Q_OBJECT
public:
    static QString sentence();
    explicit StartupFailureWindow(QWidget *parent = nullptr);
    QString detail() const { return _detail; }

private:
    QString _detail;
};
