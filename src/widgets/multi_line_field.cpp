/*
 * Takes the middle button away from QPlainTextEdit and pastes through its own path. Press and
 * double click are only swallowed and the release does the paste, with text from a replaceable
 * source that defaults to the system's selection. Other buttons go on to the base class.
 */
#include "widgets/multi_line_field.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>

MultiLineField::MultiLineField(QWidget *parent) : QPlainTextEdit(parent)
{
}

MultiLineField::MultiLineField(const QString &text, QWidget *parent) : QPlainTextEdit(text, parent)
{
}

QString MultiLineField::systemSelection()
{
    // Read as text, as a one-line field reads it: that path copes with a selection nobody holds.
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard && clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : QString();
}

void MultiLineField::setSelectionSource(SelectionSource source)
{
    // An empty source puts the system's selection back, so _selection can be called without a
    // check.
    _selection = source ? std::move(source) : SelectionSource(&MultiLineField::systemSelection);
}

void MultiLineField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

void MultiLineField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        pasteSelectionAt(event->position().toPoint());
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

void MultiLineField::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        // The second press of a quick pair arrives here; its release still pastes, so two fast
        // middle clicks paste twice.
        event->accept();
        return;
    }
    QPlainTextEdit::mouseDoubleClickEvent(event);
}

void MultiLineField::pasteSelectionAt(const QPoint &position)
{
    if (isReadOnly() || !isEnabled())
        return;
    const QString text = _selection();
    if (text.isEmpty())
        return;
    // Where the click was, as the system's middle-click paste does.
    QTextCursor cursor = cursorForPosition(position);
    // A cursor made from a position has no selection, so text selected in the field is kept, not
    // replaced.
    cursor.insertText(text);
    setTextCursor(cursor);
    setFocus(Qt::MouseFocusReason);
}
