/*
 * Answers whether a key means back, whether the focused field edits text and whether a modal or
 * pop-up is open, from the event or Qt's current state.
 */
#include "app/back_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

bool isBackKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Escape
           || (event.key() == Qt::Key_Left && event.modifiers().testFlag(Qt::AltModifier));
}

bool focusInEditableText()
{
    // The focus may sit on an inner part of a field, so the parents are searched too; the nearest
    // field type decides, even when it is read-only.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *line = qobject_cast<QLineEdit *>(w))
            return !line->isReadOnly();
        if (auto *text = qobject_cast<QTextEdit *>(w))
            return !text->isReadOnly();
        if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            return !plain->isReadOnly();
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            return !spin->isReadOnly();
        if (auto *combo = qobject_cast<QComboBox *>(w))
            return combo->isEditable();
    }
    return false;
}

bool modalLayerOpen()
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget();
}
