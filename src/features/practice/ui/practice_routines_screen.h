#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class ServiceRegistry;

// One row of the practice routines list.
struct PracticeRoutine
{
    QString title;
    QString subtitle;
    QString icon;
};
// The nineteen routines, in the order the list shows them.
const QList<PracticeRoutine> &practiceRoutines();

// The page a routine title opens: a built-in guided drill of that exact title, the
// form check, the group analysis (of `profileId`), the mental game, else the shot clock.
QWidget *practiceRoutineScreen(ServiceRegistry &registry, const QString &title, std::optional<qint64> profileId);
// Pushes that page on the nearest navigation stack of `context`.
void startPracticeRoutine(QWidget *context, ServiceRegistry &registry, const QString &title,
                          std::optional<qint64> profileId);

// The list of practice routines; a tap starts one.
class PracticeRoutinesScreen : public QWidget
{
    Q_OBJECT
public:
    PracticeRoutinesScreen(ServiceRegistry &registry, std::optional<qint64> profileId, QWidget *parent = nullptr);

private:
    ServiceRegistry &_registry;
    std::optional<qint64> _profileId;
};

// Fills the practice entries of the page table.
void registerPracticePages(ServiceRegistry &registry);
