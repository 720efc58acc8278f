/*
 * Draws two pages: a list of saved matches with a form for starting one, and a page that scores a
 * single match. Both work on the same match repository by reference; the list redraws when the
 * repository signals a change, while the match page keeps its own copy of the match. On that page
 * a tap asks the match model for a new value, and set() keeps it, redraws the page and then saves
 * it. The scoring rules stay in the model, and the page itself decides only whose arrow comes
 * next.
 */
#include "features/scoring/ui/results/match_play_screen.h"

#include "data/archer_repository.h"
#include "data/match_repository.h"
#include "features/scoring/results/round_shape.h"
#include "features/scoring/ui/results/results_page_parts.h"
#include "platform/ui/desktop_share_sheet.h"
#include "support/error_log.h"
#include "support/service_registry.h"
#include "theme/ui/theme_follower.h"
#include "widgets/form_controls.h"
#include "widgets/keyboard/destructive_controls.h"
#include "widgets/message_bar.h"
#include "widgets/text_case.h"
#include "widgets/keyboard/tap_keys.h"
#include "widgets/typed_input.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Zero always reads as M, so an empty slot must not send its filler 0 through here.
QString arrowText(int value)
{
    return value == 0 ? QStringLiteral("M") : QString::number(value);
}

QString explanation(MatchStyle style)
{
    return style == MatchStyle::recurveSets
               ? QStringLiteral("Each end is a set: the higher end wins it (2 set points), a tie gives 1 each. First to "
                                "6 set points wins. At 5-5 after five sets, one arrow each decides it.")
               : QStringLiteral("Five ends and every arrow counts towards one total; the higher total wins. If the "
                                "totals are level, one arrow each decides it.");
}

// Hands back three linked objects: the scroll area as the result, and its body and column through
// the two pointers, which must not be null. Callers parent their widgets to the body and add them
// to the column.
QScrollArea *scrollingColumn(QWidget *owner, QWidget **body, QVBoxLayout **column)
{
    auto *scroll = new QScrollArea(owner);
    // Lets the body follow the width of the viewport, so word-wrapped labels wrap instead of
    // forcing a fixed size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    *body = new QWidget(scroll);
    *column = new QVBoxLayout(*body);
    (*column)->setContentsMargins(16, 8, 16, 16);
    scroll->setWidget(*body);
    return scroll;
}

// A saved match in the list; a click opens it.
class MatchCard : public QFrame
{
public:
    MatchCard(const MatchRecord &record, std::function<void()> open, std::function<void()> remove, QWidget *parent)
        : QFrame(parent), _open(std::move(open))
    {
        setProperty("role", QStringLiteral("card"));
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("match-card"));
        TapKeys::install(this, [this] { _open(); });
        auto *row = new QHBoxLayout(this);
        // This tests whether there is a winner at all, not whether A won: a match won by B also
        // gets the star, and only an undecided one gets the other sign.
        auto *icon = new QLabel(record.match.aWon() ? QStringLiteral("\u2605") : QStringLiteral("\u25F7"), this);
        icon->setObjectName(record.match.aWon() ? QStringLiteral("decided") : QStringLiteral("pending"));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(record.match.aName + QStringLiteral(" v ") + record.match.bName, this);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        texts->addWidget(title);
        auto *subtitle = makeMutedLabel(formatDate(record.startedAt, DatePattern::mediumDateShortTime)
                                            + QStringLiteral(" \u00b7 ") + matchStyleLabel(record.match.style)
                                            + QLatin1Char('\n') + record.match.status(),
                                        this);
        subtitle->setObjectName(QStringLiteral("match-subtitle"));
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        auto *del = new QToolButton(this);
        del->setText(QStringLiteral("\u2715"));
        del->setToolTip(QStringLiteral("Delete"));
        del->setAccessibleName(QStringLiteral("Delete"));
        DestructiveControls::mark(del);
        followSchemeColor(del, QPalette::ButtonText, &ColorScheme::error);
        // The button takes its own left clicks, so deleting does not also reach the card's release
        // handler and open the match.
        connect(del, &QToolButton::clicked, this, [remove = std::move(remove)] { remove(); });
        row->addWidget(del);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must land inside the card, so dragging off it before letting go cancels the
        // tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _open();
    }

private:
    std::function<void()> _open;
};

// One arrow slot: filled, empty or next to fill.
QLabel *slot(int value, bool filled, bool next, QWidget *parent)
{
    // The value counts only when the slot is filled; callers pass 0 as a filler for an empty one.
    auto *label = new QLabel(filled ? arrowText(value) : QString(), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(38, 38);
    const QPalette pal = parent->palette();
    // Colour tells filled from empty, and border width marks the turn: 3 px for the next slot, 2
    // px for a filled one, 1 px for an empty one that is not next.
    const QString colour = filled ? pal.color(QPalette::Highlight).name() : pal.color(QPalette::Mid).name();
    label->setStyleSheet(QStringLiteral("QLabel { border: %1px solid %2; border-radius: 6px; font-weight: bold; }")
                             .arg(next ? 3 : (filled ? 2 : 1))
                             .arg(colour));
    return label;
}

} // namespace

// Builds the form first and the list last, because rebuildList() needs _list and _listHost to
// exist. After this first fill, the list is redrawn only through the repository's changed signal.
MatchPlayScreen::MatchPlayScreen(ServiceRegistry &registry, QWidget *parent)
    : QWidget(parent), _matches(registry.get<MatchRepository>())
{
    const ArcherRepository &archers = registry.get<ArcherRepository>();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(makeResultsBar(QStringLiteral("Match play"), ResultsGlyph::match, {}, this));
    QWidget *body = nullptr;
    QVBoxLayout *column = nullptr;
    outer->addWidget(scrollingColumn(this, &body, &column), 1);

    auto *names = new QHBoxLayout;
    // Captures the constructor's locals by reference, so it must not be kept or called after the
    // constructor returns.
    const auto field = [&](const QString &label, const QString &text, const QString &name) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(label, body));
        auto *edit = new QLineEdit(text, body);
        edit->setObjectName(name);
        edit->setInputMethodHints(Qt::ImhNoAutoUppercase);
        capitalizeWordsAsTyped(edit);
        box->addWidget(edit);
        names->addLayout(box, 1);
        return edit;
    };
    const auto active = archers.active();
    // With no active archer the field starts empty, and start() then falls back to "Me".
    _you = field(QStringLiteral("You"), active ? active->name : QString(), QStringLiteral("you"));
    names->addWidget(new QLabel(QStringLiteral("v"), body), 0, Qt::AlignBottom);
    _opponent = field(QStringLiteral("Opponent"), QString(), QStringLiteral("opponent"));
    column->addLayout(names);

    // The position of a choice is cast straight to MatchStyle, here and in start(), so the labels
    // must stay in the order of the enum's values. The first one is selected at the start, which
    // is why the explanation below begins with recurve sets.
    _style = new ChoiceRow({matchStyleLabel(MatchStyle::recurveSets), matchStyleLabel(MatchStyle::compoundCumulative)}, 0,
                           QStringLiteral("segment"), body);
    _style->setObjectName(QStringLiteral("style"));
    column->addWidget(_style);
    _explanation = makeMutedLabel(explanation(MatchStyle::recurveSets), body);
    column->addWidget(_explanation);
    connect(_style, &ChoiceRow::chosen, this,
            [this](int index) { _explanation->setText(explanation(MatchStyle(index))); });
    auto *startButton = new QPushButton(QStringLiteral("\u25B6  Start match"), body);
    startButton->setObjectName(QStringLiteral("start"));
    connect(startButton, &QPushButton::clicked, this, &MatchPlayScreen::start);
    column->addWidget(startButton);

    column->addWidget(new SectionHeader(QStringLiteral("Your matches"), nullptr, body));
    _listHost = new QWidget(body);
    _list = new QVBoxLayout(_listHost);
    _list->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_listHost);
    column->addStretch(1);

    connect(&_matches, &MatchRepository::changed, this, &MatchPlayScreen::rebuildList);
    rebuildList();
}

// Throws away the old cards and makes new ones from the repository, so no card has to be updated
// in place. An empty repository gives a note instead of cards.
void MatchPlayScreen::rebuildList()
{
    clearResultsLayout(_list);
    if (_matches.matches().isEmpty()) {
        _list->addWidget(new SectionNote(
            QStringLiteral("Matches you start are saved here, so you can come back to one."), _listHost));
        return;
    }
    for (const MatchRecord &record : _matches.matches()) {
        // The callbacks run long after the loop, so they hold copies: the id is enough to open a
        // match, since MatchScreen looks it up again, while deleting also needs the names for its
        // question.
        const qint64 id = record.id;
        _list->addWidget(new MatchCard(
            record, [this, id] { pushResultsPage(this, new MatchScreen(_matches, id)); },
            [this, record] { deleteMatch(record); }, _listHost));
    }
}

// Saves the match before opening it, because MatchScreen finds its match in the repository by id.
void MatchPlayScreen::start()
{
    MatchPlay match;
    match.style = MatchStyle(_style->current());
    // A name made only of spaces counts as blank and gets the default; otherwise the spaces around
    // it are trimmed.
    match.aName = _you->text().trimmed().isEmpty() ? QStringLiteral("Me") : _you->text().trimmed();
    match.bName = _opponent->text().trimmed().isEmpty() ? QStringLiteral("Opponent") : _opponent->text().trimmed();
    match.arrowsPerEnd = 3;
    qint64 id = 0;
    try {
        id = _matches.add(match);
    } catch (const std::exception &) {
        // The form is left as typed after a failed save, so the user can press Start again.
        showMessageBar(this, QStringLiteral("Couldn't save the match."));
        return;
    }
    // The names are the match's now: nothing typed here is left unsaved.
    forgetTypedInput(this);
    // On a hidden screen the match is still created and saved; only the page for it is not opened.
    if (isVisible())
        pushResultsPage(this, new MatchScreen(_matches, id));
}

// The question's text is built right away from the record, but the answer may come later. The
// callback therefore holds the id by value, not the reference, and a guarded pointer that turns
// null if this screen is destroyed first.
void MatchPlayScreen::deleteMatch(const MatchRecord &record)
{
    QPointer<MatchPlayScreen> guard(this);
    const qint64 id = record.id;
    confirmDelete(this, QStringLiteral("Delete this match?"),
                  record.match.aName + QStringLiteral(" v ") + record.match.bName + QStringLiteral(" will be removed."),
                  [guard, id](bool confirmed) {
                      if (!confirmed || !guard)
                          return;
                      try {
                          // Nothing is redrawn here: the card goes when the repository signals its
                          // change and rebuildList() runs.
                          guard->_matches.remove(id);
                      } catch (const std::exception &) {
                          showMessageBar(guard, QStringLiteral("Couldn't delete the match."));
                      }
                  });
}

// Copies the match with the given id out of the repository. If there is none, _match stays empty
// and the page shows only a notice; _body and _column then stay null, so rebuild() must not be
// called on such a page.
MatchScreen::MatchScreen(MatchRepository &matches, qint64 id, QWidget *parent)
    : QWidget(parent), _matches(matches), _id(id)
{
    for (const MatchRecord &record : _matches.matches()) {
        if (record.id == id)
            _match = record.match;
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (!_match) {
        outer->addWidget(makeResultsBar(QStringLiteral("Match"), ResultsGlyph::match, {}, this));
        auto *gone = new QLabel(QStringLiteral("This match is gone."), this);
        gone->setAlignment(Qt::AlignCenter);
        gone->setObjectName(QStringLiteral("gone"));
        outer->addWidget(gone, 1);
        return;
    }
    outer->addWidget(makeResultsBar(_match->aName + QStringLiteral(" v ") + _match->bName, ResultsGlyph::match,
                                    {makeBarAction(QStringLiteral("Share"), QStringLiteral("Share"), [this] { share(); })},
                                    this));
    outer->addWidget(scrollingColumn(this, &_body, &_column), 1);
    rebuild();
}

// Changes only whose arrow is entered next. The side is a state of this page and is not saved with
// the match.
void MatchScreen::setSide(bool sideA)
{
    _side = sideA;
    rebuild();
}

// Lets the model add the arrow, then works out the next side from the difference between the old
// and new match before set() replaces the old one.
void MatchScreen::arrow(int value)
{
    if (!_match)
        return;
    const MatchPlay next = _match->addArrow(_side, value);
    // An unchanged match means the model did not take the arrow, so the side stays and nothing is
    // saved.
    if (next == *_match)
        return;
    // A grown list of ends is the sign that this arrow completed an end.
    const bool endClosed = next.ends.size() != _match->ends.size();
    const QList<int> &draft = _side ? next.draftA : next.draftB;
    // A full draft with the end still open passes the turn on. With three arrows per end, A's
    // third arrow switches to B if B still has arrows to shoot.
    if (draft.size() >= next.arrowsPerEnd && !endClosed)
        _side = !_side;
    // Each new end starts with A, whoever shot the last arrow.
    if (endClosed)
        _side = true;
    // An undecided shoot-off overrides the choice above: A shoots until A has an arrow, then B.
    // The test is for presence, not value, so a miss by A, stored as 0, still passes the turn to
    // B.
    if (next.needsShootOff() && !next.aWon())
        _side = !next.shootOff || !next.shootOff->a;
    set(next);
}

// The selected side is passed to the model and stays selected afterwards, so a corrected arrow can
// be entered for the same archer.
void MatchScreen::undo()
{
    if (_match)
        set(_match->undo(_side));
}

// Settles a level shoot-off; rebuild() offers the buttons for it only while the model awaits that
// decision.
void MatchScreen::closer(bool aCloser)
{
    if (_match)
        set(_match->withCloser(aCloser));
}

void MatchScreen::fixLastEnd()
{
    if (_match)
        set(_match->reopenLastEnd());
}

void MatchScreen::share()
{
    if (!_match)
        return;
    try {
        // Only a copy to the clipboard gets a message, since nothing else on screen would show
        // that it happened.
        if (appShareSheet().shareText(this, _match->shareText(), _match->aName + QStringLiteral(" v ") + _match->bName)
            == TextShared::toClipboard)
            showMessageBar(this, QStringLiteral("Copied the result to the clipboard."));
    } catch (const std::exception &) {
        showMessageBar(this, QStringLiteral("Couldn't share the match. Try again."));
    }
}

// The one path by which a changed match reaches the page and the repository. Memory and screen are
// updated before saving, so a failed save is reported but does not take back the change. Each save
// writes the whole match, so the next one that succeeds also stores what an earlier failure left
// out.
void MatchScreen::set(const MatchPlay &next)
{
    _match = next;
    rebuild();
    try {
        _matches.update(_id, next);
    } catch (const std::exception &error) {
        ErrorLog::record(QStringLiteral("Saving a match"), error);
        showMessageBar(this, QStringLiteral("Couldn't save the match."));
    }
}

// Redraws the whole column from _match and _side: the score, the finished ends, then either the
// controls for entering arrows or, once decided, the share and fix buttons. _match must hold a
// value and the column must exist.
void MatchScreen::rebuild()
{
    clearResultsLayout(_column);
    const MatchPlay &m = *_match;
    // Either winner counts as decided; only a missing result keeps the entry controls on the page.
    const bool decided = m.aWon().has_value();

    QFrame *scoreCard = makeResultsCard(_body);
    if (decided) {
        scoreCard->setAutoFillBackground(true);
        QPalette p = scoreCard->palette();
        p.setColor(QPalette::Window, p.color(QPalette::Highlight).lighter(160));
        scoreCard->setPalette(p);
        // QLabel derives from QFrame, so this rule also colours the labels inside the card. That
        // is why their text is set to white further down.
        scoreCard->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 12px; }")
                                     .arg(p.color(QPalette::Highlight).name()));
    }
    auto *score = new QLabel(m.scoreLine(), scoreCard);
    score->setObjectName(QStringLiteral("match-score"));
    QFont f = score->font();
    f.setPointSizeF(f.pointSizeF() * 1.35);
    f.setBold(true);
    score->setFont(f);
    score->setWordWrap(true);
    auto *status = new QLabel(m.status(), scoreCard);
    status->setObjectName(QStringLiteral("match-status"));
    status->setWordWrap(true);
    if (decided) {
        score->setStyleSheet(QStringLiteral("color: white;"));
        status->setStyleSheet(QStringLiteral("color: white;"));
    }
    scoreCard->layout()->addWidget(score);
    scoreCard->layout()->addWidget(status);
    _column->addWidget(scoreCard);

    if (!m.ends.isEmpty()) {
        _column->addWidget(new SectionHeader(QStringLiteral("Ends"), nullptr, _body));
        for (int i = 0; i < m.ends.size(); ++i) {
            const MatchEnd &end = m.ends[i];
            QFrame *card = makeResultsCard(_body);
            auto *row = new QHBoxLayout;
            auto *number = new QLabel(QString::number(i + 1), card);
            QFont nf = number->font();
            nf.setBold(true);
            number->setFont(nf);
            row->addWidget(number);
            // Formats one archer's end: the arrows 10, 9 and 0 with a total of 19 give "Name: 10 9
            // M = 19". The total comes from the model and is not added up here.
            const auto line = [](const QString &name, const QList<int> &values, int total) {
                QStringList parts;
                for (int v : values)
                    parts.append(arrowText(v));
                return name + QStringLiteral(": ") + parts.join(QLatin1Char(' ')) + QStringLiteral(" = ")
                       + QString::number(total);
            };
            auto *lines = new QLabel(line(m.aName, end.a, end.totalA()) + QLatin1Char('\n')
                                         + line(m.bName, end.b, end.totalB()),
                                     card);
            row->addWidget(lines, 1);
            // Only the set system gives points per end, for example 2-0 for a won set or 1-1 for a
            // tie; in the cumulative style the totals say it all.
            if (m.style == MatchStyle::recurveSets) {
                const auto [pa, pb] = end.setPoints();
                row->addWidget(new QLabel(QStringLiteral("%1-%2").arg(pa).arg(pb), card));
            }
            // The cast relies on makeResultsCard() giving the card a QVBoxLayout.
            static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
            _column->addWidget(card);
        }
    }

    if (!decided) {
        const bool shootOff = m.needsShootOff();
        _column->addWidget(new SectionHeader(shootOff ? QStringLiteral("Shoot-off")
                                                      : QStringLiteral("End %1").arg(m.endNumber()),
                                             nullptr, _body));
        // One row per archer: the name in column 0 and the slots from column 1 on.
        auto *slotGrid = new QGridLayout;
        for (int side = 0; side < 2; ++side) {
            const bool isA = side == 0;
            slotGrid->addWidget(new QLabel(isA ? m.aName : m.bName, _body), side, 0);
            if (shootOff) {
                // A shoot-off has a single slot per archer. It is empty until that archer has an
                // arrow, and a stored 0 is a miss that fills it.
                const std::optional<int> v = m.shootOff ? (isA ? m.shootOff->a : m.shootOff->b) : std::nullopt;
                slotGrid->addWidget(slot(v.value_or(0), v.has_value(), !v.has_value() && _side == isA, _body), side, 1);
            } else {
                const QList<int> &draft = isA ? m.draftA : m.draftB;
                for (int i = 0; i < m.arrowsPerEnd; ++i) {
                    // With two of three arrows drafted, slots 0 and 1 are filled and slot 2 is
                    // marked as next, but only for the selected side. A full draft has no next
                    // slot.
                    const bool filled = i < draft.size();
                    slotGrid->addWidget(slot(filled ? draft[i] : 0, filled, i == draft.size() && _side == isA, _body),
                                        side, i + 1);
                }
            }
        }
        // Stretches the first column after the slots, column 4 for three arrows, so the slots stay
        // together on the left.
        slotGrid->setColumnStretch(m.arrowsPerEnd + 1, 1);
        _column->addLayout(slotGrid);

        // While the shoot-off is level, the two closer buttons replace the side choice and the
        // keypad, so no further arrow can be entered from the page.
        if (m.awaitingCloser()) {
            _column->addWidget(new QLabel(QStringLiteral("Level. Who was closer to the centre?"), _body));
            auto *row = new QHBoxLayout;
            for (bool a : {true, false}) {
                auto *button = new QPushButton((a ? m.aName : m.bName) + QStringLiteral(" was closer"), _body);
                button->setObjectName(a ? QStringLiteral("closer-a") : QStringLiteral("closer-b"));
                connect(button, &QPushButton::clicked, this, [this, a] { closer(a); });
                row->addWidget(button);
            }
            _column->addLayout(row);
        } else {
            // Position 0 stands for A and 1 for B, the same mapping the handler below turns back
            // into a side.
            auto *sides = new ChoiceRow({m.aName, m.bName}, _side ? 0 : 1, QStringLiteral("segment"), _body);
            sides->setObjectName(QStringLiteral("side"));
            connect(sides, &ChoiceRow::chosen, this, [this](int i) { setSide(i == 0); });
            _column->addWidget(sides);
            auto *keypad = new QGridLayout;
            // Eleven keys in rows of six put 10 to 5 in the first row and 4 to M in the second,
            // columns 0 to 4. That leaves row 1, column 5 for Undo; another key here would land on
            // it.
            const QList<int> values{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
            for (int i = 0; i < values.size(); ++i) {
                const int v = values[i];
                auto *key = new QPushButton(arrowText(v), _body);
                // Named by number, so the key labelled M is "arrow-0".
                key->setObjectName(QStringLiteral("arrow-%1").arg(v));
                key->setMinimumHeight(40);
                connect(key, &QPushButton::clicked, this, [this, v] { arrow(v); });
                keypad->addWidget(key, i / 6, i % 6);
            }
            auto *undoButton = new QPushButton(QStringLiteral("\u232B Undo"), _body);
            undoButton->setObjectName(QStringLiteral("undo"));
            undoButton->setMinimumHeight(40);
            connect(undoButton, &QPushButton::clicked, this, &MatchScreen::undo);
            keypad->addWidget(undoButton, 1, 5);
            _column->addLayout(keypad);
            _column->addWidget(makeMutedLabel(
                QStringLiteral("Tap each arrow's score for the archer shown, M for a miss. X counts as 10."), _body));
        }
    } else {
        auto *shareButton = new QPushButton(QStringLiteral("Share result"), _body);
        shareButton->setObjectName(QStringLiteral("share-result"));
        connect(shareButton, &QPushButton::clicked, this, &MatchScreen::share);
        _column->addWidget(shareButton);
        // Reopening the last end is offered only if the match was decided without a shoot-off.
        if (!m.shootOff) {
            auto *fix = new QPushButton(QStringLiteral("Fix the last end"), _body);
            fix->setObjectName(QStringLiteral("fix-last-end"));
            fix->setProperty("variant", QStringLiteral("text"));
            connect(fix, &QPushButton::clicked, this, &MatchScreen::fixLastEnd);
            _column->addWidget(fix);
        }
    }
    _column->addStretch(1);
}
