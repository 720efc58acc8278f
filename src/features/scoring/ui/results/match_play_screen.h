#pragma once

#include "data/models/match_play.h"

#include <QWidget>

class ArcherRepository;
class ChoiceRow;
class Clock;
class MatchRepository;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ServiceRegistry;

// The list of saved head-to-head matches and the form that starts a new one.
class MatchPlayScreen : public QWidget
{
    Q_OBJECT
public:
    explicit MatchPlayScreen(ServiceRegistry &registry, QWidget *parent = nullptr);

    // Creates a match from the form and opens it.
    void start();
    void deleteMatch(const MatchRecord &record);

private:
    void rebuildList();

    MatchRepository &_matches;
    QLineEdit *_you = nullptr;
    QLineEdit *_opponent = nullptr;
    ChoiceRow *_style = nullptr;
    QLabel *_explanation = nullptr;
    QVBoxLayout *_list = nullptr;
    QWidget *_listHost = nullptr;
};

// One match scored arrow by arrow; every change is saved at once.
class MatchScreen : public QWidget
{
    Q_OBJECT
public:
    MatchScreen(MatchRepository &matches, qint64 id, QWidget *parent = nullptr);

    const std::optional<MatchPlay> &match() const { return _match; }
    bool sideA() const { return _side; }
    void setSide(bool sideA);
    // Enters one arrow (0 to 10) for the current side.
    void arrow(int value);
    void undo();
    void closer(bool aCloser);
    void fixLastEnd();
    void share();

private:
    void set(const MatchPlay &next);
    void rebuild();

    MatchRepository &_matches;
    qint64 _id;
    std::optional<MatchPlay> _match;
    bool _side = true;
    QVBoxLayout *_column = nullptr;
    QWidget *_body = nullptr;
};
