#pragma once

#include "platform/modal_stand_in.h"
#include "platform/share_sheet.h"

#include <QList>

// A share sheet that records what it is given; `failing` makes every call throw. A file
// goes through a stand-in for the save dialog, which runs its own event loop first.
class RecordingShareSheet final : public ShareSheet
{
public:
    struct Text
    {
        QString text;
        QString subject;
    };

    TextShared shareText(QWidget *, const QString &text, const QString &subject) override
    {
        if (failing)
            throw ShareError("share sheet unavailable");
        texts.append({text, subject});
        return textOutcome;
    }
    void shareFile(QWidget *, const SharedFile &file) override
    {
        runModalStandInLoop();
        if (failing)
            throw ShareError("share sheet unavailable");
        files.append(file);
    }

    bool failing = false;
    TextShared textOutcome = TextShared::toMailProgram;
    QList<Text> texts;
    QList<SharedFile> files;
};
