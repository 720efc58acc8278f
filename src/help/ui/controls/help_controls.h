#pragma once

#include <QFont>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class FirstUseTip;

// The small help controls screens place beside fields and in app bars. Each asks the
// help rules whenever the archer store changes and takes no space while hidden.

// Calls `refresh` whenever the archer store the help rules read notifies a change.
void followHelpRules(QWidget *owner, std::function<void()> refresh);

// The "?" button of a glossary term; shown only while helpVisibleFor allows the term.
class HelpTip : public QToolButton
{
    Q_OBJECT
public:
    explicit HelpTip(const QString &termKey, int size = 18, QWidget *parent = nullptr);
    QString termKey() const { return _key; }

    // Opens the term's sheet over `context`; nothing for a key without a term.
    static void show(QWidget *context, const QString &termKey);

private:
    void refresh();
    QString _key;
};

// An inline help paragraph, shown only while showHelp is on.
class HelpHint : public QLabel
{
    Q_OBJECT
public:
    explicit HelpHint(const QString &text, QWidget *parent = nullptr);
};

// A label followed by the term's "?".
class HelpLabel : public QWidget
{
    Q_OBJECT
public:
    HelpLabel(const QString &text, const QString &termKey, const std::optional<QFont> &style = std::nullopt,
              QWidget *parent = nullptr);
    QLabel *label() const { return _label; }
    HelpTip *tip() const { return _tip; }

private:
    QLabel *_label;
    HelpTip *_tip;
};

// "What do these mean?" with links to the first five glossary terms a text names.
class TermsUsed : public QWidget
{
    Q_OBJECT
public:
    explicit TermsUsed(const QString &text, QWidget *parent = nullptr);
    // The keys of the linked terms, in order.
    QStringList linkedKeys() const { return _keys; }

private:
    void refresh();
    QString _text;
    QStringList _keys;
};

// The app-bar button that opens a screen's tutorial; shown when the tutorial exists.
class TutorialButton : public QWidget
{
    Q_OBJECT
public:
    explicit TutorialButton(const QString &tutorialKey, QWidget *parent = nullptr);
    QString tutorialKey() const { return _key; }
    FirstUseTip *tip() const { return _tip; }

private:
    QString _key;
    FirstUseTip *_tip = nullptr;
};

// The app-bar button that opens the terms of a tool; shown while hints are off.
class ToolHelpButton : public QWidget
{
    Q_OBJECT
public:
    explicit ToolHelpButton(const QString &tool, QWidget *parent = nullptr);
    QString tool() const { return _tool; }
    FirstUseTip *tip() const { return _tip; }

private:
    void refresh();
    QString _tool;
    FirstUseTip *_tip = nullptr;
};

// The beginner's card offering a screen's tutorial.
class TutorialCard : public QFrame
{
    Q_OBJECT
public:
    explicit TutorialCard(const QString &tutorialKey, QWidget *parent = nullptr);
    QString tutorialKey() const { return _key; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void applyColours();
    QString _key;
};

// Fills the shared widgets' help hooks with these controls (start-up).
void installHelpControls();
// Takes them out again when the program stops: shared widgets place no help
// controls, and the first-use tips forget the pages they were shown on.
void withdrawHelpControls();
