// A sight tape printed through the desktop print service comes out at true scale on
// any paper: its one-inch square measures one inch, at the same place as on the page.
// A paper smaller than the page is named before anything prints.

#include "features/sight_tape/tape_pdf.h"
#include "platform/modal_stand_in.h"
#include "platform/ui/desktop_print_service.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QBuffer>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

namespace {

// Pages are printed and read back at this resolution; the square's borders are found
// to a fraction of a pixel.
constexpr double kDpi = 100;

// The print dialog and the small-paper question, answered from lists in order; a
// chosen paper prints to a PDF file.
class StandInPrintQuestions final : public PrintQuestions
{
public:
    bool choosePrinter(QWidget *, QPrinter &printer, const QString &) override
    {
        runModalStandInLoop();
        ++dialogs;
        if (papers.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile);
        printer.setPageSize(QPageSize(papers.takeFirst()));
        printer.setResolution(int(kDpi)); // draft quality: the page prints as fast as it can
        return true;
    }
    SmallPaper askSmallPaper(QWidget *, const QString &message) override
    {
        runModalStandInLoop();
        messages << message;
        return answers.isEmpty() ? SmallPaper::cancel : answers.takeFirst();
    }

    QString outputFile;
    QList<QPageSize::PageSizeId> papers;
    QList<SmallPaper> answers;
    int dialogs = 0;
    QStringList messages;
};

QByteArray tapePdf()
{
    const TapeLayout layout({{20, 0}, {40, 0.9}, {60, 1.9}, {80, 3.1}}, QStringLiteral("yd"), TapeStyle(), 20, {});
    return buildTapePdf(layout, QStringLiteral("300 fps"), QStringLiteral("Sight tape"));
}

QImage renderedFirstPage(QPdfDocument &document)
{
    const QSizeF points = document.pagePointSize(0);
    const QImage rendered = document.render(0, (points * kDpi / 72).toSize());
    // On white paper: what the page leaves blank renders transparent.
    QImage page(rendered.size(), QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, rendered);
    return page;
}

// The calibration square, in inches: the place and size of its border's centre line.
struct Square
{
    double left, top, width, height;
};

// Finds the square by its top and bottom borders, the only two bands of rows with a
// dark run 0.8 to 1.2 in long; then takes each border's centre line as the
// darkness-weighted mean position across it, to a fraction of a pixel.
std::optional<Square> findSquare(const QImage &page)
{
    struct Band
    {
        int first = -1, last = -1, left = 0, right = 0;
    };
    QList<Band> bands;
    for (int y = 0; y < page.height(); ++y) {
        const uchar *row = page.constScanLine(y);
        for (int x = 0; x < page.width();) {
            if (row[x] >= 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < page.width() && row[x] < 128)
                ++x;
            if (x - start < 0.8 * kDpi || x - start > 1.2 * kDpi)
                continue;
            if (!bands.isEmpty() && bands.last().last == y - 1) {
                bands.last().last = y;
                bands.last().left = std::min(bands.last().left, start);
                bands.last().right = std::max(bands.last().right, x - 1);
            } else {
                bands.append({y, y, start, x - 1});
            }
        }
    }
    if (bands.size() != 2)
        return std::nullopt;
    const int left = bands[0].left, right = bands[0].right;
    const auto darkness = [&page](int x, int y) { return 255.0 - page.constScanLine(y)[x]; };
    // The mean row of the darkness in rows [from, to] over columns [x0, x1].
    const auto rowCentre = [&](int from, int to, int x0, int x1) {
        double sum = 0, weighted = 0;
        for (int y = from; y <= to; ++y)
            for (int x = x0; x <= x1; ++x) {
                sum += darkness(x, y);
                weighted += darkness(x, y) * y;
            }
        return weighted / sum;
    };
    const auto columnCentre = [&](int from, int to, int y0, int y1) {
        double sum = 0, weighted = 0;
        for (int x = from; x <= to; ++x)
            for (int y = y0; y <= y1; ++y) {
                sum += darkness(x, y);
                weighted += darkness(x, y) * x;
            }
        return weighted / sum;
    };
    const int inset = int(0.1 * kDpi);
    const double top = rowCentre(bands[0].first - 2, bands[0].last + 2, left + inset, right - inset);
    const double bottom = rowCentre(bands[1].first - 2, bands[1].last + 2, left + inset, right - inset);
    const int y0 = int(top) + inset, y1 = int(bottom) - inset;
    const double leftCentre = columnCentre(left - 2, left + 6, y0, y1);
    const double rightCentre = columnCentre(right - 6, right + 2, y0, y1);
    return Square{leftCentre / kDpi, top / kDpi, (rightCentre - leftCentre) / kDpi, (bottom - top) / kDpi};
}

// Letter pages, each with a black box where given (in points from its top-left corner).
QByteArray letterPages(const QList<QRectF> &boxes)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (qsizetype page = 0; page < boxes.size(); ++page) {
        if (page > 0)
            writer.newPage();
        if (!boxes[page].isEmpty())
            painter.fillRect(boxes[page], Qt::black);
    }
    painter.end();
    return bytes;
}

} // namespace

// Letter pages on A4: what matters is whether anything drawn lies past A4's right edge,
// not the page's blank strip there. A tape's page never draws there, at any width or
// print scale the tape screen allows, and prints at true scale without a question.
TEST(WholePrintDrawnArea, OnlyADrawingThatWouldBeCutAsksAboutTheSmallerPaper)
{
    const double a4Right = QPageSize(QPageSize::A4).sizePoints().width();
    TapeStyle widest;
    widest.widthIn = 1.0;
    widest.scale = TapeScale::inches;
    const TapeLayout wide({{20, 0}, {40, 0.9}, {60, 1.9}, {80, 3.1}}, QStringLiteral("yd"), widest, 20, {});
    const struct
    {
        const char *name;
        QByteArray pdf;
        bool asked;
    } cases[] = {
        {"the tape", tapePdf(), false},
        {"the widest tape with a side ruler", buildTapePdf(wide, QStringLiteral("300 fps"), QStringLiteral("Tape")), false},
        {"a box ending inside A4", letterPages({QRectF(a4Right - 40, 300, 35, 20)}), false},
        {"a blank page", letterPages({QRectF()}), false},
        {"a box past A4's edge", letterPages({QRectF(a4Right - 40, 300, 45, 20)}), true},
        {"a box past it on the second page only",
         letterPages({QRectF(100, 100, 50, 50), QRectF(a4Right - 10, 700, 12, 20)}), true},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StandInPrintQuestions questions;
        questions.outputFile = dir.filePath(QStringLiteral("printed_%1.pdf").arg(&c - cases));
        questions.papers = {QPageSize::A4};
        questions.answers = {PrintQuestions::SmallPaper::cancel};
        DesktopPrintService(questions).print(nullptr, c.pdf, QStringLiteral("Print"));
        ASSERT_EQ(questions.messages.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_TRUE(questions.messages[0].contains(QStringLiteral("at the right")))
                << questions.messages[0].toStdString();
        }
        EXPECT_EQ(QFile::exists(questions.outputFile), !c.asked);
    }

    // The tape on A4 keeps its true inch, where the page has it.
    QPdfDocument printed;
    ASSERT_EQ(printed.load(dir.filePath(QStringLiteral("printed_0.pdf"))), QPdfDocument::Error::None);
    EXPECT_NEAR(printed.pagePointSize(0).width(), a4Right, 1);
    const std::optional<Square> square = findSquare(renderedFirstPage(printed));
    ASSERT_TRUE(square);
    EXPECT_NEAR(square->width, 1.0, 0.005);
    EXPECT_NEAR(square->height, 1.0, 0.005);
}

TEST(LastPrintTrueScale, TheTapesInchIsAnInchOnEveryPaper)
{
    const QByteArray pdf = tapePdf();
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.pdf"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
    }
    QPdfDocument sourceDocument;
    ASSERT_EQ(sourceDocument.load(source), QPdfDocument::Error::None);
    const std::optional<Square> onPage = findSquare(renderedFirstPage(sourceDocument));
    ASSERT_TRUE(onPage);
    ASSERT_NEAR(onPage->width, 1.0, 0.01);

    using SmallPaper = PrintQuestions::SmallPaper;
    const struct
    {
        const char *name;
        QList<QPageSize::PageSizeId> papers;
        QList<SmallPaper> answers;
        int dialogs;
        int questions;
        std::optional<QPageSize::PageSizeId> printedOn;
    } cases[] = {
        {"Letter fits the page: no question", {QPageSize::Letter}, {}, 1, 0, QPageSize::Letter},
        {"A4 is narrower, the drawing is not: no question", {QPageSize::A4}, {}, 1, 0, QPageSize::A4},
        {"A5 holds the drawing too: no question", {QPageSize::A5}, {}, 1, 0, QPageSize::A5},
        {"A6 cuts the drawing: asked, printed anyway", {QPageSize::A6}, {SmallPaper::printAnyway}, 1, 1, QPageSize::A6},
        {"A6, then Letter chosen", {QPageSize::A6, QPageSize::Letter}, {SmallPaper::choosePaper}, 2, 1, QPageSize::Letter},
        {"A6, cancelled at the question", {QPageSize::A6}, {SmallPaper::cancel}, 1, 1, std::nullopt},
        {"A7 is smaller still: asked, cancelled", {QPageSize::A7}, {}, 1, 1, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StandInPrintQuestions questions;
        questions.outputFile = dir.filePath(QStringLiteral("printed_%1.pdf").arg(&c - cases));
        questions.papers = c.papers;
        questions.answers = c.answers;
        DesktopPrintService(questions).print(nullptr, pdf, QStringLiteral("Sight tape"));
        EXPECT_EQ(questions.dialogs, c.dialogs);
        ASSERT_EQ(questions.messages.size(), c.questions);
        if (c.questions) {
            EXPECT_TRUE(questions.messages[0].contains(QStringLiteral("at the right")))
                << questions.messages[0].toStdString();
        }
        ASSERT_EQ(QFile::exists(questions.outputFile), c.printedOn.has_value());
        if (!c.printedOn)
            continue;
        QPdfDocument printed;
        ASSERT_EQ(printed.load(questions.outputFile), QPdfDocument::Error::None);
        EXPECT_NEAR(printed.pagePointSize(0).width(), QPageSize(*c.printedOn).sizePoints().width(), 1);
        const std::optional<Square> square = findSquare(renderedFirstPage(printed));
        ASSERT_TRUE(square);
        EXPECT_NEAR(square->width, 1.0, 0.01);
        EXPECT_NEAR(square->height, 1.0, 0.01);
        // From the paper's corner: where the page has it.
        EXPECT_NEAR(square->left, onPage->left, 0.01);
        EXPECT_NEAR(square->top, onPage->top, 0.01);
    }
}

// A page smaller than the paper prints without a question; what lies past the paper
// is named by edge; a caller gone while the dialog was open gets nothing printed.
TEST(LastPrintTrueScale, QuestionsNameTheEdgesAndAGoneCallerGetsNothing)
{
    const QSizeF letter = QPageSize(QPageSize::Letter).size(QPageSize::Point);
    const QString a5 = DesktopPrintService::smallPaperMessage(letter, QStringLiteral("A5"),
                                                              QPageSize(QPageSize::A5).size(QPageSize::Point));
    EXPECT_TRUE(a5.startsWith(QStringLiteral("The page is 216 × 279 mm (8.50 × 11.00 in), larger than the chosen "
                                             "paper, A5, 148 × 210 mm (5.83 × 8.26 in).")))
        << a5.toStdString();
    EXPECT_TRUE(a5.contains(QStringLiteral("68 mm (2.67 in) at the right and 69 mm (2.74 in) at the bottom")))
        << a5.toStdString();

    QTemporaryDir dir;
    auto *caller = new QWidget;
    StandInPrintQuestions questions;
    questions.outputFile = dir.filePath(QStringLiteral("gone.pdf"));
    questions.papers = {QPageSize::Letter};
    caller->deleteLater();
    const QPointer<QWidget> watch(caller);
    DesktopPrintService(questions).print(caller, tapePdf(), QStringLiteral("Sight tape"));
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(questions.dialogs, 1);
    EXPECT_FALSE(QFile::exists(questions.outputFile));
}

// The real question: each of its three buttons gives its answer; it shows in both themes.
TEST(LastPrintTrueScale, TheSmallPaperQuestionAnswersByItsButtons)
{
    ScopedAppTheme theme(false);
    QWidget window;
    window.resize(640, 480);
    window.show();
    using SmallPaper = PrintQuestions::SmallPaper;
    const struct
    {
        QString button;
        SmallPaper answer;
    } cases[] = {{QStringLiteral("Choose paper"), SmallPaper::choosePaper},
                 {QStringLiteral("Print anyway"), SmallPaper::printAnyway},
                 {QStringLiteral("Cancel"), SmallPaper::cancel}};
    const QString message = DesktopPrintService::smallPaperMessage(QPageSize(QPageSize::Letter).sizePoints(),
                                                                   QStringLiteral("A4"),
                                                                   QPageSize(QPageSize::A4).sizePoints());
    bool snapped = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
            QWidget *dialog = QApplication::activeModalWidget();
            EXPECT_EQ(dialog->objectName(), QStringLiteral("smallPaper"));
            if (!snapped) {
                for (const bool dark : {false, true}) {
                    theme.apply(dark);
                    QApplication::processEvents();
                    dialog->grab().save(testArtifactDir() + QStringLiteral("/print_small_paper_%1.png")
                                                                .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
                }
                theme.apply(false);
                snapped = true;
            }
            for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
                if (button->text() == c.button)
                    button->click();
        });
        EXPECT_EQ(DialogPrintQuestions().askSmallPaper(&window, message), c.answer);
    }
}
