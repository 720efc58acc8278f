#pragma once

#include <QPlainTextEdit>

#include <functional>

// The program's multi-line text field. A middle click pastes the primary selection
// at the place clicked when there is one and does nothing otherwise: the plain text
// editor's own middle-click paste reads the selection as mime data, which crashes
// when no program holds it. Every multi-line field of the program is one of these.
class MultiLineField : public QPlainTextEdit
{
    Q_OBJECT
public:
    // Where the text of the primary selection comes from: empty when there is none.
    using SelectionSource = std::function<QString()>;

    explicit MultiLineField(QWidget *parent = nullptr);
    explicit MultiLineField(const QString &text, QWidget *parent = nullptr);

    // The system's primary selection, read as plain text; empty where the system has
    // no such selection or nobody holds it.
    static QString systemSelection();
    // Reads the selection from `source` instead of the system (a test's own selection).
    void setSelectionSource(SelectionSource source);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void pasteSelectionAt(const QPoint &position);

    SelectionSource _selection = &MultiLineField::systemSelection;
};
