// Tuning texts as read: the fletching tip of a tear step, the "nock" word clear of the
// tear drawing, and Home's tuning card naming only the steps its session asks.

#include "features/tuning/tuning_path.h"
#include "features/tuning/ui/tuning_diagrams.h"
#include "features/tuning/ui/tuning_path_card.h"
#include "features/tuning/ui/tuning_session_screen.h"
#include "ui/tuning/tune_fixture.h"

#include <QPainter>

namespace {

// Tests the words an archer reads on real tuning widgets built over the fixture's database. The
// fixture tests store an archer's style, bow and sometimes an arrow first, then build the widget
// and compare its visible labels. The diagram test needs no stores: it paints the tear and its
// label into separate images and compares their pixels.
class FinishTuningTexts : public TuneFixture
{
protected:
    BowProfile bowOf(const QString &style)
    {
        // The style is saved before makeActive runs, because makeActive reads the active archer
        // back and saves it again. Saving this older copy afterwards would write its earlier bow
        // and arrow ids over the new ones.
        ArcherProfile archer = addArcher();
        archer.style = style;
        stores.archers->save(archer);
        const BowProfile bow = addBow();
        makeActive(bow.id, std::nullopt);
        return bow;
    }
    TuningSession fresh(const BowProfile &bow, const QString &workflow)
    {
        TuningSession session;
        session.bowId = *bow.id;
        session.workflow = workflow;
        session.startedAt = clock.now();
        return session;
    }
};

TEST_F(FinishTuningTexts, TheFletchingTipNamesTheVanesOnce)
{
    struct Case
    {
        std::optional<QString> style;
        QString start;
    };
    const std::vector<Case> cases{
        {QStringLiteral("straight"), QStringLiteral("Reading for 3 vanes, straight: the small slits the vanes cut are "
                                                    "expected and ignored")},
        {QStringLiteral("offset"), QStringLiteral("Reading for 3 vanes, offset: the small slits the vanes cut are "
                                                  "expected, and offset vanes spin the arrow")},
        {std::nullopt, QStringLiteral("Reading for 3 vanes: the small slits the vanes cut are expected and ignored")},
    };
    const BowProfile bow = bowOf(QStringLiteral("Compound"));
    for (const Case &c : cases) {
        // Each case stores another arrow and points the active archer at it before the screen is
        // built. With no style, the expected text goes from "3 vanes" straight to the colon.
        const ArrowProfile arrow = addArrow(3, c.style);
        makeActive(bow.id, arrow.id);
        auto *screen = new TuningSessionScreen(registry, fresh(bow, QStringLiteral("paper")));
        Host host(screen);
        const QStringList tip = texts(screen, QStringLiteral("fletching-tip"));
        ASSERT_EQ(tip.size(), 1);
        EXPECT_TRUE(tip.first().startsWith(c.start)) << tip.first().toStdString();
        EXPECT_FALSE(tip.first().contains(QStringLiteral("vanes vanes")));
    }
    // The last case's arrow is still active here, so the pictures show the tip for an arrow
    // without a vane style.
    screenshots(QStringLiteral("finish_fletching_tip"),
                [&] { return new TuningSessionScreen(registry, fresh(bow, QStringLiteral("paper"))); }, {480, 1400});
}

// The word drawn alone and the drawing without it never share a pixel.
TEST(FinishTearDiagrams, TheNockWordStaysClearOfTheTear)
{
    const QStringList options{QStringLiteral("Nock high"),       QStringLiteral("Nock low"),
                              QStringLiteral("Nock left"),       QStringLiteral("Nock right"),
                              QStringLiteral("Nock high-left"),  QStringLiteral("Nock high-right"),
                              QStringLiteral("Nock low-left"),   QStringLiteral("Nock low-right"),
                              QStringLiteral("Diagonal")};
    const QColor paper(Qt::white);
    // Whatever is painted in a transparent colour leaves the white paper as it was, so one call
    // can render the drawing alone and another the word alone. Antialiased edges blend with the
    // paper and count as touched pixels too.
    const auto draw = [&](const QString &option, double size, QColor ink, QColor accent) {
        QImage image(qRound(size), qRound(size), QImage::Format_ARGB32);
        image.fill(paper);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        DiagramPainter::paint(painter, StepDiagram::paperTear, option, size, StepDiagramColors{ink, accent, paper});
        return image;
    };
    for (const double size : {80.0, 84.0}) {
        for (const QString &option : options) {
            const QImage drawing = draw(option, size, Qt::black, Qt::transparent);
            const QImage word = draw(option, size, Qt::transparent, Qt::red);
            int wordPixels = 0, shared = 0;
            for (int y = 0; y < drawing.height(); ++y)
                for (int x = 0; x < drawing.width(); ++x) {
                    const bool inked = drawing.pixelColor(x, y) != paper;
                    const bool worded = word.pixelColor(x, y) != paper;
                    wordPixels += worded;
                    shared += inked && worded;
                }
            // Guards the next check: a word that was not painted at all would share no pixels and
            // pass.
            EXPECT_GT(wordPixels, 20) << option.toStdString();
            EXPECT_EQ(shared, 0) << option.toStdString() << " at " << size;
            // The word stays 2 inside the square.
            const QRectF box = DiagramPainter::_tearLabel(*DiagramPainter::_dir(option), size, QSizeF(24, 13));
            // In the 80 square the label's box has to lie between 2 and 78 on both axes; in the 84
            // square the upper limit is 82.
            EXPECT_GE(box.left(), 2.0);
            EXPECT_GE(box.top(), 2.0);
            EXPECT_LE(box.right(), size - 2);
            EXPECT_LE(box.bottom(), size - 2);
        }
    }
}

TEST_F(FinishTuningTexts, HomesCardNamesOnlyTheStepsItsSessionAsks)
{
    struct Case
    {
        QString style;
        BowKind kind;
        // True if the summary must mention cam timing and the peep, false if it must not; the
        // checks compare against it, so both outcomes are tested.
        bool names;
    };
    for (const Case &c : {Case{QStringLiteral("Recurve (Olympic)"), BowKind::noCams, false},
                          Case{QStringLiteral("Barebow"), BowKind::noCams, false},
                          Case{QStringLiteral("Compound"), BowKind::compound, true}}) {
        ArcherProfile archer = addArcher();
        archer.style = c.style;
        stores.archers->save(archer);
        const BowProfile bow = addBow();
        makeActive(bow.id, std::nullopt);
        // The test owns the card and shows it without a Host, since texts() counts visible labels
        // only.
        std::unique_ptr<QWidget> card(PageBuilders::of(registry).tuningPathCard(bow, {}));
        ASSERT_NE(card, nullptr);
        card->resize(480, 300);
        card->show();
        const QStringList summary = texts(card.get(), QStringLiteral("path-summary"));
        ASSERT_EQ(summary.size(), 1);
        EXPECT_EQ(summary.first().contains(QStringLiteral("Cam timing")), c.names) << summary.first().toStdString();
        EXPECT_EQ(summary.first().contains(QStringLiteral("peep")), c.names) << summary.first().toStdString();
        // Every step the card names is one the session asks.
        const TuningWorkflow setup = *TuningWorkflow::byId(QStringLiteral("setup"), c.kind);
        // Looked up without a bow kind, this list supplies the steps to compare with; those absent
        // from the kind's own list are the ones the card must not name.
        const TuningWorkflow every = *TuningWorkflow::byId(QStringLiteral("setup"));
        for (const TuningStep &step : every.steps) {
            const bool asked = std::any_of(setup.steps.begin(), setup.steps.end(),
                                           [&](const TuningStep &s) { return s.id == step.id; });
            // The title's first word stands for the step, in lower case on both sides: "Cam timing
            // / sync" becomes "cam".
            const QString word = step.title.section(QLatin1Char(' '), 0, 0).toLower();
            if (!asked) {
                EXPECT_FALSE(summary.first().toLower().contains(word)) << word.toStdString();
            }
        }
    }
    // The loop leaves its compound archer active. Reading that archer back keeps the active bow id
    // while the style changes, so the picture shows a recurve archer with the loop's last bow.
    const BowProfile recurve = *stores.profiles->bowById(stores.archers->active()->activeBowId);
    ArcherProfile archer = *stores.archers->active();
    archer.style = QStringLiteral("Recurve (Olympic)");
    stores.archers->save(archer);
    screenshots(QStringLiteral("finish_recurve_path_card"),
                [&] { return PageBuilders::of(registry).tuningPathCard(recurve, {}); }, {480, 300});
}

} // namespace
