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
    // The message that goes with the file where the sheet sends one; a save dialog has none.
    QString text = {};
};

// The share sheet could not take the text or file (nothing was written).
class ShareError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Where a shared text went.
enum class TextShared { toMailProgram, toClipboard };

// The operating system's share sheet: a text with a subject, or one file. On the
// desktop a text becomes a new e-mail, or goes to the clipboard where no program
// takes e-mail (the caller says so); a file goes to a save-as dialog, which
// confirms the saved file by its name. A user who cancels is not an error.
// Failures throw ShareError.
class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    virtual TextShared shareText(QWidget *parent, const QString &text, const QString &subject) = 0;
    virtual void shareFile(QWidget *parent, const SharedFile &file) = 0;
};
