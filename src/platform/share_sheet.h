#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

class QWidget;

// One file handed to the share sheet.
struct SharedFile
{
    QByteArray bytes;
    QString fileName;
    QString mimeType;
    QString subject;
};

// The share sheet could not take the text or file (nothing was written).
class ShareError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The operating system's share sheet: a text with a subject, or one file. On the
// desktop a text becomes a new e-mail and a file goes to a save-as dialog. A user who
// cancels is not an error. Failures throw ShareError.
class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    virtual void shareText(QWidget *parent, const QString &text, const QString &subject) = 0;
    virtual void shareFile(QWidget *parent, const SharedFile &file) = 0;
};
