// The program's normal scoring paths write no debug lines to the terminal.
#include "features/scoring/ui/cards/end_scorecard_screen.h"
#include "features/scoring/ui/cards/scorecard_screen.h"

#include "ui/scoring/score_fixture.h"

#include <QAbstractButton>

namespace {

// Collects the debug lines written while it lives.
class DebugLines
{
public:
    // The handler goes in before the list is cleared, so lines left by an earlier object are not
    // counted.
    DebugLines() : _previous(qInstallMessageHandler(&DebugLines::handle)) { lines().clear(); }
    ~DebugLines() { qInstallMessageHandler(_previous); }
    QStringList seen() const { return lines(); }

private:
    // A Qt message handler is a plain function pointer with no object behind it, so the list is
    // static and shared by all instances.
    static QStringList &lines()
    {
        static QStringList written;
        return written;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        // Warnings and other types are dropped here, neither kept nor passed on to the previous
        // handler.
        if (type == QtDebugMsg)
            lines() << text;
    }
    QtMessageHandler _previous;
};

QAbstractButton *valueButton(QWidget *card, const QString &text)
{
    // The search covers all descendants named "value"; hidden ones are skipped, and null means no
    // visible match.
    for (QAbstractButton *b : card->findChildren<QAbstractButton *>(QStringLiteral("value")))
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

using FirstContactQuiet = ScoreFixture;

// Two ends scored by clicks on a ring card, a 3D card scored, both rounds finished.
TEST_F(FirstContactQuiet, ScoringRoundsWritesNoDebugLines)
{
    const ShootRound ring = makeRound(QStringLiteral("wa18"), {QStringLiteral("Ann")}, 20);
    const ShootRound threeD = makeRound(QStringLiteral("3d"), {QStringLiteral("Ann")}, 20);
    // Installed after the rounds are made, so only output from the cards and from finishing the
    // rounds counts.
    const DebugLines debug;
    {
        EndScorecardScreen card(registry, ring.id);
        card.resize(1280, 800);
        card.show();
        QApplication::processEvents();
        for (int end = 0; end < 2; ++end) {
            for (int arrow = 0; arrow < 3; ++arrow) {
                QAbstractButton *nine = valueButton(&card, QStringLiteral("9"));
                ASSERT_NE(nine, nullptr);
                nine->click();
            }
            // Stopping the timer and emitting its timeout by hand moves on without the wait, and
            // the real timeout cannot fire as well.
            card.advanceTimer()->stop();
            emit card.advanceTimer()->timeout({});
        }
        // Two ends of three arrows give 6, which proves the clicks really scored.
        EXPECT_EQ(fresh(ring.id).archers[0].arrowsShot(), 6);
    }
    {
        ScorecardScreen card(registry, threeD.id);
        card.show();
        rounds->setScore(threeD.archers[0].id, 0, 10);
        QApplication::processEvents();
    }
    rounds->finishRound(ring.id);
    rounds->finishRound(threeD.id);
    QApplication::processEvents();
    EXPECT_TRUE(debug.seen().isEmpty()) << debug.seen().join(QLatin1Char('\n')).toStdString();
}

} // namespace
