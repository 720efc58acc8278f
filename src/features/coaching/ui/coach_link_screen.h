#pragma once

#include "cloud/coach_link_repository.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class ServiceRegistry;

namespace coaching_parts {
class RebuildArea;
}

// Links between two accounts: the archer invites a coach with a code; the coach
// types the code in, then sees the athlete's recent rounds and draw cycles and
// the team leaderboard. Every backend step goes through CoachLinkRepository.
class CoachLinkScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CoachLinkScreen(ServiceRegistry &registry, QWidget *parent = nullptr);

    // Loads both lists, then the names of athletes not yet named; `then` runs at the end.
    void refresh(std::function<void()> then = {});
    void createInvite(const QString &athleteUuid);
    void redeem();
    void revoke(const CoachLink &link);
    void showAthleteSummary(const CoachLink &link);

    std::optional<QList<CoachLink>> invites() const { return _invites; }
    std::optional<QList<CoachLink>> athletes() const { return _athletes; }
    std::optional<QString> error() const { return _error; }
    bool creating() const { return _creating; }
    bool redeeming() const { return _redeeming; }
    bool loading() const { return _loads > 0; }
    QLineEdit *codeField() const { return _code; }
    QPushButton *addButton() const { return _add; }

private:
    void rebuild();
    void loadNames(QList<CoachLink> pending, std::function<void()> then);
    bool signedIn() const;

    ServiceRegistry &_registry;
    coaching_parts::RebuildArea *_area;
    std::optional<QList<CoachLink>> _invites;
    std::optional<QList<CoachLink>> _athletes;
    QHash<QString, QString> _names;
    bool _creating = false;
    bool _redeeming = false;
    int _loads = 0;
    std::optional<QString> _error;
    QWidget *_codeRow;
    QLineEdit *_code;
    QPushButton *_add;
};

// The sheet of one coached athlete: name, recent rounds and draw-cycle sessions.
class AthleteSummaryView : public QWidget
{
    Q_OBJECT
public:
    AthleteSummaryView(CoachLinkRepository &links, const QString &athleteUuid, QWidget *parent = nullptr);
    bool loaded() const { return _loaded; }

private:
    void show(const QJsonObject &reply);
    void showFailure(const QString &message);

    bool _loaded = false;
};
