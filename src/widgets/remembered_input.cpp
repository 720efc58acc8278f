/*
 * Fills the line edit before connecting the handler that stores changes, so the initial fill is
 * not itself written back as one.
 */
#include "widgets/remembered_input.h"

#include "data/input_memory.h"
#include "widgets/typed_input.h"

#include <QLineEdit>

void rememberInput(QLineEdit *edit, const QString &field, const QString &fallback)
{
    edit->setText(InputMemory::instance().initialText(field, fallback));
    markInputKept(edit);
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [field](const QString &text) { InputMemory::instance().set(field, text); });
}
