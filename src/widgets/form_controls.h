#pragma once

#include <QFrame>
#include <QString>

#include <optional>

class QLabel;

// Plain building blocks of forms and lists.

// A list section's title, upper-cased in small muted letters, with an optional
// view at its right end. AdaptiveSections splits lists at these headers.
class SectionHeader : public QWidget
{
    Q_OBJECT
public:
    explicit SectionHeader(const QString &title, QWidget *trailing = nullptr, QWidget *parent = nullptr);
    QString title() const { return _title; }

private:
    QString _title;
};

// A hint or an empty-list note in a full-width card.
class SectionNote : public QFrame
{
    Q_OBJECT
public:
    explicit SectionNote(const QString &text, QWidget *parent = nullptr);
};

// What blocks saving, in an error-coloured box; nothing while there is no message.
class FormProblem : public QFrame
{
    Q_OBJECT
public:
    explicit FormProblem(QWidget *parent = nullptr);
    void setMessage(const std::optional<QString> &message);
    std::optional<QString> message() const { return _message; }

private:
    std::optional<QString> _message;
    QLabel *_text;
};

// Asks before a deletion: "Cancel" and the action text. True only for the action;
// Cancel and dismissing give false.
bool confirmDelete(QWidget *context, const QString &title, const QString &message,
                   const QString &action = QStringLiteral("Delete"));

// The error-container colours of the current palette (background, text).
QColor errorContainerColor(const QPalette &palette);
QColor onErrorContainerColor(const QPalette &palette);
QColor errorColor(const QPalette &palette);
// Fills `widget` with the error-container colour and draws its text in the matching colour.
void useErrorContainer(QWidget *widget);
