#pragma once

#include "cloud/chat_turn.h"
#include "features/coaching/coaching_rules.h"
#include "widgets/multi_line_field.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AnalysisProgress;
class QLabel;
class QPushButton;
class QPropertyAnimation;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ServiceRegistry;
class SpeechRecognizer;

// The styled text of a coach reply as escaped rich text: headings plain, list marks
// as bullets, **bold** in weight 700. Nothing in the reply is read as markup.
QString coachReplySpan(const QString &reply);

// The question box of the chat: grows from one to four lines; Enter sends,
// Shift+Enter starts a new line.
class ChatInput : public MultiLineField
{
    Q_OBJECT
public:
    explicit ChatInput(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int heightFor(int lines) const;
};

// A conversation with the AI coach. The first question of a conversation carries
// the archer summary; later ones carry the conversation so far. The conversation
// is kept under the key of the archer active when the chat was opened. A question
// can be dictated through the process's speech recogniser.
class CoachChatScreen : public QWidget
{
    Q_OBJECT
public:
    using SummaryProvider = std::function<QString()>;
    CoachChatScreen(ServiceRegistry &registry, SummaryProvider summary, QWidget *parent = nullptr);
    ~CoachChatScreen() override;

    const QList<ChatTurn> &messages() const { return _messages; }
    QString key() const { return _chatKey; }
    bool busy() const { return _busy; }
    std::optional<QString> error() const { return _error; }
    QString inputText() const;
    void setInputText(const QString &text);

    void ask(const QString &question);
    void tapPrompt(const ChatPrompt &prompt);
    void newConversation();
    void stopWaiting();
    // Starts dictation into the question box, or stops it while listening.
    void toggleListening();
    bool listening() const { return _listening; }
    // The follow-up prompt as the chips show it now.
    std::optional<ChatPrompt> followUp() const;

    // Views as last built, for keyboard users' tests and screenshots.
    QList<QPushButton *> chips() const;
    QPushButton *newConversationButton() const { return _newConversation; }
    QPushButton *tryAgainButton() const { return _tryAgain; }
    QPushButton *sendButton() const { return _send; }
    QPushButton *micButton() const { return _mic; }
    AnalysisProgress *progress() const { return _progress; }
    QScrollArea *thread() const { return _scroll; }
    // The texts of the bubbles built so far: the latest turns, and earlier ones once
    // the thread was scrolled up to them.
    QList<QLabel *> bubbleTexts() const;

private:
    void restore();
    void persist();
    void sendTyped();
    void reply(int request, const QString &question, const QString &text);
    void fail(int request, const QString &question, std::exception_ptr error);
    void finish(int request);
    void refreshHead();
    void refreshTail();
    void appendBubble(const ChatTurn &turn);
    QWidget *bubbleFor(const ChatTurn &turn, int at);
    void showEarlier();
    void jumpToEnd();
    void removeLastBubble();
    void refreshEnabled();
    void refreshMic();
    void startListening();
    void setListening(bool listening);
    void scrollToEnd();
    QWidget *pageFor(ChatPrompt::Opens opens) const;

    ServiceRegistry &_registry;
    SummaryProvider _summary;
    const QString _chatKey;
    QList<ChatTurn> _messages;
    bool _busy = false;
    std::optional<QString> _error;
    std::optional<QString> _retryQuestion;
    SavedConversation _saved;
    int _request = 0;
    SpeechRecognizer *_speech;
    bool _speechReady = false;
    bool _listening = false;
    bool _closing = false;

    QScrollArea *_scroll;
    QVBoxLayout *_thread;
    QWidget *_head = nullptr;
    QWidget *_tail = nullptr;
    QList<QWidget *> _bubbles; // the rows of _messages from _firstShown on
    qsizetype _firstShown = 0;
    bool _showingEarlier = false;
    bool _atEnd = true;
    // The move to the end after a new turn: while it runs, the thread is at its end.
    QPointer<QPropertyAnimation> _toEnd;
    static constexpr qsizetype bubbleBatch = 8;
    QPushButton *_newConversation = nullptr;
    QPushButton *_tryAgain = nullptr;
    AnalysisProgress *_progress = nullptr;
    ChatInput *_input;
    QPushButton *_mic;
    QPushButton *_send;
};
