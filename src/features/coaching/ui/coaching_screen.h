#pragma once

#include "features/coaching/coaching_rules.h"
#include "widgets/kept_widgets.h"
#include "features/tools/reminders/reminder_form_options.h"
#include "widgets/master_detail.h"
#include "widgets/navigation_stack.h"

#include <QWidget>

#include <optional>

class AdaptiveSections;
class AnalysisProgress;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class RunState;
class ServiceRegistry;

// The coaching hub's list: the AI coach, practice programs, routines, reminders
// and history, the form analyses and the help entries. Brought up to date when the
// archers, reminders, practice sessions, group photos or programs change: a card or
// row that shows what it showed stays as it is, a reminder's row is updated in place.
class CoachingList : public QWidget
{
    Q_OBJECT
public:
    explicit CoachingList(ServiceRegistry &registry, QWidget *parent = nullptr);

    // The summary the AI coach gets, as the stores hold it now.
    static QString buildSummary(const ServiceRegistry &registry);

    void rebuild();
    // The practice history alone, after its sessions or their photos changed.
    void refreshHistory();
    void getCoachNote();
    void stopWaiting();
    void clearNote();
    // Asks the coach which practice to schedule next; `done` gets the pick or nothing.
    void suggestPractice(ReminderFormOptions::SuggestionDone done);
    void setShowAll(bool showAll);

    bool busy() const { return _busy; }
    std::optional<QString> note() const { return _note; }
    std::optional<QString> error() const { return _error; }
    bool showAll() const { return _showAll; }
    AdaptiveSections *sections() const { return _sections; }
    QWidget *aiCard() const { return _aiCard; }

private:
    QWidget *youthCard();
    QWidget *linksCard();
    QWidget *programCard();
    QWidget *routinesCard();
    QWidget *remindersCard();
    // The reminders' rows, after the reminders changed.
    void refreshReminders();
    QWidget *historyCard();
    QWidget *sessionRow(std::optional<qint64> sessionId, const QString &title, const QString &subtitle, bool photo);
    std::vector<QWidget *> analysisEntries(bool hints, std::optional<qint64> archer);
    std::vector<QWidget *> termEntries();
    // The AI card's parts, made once; refreshAiCard brings them up to date.
    void buildAiCard();
    void refreshAiCard();
    void open(QWidget *page);
    void startPractice(const QString &title);
    void noteArrived(int request, const QString &note);
    void noteFailed(int request, std::exception_ptr error);
    std::optional<qint64> archerId() const;

    ServiceRegistry &_registry;
    bool _busy = false;
    bool _showAll = false;
    std::optional<QString> _note;
    std::optional<QString> _error;
    int _request = 0;
    QVBoxLayout *_column;
    AdaptiveSections *_sections = nullptr;
    QFrame *_history = nullptr;
    QLabel *_historyCount = nullptr;
    QPushButton *_historyToggle = nullptr;
    KeptWidgets _sessionRows; // the history's rows, under what each shows
    KeptWidgets _cards;       // the list's cards, under what each shows
    QFrame *_reminders = nullptr;
    QLabel *_remindersEmpty = nullptr;
    KeptWidgets _reminderRows; // the reminders' rows, under their reminder
    std::optional<bool> _aiTip; // whether the AI card shows its tip for a new archer
    QWidget *_aiCard;
    QVBoxLayout *_aiBody;
    QLabel *_aiTipText = nullptr;
    QVBoxLayout *_noteArea = nullptr; // the note and its error
    std::optional<QString> _noteShown;
    std::optional<QString> _errorShown;
    QPushButton *_getNote = nullptr;
    RunState *_getNoteRun = nullptr;
    AnalysisProgress *_noteProgress = nullptr;
};

// The Coaching section: the hub beside a chat with the coach on wide windows, or
// the hub alone on narrow ones.
class CoachingScreen : public MasterDetail
{
    Q_OBJECT
public:
    explicit CoachingScreen(ServiceRegistry &registry, QWidget *parent = nullptr);
    CoachingList *list() const { return _list; }

private:
    CoachingList *_list;
};
