#pragma once

#include "data/models/course.h"
#include "data/models/shoot_round.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class CourseRepository;
class QVBoxLayout;
class BrandAppBar;
class QToolButton;
class ServiceRegistry;
class ShootRepository;

// The summary of one round: header, weather, ranked results, the written recap and
// the end or target grid, with sharing, printing and export. Rebuilt whenever the
// round or course store changes; a round that is gone closes the page.
class ShootRecapScreen : public QWidget
{
    Q_OBJECT
public:
    ShootRecapScreen(ServiceRegistry &registry, qint64 roundId, QWidget *parent = nullptr);

    qint64 roundId() const { return _roundId; }
    // The export menu's items by value: "print", "share", "csv", "arrows", "json".
    void exportAs(const QString &choice);
    void shareRecap();
    // The app bar's scorecard and group analysis actions.
    void openScorecard();
    void openGroupAnalysis();

private:
    void rebuild();
    void exportPdf(const ShootRound &round, const std::optional<Course> &course, bool share);

    ServiceRegistry &_registry;
    ShootRepository &_rounds;
    CourseRepository &_courses;
    qint64 _roundId;
    BrandAppBar *_bar = nullptr;
    QPointer<QToolButton> _live;
    QWidget *_body = nullptr;
    QVBoxLayout *_column = nullptr;
};
