#pragma once

#include "data/models/program_enrollment.h"

#include <QWidget>

class QCheckBox;
class QPushButton;
class ServiceRegistry;

namespace coaching_parts {
class RebuildArea;
}

// The active archer's practice program: a picker of the built-in programs, or the
// progress of the one in hand, week by week, with a tick per session.
class PracticeProgramsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PracticeProgramsScreen(ServiceRegistry &registry, QWidget *parent = nullptr);

    void rebuild();
    bool showsPicker() const { return _picker; }
    // The buttons and ticks as last built.
    QPushButton *startButton(const QString &programId) const;
    QCheckBox *dayBox(int dayIndex) const;
    QPushButton *switchButton() const;

private:
    void fillPicker(class QVBoxLayout *column, qint64 archerId, const QList<ProgramEnrollment> &finished);
    void fillProgress(class QVBoxLayout *column, const ProgramEnrollment &enrollment, qint64 archerId);
    void start(qint64 archerId, const PracticeProgram &program);
    void confirmSwitch(const ProgramEnrollment &enrollment);

    ServiceRegistry &_registry;
    coaching_parts::RebuildArea *_area;
    bool _picker = false;
};
