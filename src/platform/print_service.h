#pragma once

#include "platform/modal_stand_in.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

class QWidget;

// Printing could not be done (the document could not be read or the printer refused).
class PrintError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Prints PDF documents through the system print dialog, or shares them as a file.
// Failures throw PrintError or ShareError.
class PrintService
{
public:
    virtual ~PrintService() = default;
    virtual void print(QWidget *parent, const QByteArray &pdf, const QString &jobName) = 0;
    virtual void share(QWidget *parent, const QByteArray &pdf, const QString &fileName) = 0;
};

// A print service that records what it is given; `failing` makes every call throw. Each
// call goes through a stand-in for the print or save dialog, which runs its own event loop first.
class RecordingPrintService final : public PrintService
{
public:
    struct Job
    {
        QByteArray pdf;
        QString name;
    };

    void print(QWidget *, const QByteArray &pdf, const QString &jobName) override
    {
        runModalStandInLoop();
        if (failing)
            throw PrintError("printer unavailable");
        printed.append({pdf, jobName});
    }
    void share(QWidget *, const QByteArray &pdf, const QString &fileName) override
    {
        runModalStandInLoop();
        if (failing)
            throw PrintError("share unavailable");
        shared.append({pdf, fileName});
    }

    bool failing = false;
    QList<Job> printed;
    QList<Job> shared;
};
