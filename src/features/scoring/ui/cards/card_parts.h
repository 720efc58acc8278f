#pragma once

#include "features/scoring/round_format.h"

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;
class QDialog;
class QLabel;
class QVBoxLayout;
class QWidget;

// Small building blocks of the scorecards.

struct StepButton
{
    QString text;
    bool enabled = false;
    std::function<void()> run;
};

// "Previous" | big title over small muted lines (and a primary-coloured note) | "Next".
// `extra` widgets go before the "Next" button; `onTitle` makes the middle tappable.
QWidget *stepHeader(QWidget *parent, const QString &title, const QStringList &lines, const QString &note,
                    const StepButton &previous, const StepButton &next, QList<QWidget *> extra = {},
                    std::function<void()> onTitle = {});
QWidget *progressLine(QWidget *parent, double share);
// A scroll area added to `body`; returns the column to fill (12 px apart).
QVBoxLayout *scrollingList(QWidget *parent, QVBoxLayout *body);
QLabel *centredLine(QWidget *parent, const QString &text);
// Name, then the end score (secondary), the total (primary) and a trailing note.
QWidget *archerLine(QWidget *parent, const QString &name, const QString &endScore, const QString &total,
                    const QString &trailing);

QColor primaryContainer(const QPalette &palette);
QColor secondaryContainer(const QPalette &palette);
QColor primaryColor(const QPalette &palette);
void tint(QAbstractButton *button, const QColor &background);

// The value chooser of an arrow: "X" (when the face has one), the ring values and
// "M". Opens without blocking; `onPicked` gets (value, x), and nothing happens for
// "Cancel" or once `context` is gone.
QDialog *pickValue(QWidget *context, const QString &title, const RoundFormat &format,
                   std::function<void(int value, bool x)> onPicked);
