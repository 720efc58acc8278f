/*
 * Runs a chat with the coach: a typed, spoken or suggested question joins the thread, goes out
 * with the turns before it and an optional summary, and its answer is shown, saved and logged. The
 * list of turns leads, and the bubbles mirror it from _firstShown to its end, so the two must
 * change together. A head above the bubbles and a tail below them are rebuilt as the state
 * changes, while the scroll position decides when older bubbles are built. Requests are numbered,
 * so that a result arriving after a stop is dropped.
 */
#include "features/coaching/ui/coach_chat_screen.h"

#include "data/app_database.h"
#include "data/archer_repository.h"
#include "data/coaching_log_repository.h"
#include "features/coaching/coach_requests.h"
#include "features/coaching/ui/coaching_parts.h"
#include "features/coaching/ui/common_faults_screen.h"
#include "help/ui/screens/glossary_screen.h"
#include "platform/speech/speech_recognizer.h"
#include "support/clock.h"
#include "support/future_then.h"
#include "support/service_registry.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/theme_follower.h"
#include "widgets/flow_row.h"
#include "widgets/frame_pacer.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/kit/analysis_progress.h"
#include "widgets/list_parts.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_stack.h"
#include "widgets/page_builders.h"
#include "widgets/run_state.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace coaching_parts;

QString coachReplySpan(const QString &reply)
{
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    for (const ReplyRun &run : coachReplyRuns(reply)) {
        // Escaped before the breaks are put in, so a reply's own angle brackets show as text while
        // the breaks work as markup. In the other order the breaks would be escaped too.
        QString piece = run.text.toHtmlEscaped();
        piece.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        html += run.bold ? QStringLiteral("<span style=\"font-weight:700\">") + piece + QStringLiteral("</span>") : piece;
    }
    return html + QStringLiteral("</span>");
}

// ---- ChatInput

ChatInput::ChatInput(QWidget *parent) : MultiLineField(parent)
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The size hint depends on the text, so the layout has to be told to ask for it again after an
    // edit.
    connect(this, &QPlainTextEdit::textChanged, this, &QWidget::updateGeometry);
}

// Text lines plus what surrounds them: the frame and the document margin on both sides, and 4
// spare pixels. With a line spacing of 17, a frame of 1 and a margin of 4, three lines need 51 + 2
// + 8 + 4 = 65.
int ChatInput::heightFor(int lines) const
{
    const int frame = 2 * frameWidth() + int(2 * document()->documentMargin()) + 4;
    return fontMetrics().lineSpacing() * lines + frame;
}

QSize ChatInput::sizeHint() const
{
    // A plain text edit's document gives its height in lines, not pixels, and counts wrapped
    // lines. The box grows with them up to 4 and scrolls from there on; an empty one keeps the
    // height of one line.
    const int lines = std::clamp(int(document()->size().height()), 1, 4);
    return {240, heightFor(lines)};
}

QSize ChatInput::minimumSizeHint() const { return {80, heightFor(1)}; }

void ChatInput::keyPressEvent(QKeyEvent *event)
{
    // Return and the keypad's Enter send, and the event stops here so that no line break lands in
    // the question. With Shift held the key goes on to the base class, which breaks the line.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        emit sendRequested();
        return;
    }
    MultiLineField::keyPressEvent(event);
}

// ---- CoachChatScreen

namespace {

std::optional<qint64> activeId(const ServiceRegistry &registry)
{
    // Empty without an active archer as well as for a profile that has no id yet.
    const std::optional<ArcherProfile> archer = registry.get<ArcherRepository>().active();
    return archer ? archer->id : std::nullopt;
}

const QString starterText = QStringLiteral(
    "Ask about form, faults, practice planning, or anything else about your shooting. A few ideas to start:");

const QString voiceUnavailable = QStringLiteral("Couldn't start voice input -- check that Quivora may use the microphone "
                                                "in your system's privacy or sound settings.");
const QString noMicrophone = QStringLiteral("No microphone found. Connect one to ask by voice.");

// A turn's rounded bubble, painted in its own fill rather than by a style sheet per
// bubble: a long thread has many.
class Bubble final : public QFrame
{
public:
    explicit Bubble(SchemeRole fill) : _fill(fill) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Looked up at each paint rather than kept as a colour, so a repaint after a theme change
        // uses the new scheme.
        painter.setBrush(schemeColor(this, _fill));
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }

private:
    SchemeRole _fill;
};

// A bubble's text. Its text is set once; the height for a width is laid out once and
// kept, as the thread's layout asks for it many times over (each ask lays the whole
// text out anew). Its preferred size is one layout at the widest a bubble's text may
// be, rather than QLabel's several (among them one word per line for the minimum).
class BubbleText final : public QLabel
{
public:
    explicit BubbleText(int widest) : _widest(widest) {}

    int heightForWidth(int width) const override
    {
        for (const auto &[known, height] : _heights) {
            if (known == width)
                return height;
        }
        const int height = QLabel::heightForWidth(width);
        // Full at four widths: the oldest makes room. A layout tends to ask for the same few
        // widths in turn, so a short list searched from the front is enough.
        if (_heights.size() == heightsKept)
            _heights.removeFirst();
        _heights.append({width, height});
        return height;
    }

    QSize sizeHint() const override
    {
        // Measured in a document of its own, in the label's font and format. The extra pixel
        // guards against a wrap caused by rounding: an ideal width of 200.3 gives 201 + 1 = 202,
        // while 540 is cut to a widest of 536. Since the result is kept, text and format must be
        // set before the first layout asks for it.
        if (!_hint) {
            QTextDocument document;
            document.setDefaultFont(font());
            document.setDocumentMargin(0);
            if (textFormat() == Qt::RichText)
                document.setHtml(text());
            else
                document.setPlainText(text());
            document.setTextWidth(_widest);
            const int width = std::min(_widest, int(std::ceil(document.idealWidth())) + 1);
            _hint = QSize(width, heightForWidth(width));
        }
        return *_hint;
    }

    QSize minimumSizeHint() const override
    {
        // About twelve characters wide, so the bubble can shrink in a narrow window, but not wider
        // than a short text needs.
        const int narrowest = std::min(sizeHint().width(), fontMetrics().averageCharWidth() * 12);
        return QSize(narrowest, fontMetrics().height());
    }

protected:
    void changeEvent(QEvent *event) override
    {
        // Both the heights and the hint were measured in the old font or style. They go before the
        // base class reacts, so that a layout it sets off measures afresh.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            _heights.clear();
            _hint.reset();
        }
        QLabel::changeEvent(event);
    }

private:
    static constexpr qsizetype heightsKept = 4;
    const int _widest;
    mutable QList<std::pair<int, int>> _heights; // width, height; latest last
    mutable std::optional<QSize> _hint;
};

// Lays the thread out now and has the scroll area take its new size, so that the
// scroll range is known.
void layOutThread(QScrollArea *scroll)
{
    if (QWidget *body = scroll->widget(); body && body->layout())
        body->layout()->activate();
    // Sent rather than posted, so the scroll area handles it before this returns and callers can
    // read the bar's new maximum on their next line.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll, &request);
}

} // namespace

// The conversation's storage key is worked out once here, so the screen reads and writes the same
// conversation for as long as it lives. The speech recogniser may be absent; the voice methods
// check for that.
CoachChatScreen::CoachChatScreen(ServiceRegistry &registry, SummaryProvider summary, QWidget *parent)
    : QWidget(parent),
      _registry(registry),
      _summary(std::move(summary)),
      _chatKey(chatKey(activeId(registry))),
      _speech(registry.find<SpeechRecognizer>())
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = QStringLiteral("Ask your coach");
    bar.icon = QStringLiteral("forum");
    bar.showBackAtRoot = true;
    bar.tutorialKey = QStringLiteral("Ask your coach");
    outer->addWidget(new BrandAppBar(bar, this));

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("chatThread"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(_scroll);
    _thread = new QVBoxLayout(body);
    _thread->setContentsMargins(16, 8, 16, 16);
    _thread->setSpacing(10);
    // This stretch must stay the last item: it keeps a short thread at the top, and refreshTail()
    // finds the tail's place by counting back from it.
    _thread->addStretch(1);
    _scroll->setWidget(body);
    outer->addWidget(_scroll, 1);
    QScrollBar *thread = _scroll->verticalScrollBar();
    // Also fires for the moves this class makes itself, which is why showEarlier() guards against
    // being entered again.
    connect(thread, &QScrollBar::valueChanged, this, [this, thread](int value) {
        // On the way to the end is not scrolled up: no earlier turns are built for it.
        _atEnd = value == thread->maximum() || _toEnd;
        showEarlier();
    });
    // A thread seen to its end stays at its end as it grows or the window is resized.
    connect(thread, &QScrollBar::rangeChanged, this, [this, thread](int, int maximum) {
        if (_atEnd)
            thread->setValue(maximum);
    });

    auto *inputRow = new QWidget(this);
    inputRow->setObjectName(QStringLiteral("chatInputRow"));
    auto *row = new QHBoxLayout(inputRow);
    row->setContentsMargins(12, 8, 12, 12);
    row->setSpacing(8);
    _input = new ChatInput(inputRow);
    _input->setObjectName(QStringLiteral("chatInput"));
    _input->setPlaceholderText(QStringLiteral("Ask a question..."));
    _input->setAccessibleName(QStringLiteral("Your question"));
    row->addWidget(_input, 1, Qt::AlignBottom);
    _mic = new QPushButton(inputRow);
    _mic->setObjectName(QStringLiteral("microphone"));
    _mic->setProperty("variant", QStringLiteral("filled"));
    row->addWidget(_mic, 0, Qt::AlignBottom);
    connect(_mic, &QPushButton::clicked, this, &CoachChatScreen::toggleListening);
    _send = new QPushButton(stockIcon(QStringLiteral("send"), &ColorScheme::onPrimary), QString(), inputRow);
    _send->setObjectName(QStringLiteral("send"));
    _send->setProperty("variant", QStringLiteral("filled"));
    _send->setToolTip(QStringLiteral("Send"));
    _send->setAccessibleName(QStringLiteral("Send"));
    row->addWidget(_send, 0, Qt::AlignBottom);
    outer->addWidget(inputRow);
    // It stays itself while the coach answers: the keys stay on it, a press asks nothing.
    connect(new RunState(_send, FrameTime::of(_registry).timers, RunState::Ring::onPrimary), &RunState::run, this,
            &CoachChatScreen::sendTyped);
    connect(_input, &ChatInput::sendRequested, this, &CoachChatScreen::sendTyped);

    // Head and tail must be in the layout before restore(), since bubbles are placed relative to
    // them.
    refreshMic();
    refreshHead();
    refreshTail();
    restore();
}

// The flag goes up before stop(), which may still report a result or a status. The callbacks'
// guarded pointer is not yet cleared at this point, so the flag is what keeps them from touching
// widgets on their way out.
CoachChatScreen::~CoachChatScreen()
{
    // What the recogniser still hears has nowhere to go.
    _closing = true;
    if (_listening && _speech)
        _speech->stop();
}

QString CoachChatScreen::inputText() const { return _input->toPlainText(); }

// Setting the text puts the cursor at the start, so it is moved to the end, where the user goes on
// typing after dictation or a stopped question.
void CoachChatScreen::setInputText(const QString &text)
{
    _input->setPlainText(text);
    QTextCursor cursor = _input->textCursor();
    cursor.movePosition(QTextCursor::End);
    _input->setTextCursor(cursor);
}

void CoachChatScreen::restore()
{
    const std::optional<QString> saved = _registry.get<AppDatabase>().getSetting(_chatKey);
    if (!saved)
        return;
    const std::optional<QList<ChatTurn>> turns = decodeConversation(*saved);
    // A conversation that cannot be read is left alone; the next save replaces it.
    if (!turns || turns->isEmpty() || !_messages.isEmpty())
        return;
    _messages = *turns;
    // Gives the encoder behind persist() the turns together with the text they were read from.
    _saved.seed(_messages, *saved);
    // Only the latest turns get their bubbles now; earlier ones as the thread is
    // scrolled up to them.
    _firstShown = std::max<qsizetype>(0, _messages.size() - bubbleBatch);
    // The bubbles stand for the turns from _firstShown on. If a batch were 20, a conversation of
    // 50 turns would start with _firstShown at 30 and the bubbles of turns 30 to 49.
    for (qsizetype i = _firstShown; i < _messages.size(); ++i)
        appendBubble(_messages[i]);
    refreshHead();
    jumpToEnd();
}

void CoachChatScreen::showEarlier()
{
    // Laying out and moving the bar below fire the bar's signals, whose handler calls this method
    // again.
    if (_showingEarlier)
        return;
    _showingEarlier = true;
    QScrollBar *bar = _scroll->verticalScrollBar();
    // Earlier bubbles until there is room to scroll up again, or none are left. At the
    // end of the thread, as it opens or grows, the view only needs to be filled; once
    // the user scrolls up, a screenful stays built above what is in view.
    const auto room = [this] { return _atEnd ? 1 : _scroll->viewport()->height(); };
    // At the end of the thread the room is 1, so the loop runs just while the bar stands at 0 and
    // there is nothing above to scroll to. Away from the end, with a viewport 600 high, it runs
    // until at least 600 pixels lie above the view or the first turn is reached.
    while (_firstShown > 0 && bar->value() < room()) {
        // New bubbles go in above the view, so the distance to the end is what stays the same.
        // With a maximum of 1000 and the bar at 40 it is 960; if the maximum grows to 2200, the
        // bar goes to 1240 and shows the same lines.
        const int fromEnd = bar->maximum() - bar->value();
        const qsizetype first = std::max<qsizetype>(0, _firstShown - bubbleBatch);
        const int at = _thread->indexOf(_head) + 1;
        // Walks from newer to older and inserts at the same place right below the head, so each
        // bubble pushes the later ones down and the order comes out right.
        for (qsizetype i = _firstShown - 1; i >= first; --i)
            _bubbles.prepend(bubbleFor(_messages[i], at));
        _firstShown = first;
        layOutThread(_scroll);
        // What was in view stays in view.
        bar->setValue(bar->maximum() - fromEnd);
    }
    _showingEarlier = false;
}

// Called once an answer has arrived and when a new conversation starts, so a question still
// waiting for its answer is not in the store.
void CoachChatScreen::persist()
{
    _registry.get<AppDatabase>().setSettingUtf8(_chatKey, _saved.encode(_messages));
}

void CoachChatScreen::sendTyped()
{
    // A blank question is dropped, and so is Enter pressed while an answer is awaited; the typed
    // text then stays in the box.
    const QString question = _input->toPlainText().trimmed();
    if (!question.isEmpty() && !_busy)
        ask(question);
}

// Expects that no other request is running and does not check it. sendTyped() does so, and the
// chips and the try-again button are disabled while the screen is busy.
void CoachChatScreen::ask(const QString &question)
{
    // The callback below compares this number with the latest one. If request 7 is stopped, the
    // counter moves to 8, and the result of 7 is dropped when it comes.
    const int request = ++_request;
    _messages.append({true, question});
    appendBubble(_messages.last());
    _busy = true;
    _error.reset();
    _retryQuestion.reset();
    _input->clear();
    refreshHead();
    refreshTail();
    scrollToEnd();

    std::optional<QString> summary;
    // The summary is an extra: if building it throws, the failure is reported and the question
    // goes out without one.
    try {
        if (_summary)
            summary = _summary();
    } catch (...) {
        reportCoachFailure(_registry, QStringLiteral("Coach chat summary"), errorTextOf(std::current_exception()));
    }
    // The question was appended above but is passed on its own, so it is left out of the history.
    const QList<ChatTurn> history = _messages.mid(0, _messages.size() - 1);
    whenFinished(this, CoachRequests::of(_registry).chat(history, question, summary),
                 [this, request, question](QFuture<QString> done) {
                     if (request != _request)
                         return; // stopped or overtaken: neither shown, saved nor logged
                     try {
                         const QString text = done.result();
                         reply(request, question, text);
                     } catch (...) {
                         fail(request, question, std::current_exception());
                     }
                 });
}

// Shows the answer first and stores it afterwards, so trouble in the store cannot hide it. The
// waiting state ends last, through finish().
void CoachChatScreen::reply(int request, const QString &question, const QString &text)
{
    _messages.append({false, text});
    appendBubble(_messages.last());
    CoachingLogEntry entry;
    entry.archerId = activeId(_registry);
    entry.kind = QStringLiteral("chat");
    entry.promptSummary = question;
    entry.response = text;
    entry.createdAt = clockOf(_registry).now();
    // The conversation and its log row go in one commit; a log row that cannot be
    // written leaves the conversation saved. The reply stays shown either way, and a
    // store's failure is reported, not shown.
    std::optional<QString> storeFailure;
    try {
        _registry.get<AppDatabase>().db().transaction([&] {
            persist();
            // Caught inside the transaction's function, so that a failed log row does not leave it
            // as an exception and take the saved conversation with it.
            try {
                _registry.get<CoachingLogRepository>().add(entry);
            } catch (const std::exception &e) {
                storeFailure = QString::fromUtf8(e.what());
            }
        });
    } catch (const std::exception &e) {
        storeFailure = QString::fromUtf8(e.what());
    }
    if (storeFailure)
        reportCoachFailure(_registry, QStringLiteral("Coach chat"), *storeFailure);
    finish(request);
}

// Takes the unanswered question out of the thread again and keeps it for the try-again button,
// which asks it anew through ask(). The stored conversation needs no change, as the question had
// not been saved.
void CoachChatScreen::fail(int request, const QString &question, std::exception_ptr error)
{
    reportCoachFailure(_registry, QStringLiteral("Coach chat"), errorTextOf(error));
    // The last turn is the question unless reply() had already added the answer before something
    // threw; then both stay.
    if (!_messages.isEmpty() && _messages.last().fromUser && _messages.last().text == question) {
        _messages.removeLast();
        removeLastBubble();
    }
    _retryQuestion = question;
    _error = failureMessage(CoachAsk::chat, failureOf(error));
    finish(request);
}

void CoachChatScreen::finish(int request)
{
    if (request == _request)
        _busy = false;
    refreshHead();
    refreshTail();
    scrollToEnd();
}

// Moving the counter on makes the pending result stale, so ask()'s callback ignores it. The
// question goes back into the box to be edited or sent again, and its turn and bubble leave
// together.
void CoachChatScreen::stopWaiting()
{
    ++_request;
    if (!_messages.isEmpty() && _messages.last().fromUser) {
        setInputText(_messages.takeLast().text);
        removeLastBubble();
    }
    _busy = false;
    _error.reset();
    _retryQuestion.reset();
    refreshHead();
    refreshTail();
}

// Clears turns and bubbles and sets _firstShown back, or showEarlier() would look for turns that
// are gone. Saving the empty list replaces the old conversation, so it does not return the next
// time the screen opens. The coaching log is not touched.
void CoachChatScreen::newConversation()
{
    _messages.clear();
    while (!_bubbles.isEmpty())
        removeLastBubble();
    _firstShown = 0;
    _error.reset();
    _retryQuestion.reset();
    refreshHead();
    refreshTail();
    persist();
}

// Drawn from the active archer's coaching log rather than from the open conversation, so it can
// still be offered after a new conversation is started.
std::optional<ChatPrompt> CoachChatScreen::followUp() const
{
    return followUpPrompt(_registry.get<CoachingLogRepository>().forArcher(activeId(_registry)));
}

// Null for a prompt that opens nothing; tapPrompt() has already sent such a prompt as a question.
QWidget *CoachChatScreen::pageFor(ChatPrompt::Opens opens) const
{
    switch (opens) {
    case ChatPrompt::Opens::shotSequence: return PageBuilders::of(_registry).makeShotSequence();
    case ChatPrompt::Opens::commonFaults: return new CommonFaultsScreen;
    case ChatPrompt::Opens::glossaryGuides: return new GlossaryScreen(0);
    case ChatPrompt::Opens::nothing: break;
    }
    return nullptr;
}

void CoachChatScreen::tapPrompt(const ChatPrompt &prompt)
{
    if (prompt.opens == ChatPrompt::Opens::nothing) {
        ask(prompt.question);
        return;
    }
    // The page is built once a stack is known to take it, so none is left without a parent.
    if (NavigationStack *stack = NavigationStack::of(this))
        stack->push(pageFor(prompt.opens));
}

// The kept button covers the usual case of a thread that has turns before and after. The head is
// rebuilt when the thread gets its first turn or loses its last, as when a first question fails.
// An empty thread gets a new head at each call, which also renews the follow-up prompt.
void CoachChatScreen::refreshHead()
{
    // Above a conversation the head is one button, kept as it is but for its state.
    if (_newConversation && !_messages.isEmpty()) {
        _newConversation->setEnabled(!_busy);
        refreshEnabled();
        return;
    }
    const int at = _head ? _thread->indexOf(_head) : 0;
    if (_head) {
        // Deleted later, not at once: a click on a button in this head may be what led here, and
        // that button must outlive its own signal. Hiding takes the old head out of sight
        // meanwhile.
        _head->hide();
        _head->deleteLater();
    }
    _newConversation = nullptr;
    _head = new QWidget;
    _head->setObjectName(QStringLiteral("chatHead"));
    auto *column = new QVBoxLayout(_head);
    column->setContentsMargins(0, 0, 0, 0);
    if (!_messages.isEmpty()) {
        _newConversation = textButton(QStringLiteral("New conversation"), QStringLiteral("add_comment"));
        _newConversation->setObjectName(QStringLiteral("newConversation"));
        _newConversation->setEnabled(!_busy);
        connect(_newConversation, &QPushButton::clicked, this, &CoachChatScreen::newConversation);
        column->addWidget(_newConversation, 0, Qt::AlignRight);
    } else {
        column->addWidget(text(starterText));
        auto *chips = new QWidget;
        auto *flow = new FlowRow(chips, 8, 8);
        QList<std::pair<ChatPrompt, QString>> shown;
        // The prompt drawn from past coaching comes first when there is one, ahead of the fixed
        // list.
        if (const std::optional<ChatPrompt> follow = followUp())
            shown.append({*follow, QStringLiteral("history")});
        for (const ChatPrompt &prompt : chatPrompts())
            shown.append({prompt, prompt.opens == ChatPrompt::Opens::nothing ? QString() : QStringLiteral("menu_book")});
        for (const auto &[prompt, icon] : shown) {
            auto *chip = icon.isEmpty() ? new QPushButton(prompt.label)
                                        : new QPushButton(stockIcon(icon, QPalette::Highlight), prompt.label);
            chip->setObjectName(QStringLiteral("chatChip"));
            chip->setProperty("variant", QStringLiteral("outlined"));
            chip->setEnabled(!_busy);
            // A copy for the click handler, as the list of shown prompts ends with this call.
            const ChatPrompt held = prompt;
            connect(chip, &QPushButton::clicked, this, [this, held] { tapPrompt(held); });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }
    _thread->insertWidget(at, _head);
    refreshEnabled();
}

// Holds the progress line while an answer is awaited, or the error and its button after a failure.
// As with the head, the old tail is deleted later, because its stop or try-again button may be
// running the current call.
void CoachChatScreen::refreshTail()
{
    // An empty tail that stays empty is kept.
    if (_tail && !_busy && !_error && _tail->layout()->count() == 0) {
        refreshEnabled();
        return;
    }
    if (_tail) {
        _tail->hide();
        _tail->deleteLater();
    }
    _progress = nullptr;
    _tryAgain = nullptr;
    _tail = new QWidget;
    _tail->setObjectName(QStringLiteral("chatTail"));
    auto *column = new QVBoxLayout(_tail);
    column->setContentsMargins(0, 0, 0, 0);
    if (_busy) {
        AnalysisProgress::Options options;
        options.message = QStringLiteral("Your coach is thinking\u2026");
        options.compact = true;
        options.onStop = [this] { stopWaiting(); };
        _progress = new AnalysisProgress(options);
        column->addWidget(_progress);
    }
    if (_error) {
        column->addWidget(errorText(*_error, false));
        if (_retryQuestion) {
            _tryAgain = textButton(QStringLiteral("Try again"));
            _tryAgain->setObjectName(QStringLiteral("tryAgain"));
            _tryAgain->setEnabled(!_busy);
            // Copied, because ask() clears _retryQuestion before it is done with the text.
            const QString question = *_retryQuestion;
            connect(_tryAgain, &QPushButton::clicked, this, [this, question] { ask(question); });
            column->addWidget(_tryAgain, 0, Qt::AlignLeft);
        }
    }
    // Before the closing stretch.
    _thread->insertWidget(_thread->count() - 1, _tail);
    refreshEnabled();
}

// The new bubble takes the tail's place and pushes it down. A tail must therefore be in the
// layout: a missing one gives index -1, which would put the bubble after the closing stretch.
void CoachChatScreen::appendBubble(const ChatTurn &turn)
{
    _bubbles.append(bubbleFor(turn, _thread->indexOf(_tail)));
}

// Builds a full-width row with the bubble inside, the user's pushed to the right and the coach's
// to the left by a stretch. It does not touch _bubbles: the caller adds the row at the front or
// the back, whichever fits the place it asked for.
QWidget *CoachChatScreen::bubbleFor(const ChatTurn &turn, int at)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *bubble = new Bubble(turn.fromUser ? &ColorScheme::primaryContainer : &ColorScheme::surfaceContainerHigh);
    bubble->setObjectName(turn.fromUser ? QStringLiteral("userBubble") : QStringLiteral("coachBubble"));
    constexpr int widestBubble = 560;
    constexpr int padX = 12;
    bubble->setMaximumWidth(widestBubble);
    auto *inner = new QVBoxLayout(bubble);
    inner->setContentsMargins(padX, 8, padX, 8);
    // The widest text is the widest bubble less the padding on both sides: 560 - 24 = 536.
    auto *label = new BubbleText(widestBubble - 2 * padX);
    label->setObjectName(QStringLiteral("bubbleText"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    followSchemeColor(label, QPalette::WindowText,
                      turn.fromUser ? &ColorScheme::onPrimaryContainer : &ColorScheme::onSurface);
    // The user's words are shown as typed, markup included, while the coach's are turned into rich
    // text for the bold runs. Format and text are set before the row joins the thread, as the
    // label keeps its first measurements.
    if (turn.fromUser) {
        label->setTextFormat(Qt::PlainText);
        label->setText(turn.text);
    } else {
        label->setTextFormat(Qt::RichText);
        label->setText(coachReplySpan(turn.text));
    }
    inner->addWidget(label);
    if (turn.fromUser) {
        line->addStretch(1);
        line->addWidget(bubble);
    } else {
        line->addWidget(bubble);
        line->addStretch(1);
    }
    _thread->insertWidget(at, row);
    row->show(); // now rather than queued, so that laying the thread out counts it
    return row;
}

// Removes the bubble alone; fail(), stopWaiting() and newConversation() take the matching turns
// out of _messages. Hidden at once, the row no longer takes up space while it waits to be deleted.
void CoachChatScreen::removeLastBubble()
{
    if (_bubbles.isEmpty())
        return;
    QWidget *row = _bubbles.takeLast();
    row->hide();
    row->deleteLater();
}

QList<QLabel *> CoachChatScreen::bubbleTexts() const
{
    QList<QLabel *> labels;
    for (QWidget *row : _bubbles)
        labels.append(row->findChild<QLabel *>(QStringLiteral("bubbleText")));
    return labels;
}

// Empty once the conversation has turns, as the head then holds the new-conversation button
// instead.
QList<QPushButton *> CoachChatScreen::chips() const
{
    return _head ? _head->findChildren<QPushButton *>(QStringLiteral("chatChip")) : QList<QPushButton *>();
}

// Runs at the end of both refreshHead() and refreshTail(), also on their early returns, so send
// and microphone follow _busy after either.
void CoachChatScreen::refreshEnabled()
{
    if (_send)
        RunState::of(_send)->setRunning(_busy);
    if (_mic)
        _mic->setEnabled(!_busy);
}

void CoachChatScreen::refreshMic()
{
    const ColorScheme &scheme = listparts::schemeOf(this);
    if (_listening) {
        const QColor ink = listparts::color(scheme.onError);
        _mic->setIcon(stockIcon(QStringLiteral("mic"), ink));
        _mic->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-color: %1; }")
                                .arg(listparts::color(scheme.error).name(), ink.name()));
        _mic->setToolTip(QStringLiteral("Stop listening"));
    } else {
        _mic->setIcon(stockIcon(QStringLiteral("mic_outlined"), &ColorScheme::onPrimary));
        _mic->setStyleSheet(QString());
        _mic->setToolTip(QStringLiteral("Speak your question"));
    }
    _mic->setAccessibleName(_mic->toolTip());
    _input->setPlaceholderText(_listening ? QStringLiteral("Listening...") : QStringLiteral("Ask a question..."));
}

// Does nothing when the state is unchanged, so the recogniser may report the end of listening more
// than once, or after the user has already stopped it.
void CoachChatScreen::setListening(bool listening)
{
    if (_closing || listening == _listening)
        return;
    _listening = listening;
    refreshMic();
}

// A press stops listening if it is on. Otherwise the first press prepares the recogniser and
// starts once that succeeds, and later presses start directly. After a failed preparation
// _speechReady stays false, so the next press tries again.
void CoachChatScreen::toggleListening()
{
    if (_listening) {
        if (_speech)
            _speech->stop();
        setListening(false);
        return;
    }
    if (_speechReady) {
        startListening();
        return;
    }
    if (!_speech) {
        showMessageBar(this, voiceUnavailable, 4000);
        return;
    }
    // The recogniser keeps these callbacks and may call them after the screen is gone; the guarded
    // pointer is null by then.
    QPointer<CoachChatScreen> self(this);
    QFuture<bool> ready;
    try {
        ready = _speech->initialize(
            this, [self](const SpeechError &) { if (self) self->setListening(false); },
            [self](const QString &status) {
                if (self && (status == SpeechStatus::notListening || status == SpeechStatus::done))
                    self->setListening(false);
            });
    } catch (const std::exception &) {
        showMessageBar(this, voiceUnavailable, 4000);
        return;
    }
    whenFinished(this, ready, [this](QFuture<bool> done) {
        try {
            _speechReady = done.result();
        } catch (const std::exception &) {
            _speechReady = false;
        }
        if (!_speechReady) {
            showMessageBar(this, voiceUnavailable, 4000);
            return;
        }
        startListening();
    });
}

void CoachChatScreen::startListening()
{
    if (!_speech || _speech->isListening())
        return;
    ListenOptions options;
    options.mode = ListenMode::dictation;
    options.partialResults = true;
    QPointer<CoachChatScreen> self(this);
    try {
        // Set before listen(), so that an end or error reported during that call switches it off
        // again instead of being overwritten afterwards.
        setListening(true);
        // Each result, partial ones too, replaces the question box's text; nothing is sent.
        _speech->listen(
            [self](const SpeechResult &result) {
                if (self && !self->_closing)
                    self->setInputText(result.words);
            },
            options);
    } catch (const NoMicrophoneSpeechError &) {
        setListening(false);
        showMessageBar(this, noMicrophone, 4000);
    } catch (const SpeechRecognizerError &) {
        setListening(false);
        showMessageBar(this, voiceUnavailable, 4000);
    }
}

// Used when a saved conversation opens: goes to the end without an animation. It waits for the
// event loop, so the screen can take its real size before the range is worked out.
void CoachChatScreen::jumpToEnd()
{
    QTimer::singleShot(0, this, [this] {
        layOutThread(_scroll);
        QScrollBar *bar = _scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
        showEarlier(); // a short end leaves room above it
    });
}

void CoachChatScreen::scrollToEnd()
{
    QTimer::singleShot(0, this, [this] {
        layOutThread(_scroll);
        QScrollBar *bar = _scroll->verticalScrollBar();
        // A new message can arrive while the last scroll still runs; two animations would pull the
        // bar to and fro.
        if (_toEnd)
            _toEnd->stop();
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(250);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(bar->value());
        animation->setEndValue(bar->maximum());
        // Bubbles still settling move the end along.
        QObject::connect(bar, &QScrollBar::rangeChanged, animation,
                         [animation](int, int maximum) { animation->setEndValue(maximum); });
        // The end may have moved during the last step, so the bar is set to the maximum of that
        // moment. A scroll stopped for a newer one does not send this signal.
        QObject::connect(animation, &QAbstractAnimation::finished, bar, [bar] { bar->setValue(bar->maximum()); });
        _toEnd = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}
