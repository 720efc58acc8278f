/*
 * On each user edit, raises a lower-case letter that starts the text or follows a space, and
 * leaves other letters alone.
 */
#include "widgets/text_case.h"

#include <QLineEdit>

void capitalizeWordsAsTyped(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &typed) {
        QString capped = typed;
        for (qsizetype i = 0; i < capped.size(); ++i)
            if (capped[i].isLower() && (i == 0 || capped[i - 1].isSpace()))
                capped[i] = capped[i].toUpper();
        if (capped != typed) {
            const int at = edit->cursorPosition();
            // setText() does not emit textEdited, so this handler is not entered again.
            edit->setText(capped);
            edit->setCursorPosition(at);
        }
    });
}
