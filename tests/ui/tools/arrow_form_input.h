#pragma once

// Typing into the arrow form and the arrow builder as a user does, for the tests that
// follow an arrow's parts and weight through both.

#include "widgets/number_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace arrow_form_input {

// The form's part fields, in screen order.
inline const char *const partLabels[] = {"Length", "GPI", "Point", "Insert", "Collar", "Nock", "Vane (each)", "Wrap"};
inline const QString weightLabel = QStringLiteral("Finished arrow weight");

inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Types as a user does: the text changes and the field counts as edited.
inline void enter(NumberField *field, const QString &text)
{
    field->lineEdit()->setText(text);
    emit field->lineEdit()->textEdited(text);
    emit field->edited(text);
}

inline QPushButton *button(const QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace arrow_form_input
