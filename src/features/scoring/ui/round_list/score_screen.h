#pragma once

#include "data/models/course.h"
#include "widgets/kept_widgets.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AdaptiveSections;
class MasterDetail;
class QPushButton;
class QVBoxLayout;
class ServiceRegistry;
struct NewRoundResult;
class ShootRepository;
class CourseRepository;
struct ShootRound;

// Opens the scorecard a round uses: the end card for rounds shot in ends, the
// target card for all others (also for a format id this version does not know).
QWidget *makeScorecard(ServiceRegistry &registry, const ShootRound &round);

// The round list: rounds in progress, match play, saved courses and the history.
// A change builds the list again around the parts that still show what they showed
// (a course's card is updated in place), so that they keep their controls and the keys.
class ScoreList : public QWidget
{
    Q_OBJECT
public:
    explicit ScoreList(ServiceRegistry &registry, QWidget *parent = nullptr);

    bool selecting() const { return _selecting; }
    const QList<qint64> &selected() const { return _selected; }
    void toggle(qint64 roundId);
    void setSelecting(bool on);

    void newRound(const std::optional<Course> &course = std::nullopt);
    // Asks first; `onRefused` runs when the user says no.
    void deleteRound(const ShootRound &round, std::function<void()> onRefused = {});
    void batchDeleteRounds();
    void confirmDeleteAll(int finished);
    // After a swipe on a finished row: confirm, then delete with undo.
    void swipeDelete(qint64 roundId);
    QPushButton *newRoundButton() const { return _newRound; }

    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void startRound(const NewRoundResult &result);
    void captureWeather(qint64 roundId, const QString &place);
    QList<QWidget *> items();
    QWidget *courseCard(const Course &course);
    QList<ShootRound> finishedRounds() const;

    ServiceRegistry &_registry;
    ShootRepository &_rounds;
    CourseRepository &_courses;
    bool _selecting = false;
    QList<qint64> _selected;
    QVBoxLayout *_column;
    QPointer<AdaptiveSections> _body;
    KeptWidgets _parts; // the parts of the last build, under what each shows
    QPushButton *_newRound;
};

// The default detail page: the latest round in progress, else the latest
// finished round's recap, else a hint.
class ScoreInitial : public QWidget
{
    Q_OBJECT
public:
    explicit ScoreInitial(ServiceRegistry &registry, QWidget *parent = nullptr);
    QWidget *current() const { return _page; }

private:
    void rebuild();

    ServiceRegistry &_registry;
    QVBoxLayout *_column;
    QPointer<QWidget> _page;
    qint64 _shownId = -1;
    int _shownKind = -1;
};

// The Score section's root page.
class ScoreScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ScoreScreen(ServiceRegistry &registry, QWidget *parent = nullptr);
    ScoreList *list() const { return _list; }
    MasterDetail *masterDetail() const { return _md; }

private:
    ScoreList *_list;
    MasterDetail *_md;
};
