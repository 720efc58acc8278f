#include "platform/ui/desktop_print_service.h"

#include "platform/ui/desktop_share_sheet.h"
#include "theme/ui/style_properties.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

PrintService *installedPrinter = nullptr;
// Pages are rasterised at the printer's resolution, but at no more than this.
constexpr double kMaxRenderDpi = 300;
// A page this much larger than the paper (in points) still counts as fitting.
constexpr double kFitTolerancePt = 0.5;
// Pages are looked over for what they draw at this resolution (two pixels a point).
constexpr double kInkScanDpi = 144;
// A pixel this close to white, on each channel, is blank paper.
constexpr int kBlankLevel = 250;

// Where `page` (rendered over white) is not blank, in pixels; empty when it is blank.
QRect inkedPixels(const QImage &page)
{
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = row[x];
            if (qRed(pixel) >= kBlankLevel && qGreen(pixel) >= kBlankLevel && qBlue(pixel) >= kBlankLevel)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A PDF read by Qt Pdf through a temporary file that lives as long as the document.
class StagedPdf
{
public:
    explicit StagedPdf(const QByteArray &pdf)
    {
        if (!_file.open() || _file.write(pdf) != pdf.size())
            throw PrintError("document not staged");
        _file.flush();
        if (_document.load(_file.fileName()) != QPdfDocument::Error::None || _document.pageCount() < 1)
            throw PrintError("document not readable");
    }

    QPdfDocument &document() { return _document; }

    // The widest and the tallest page's sizes, in points.
    QSizeF largestPage() const
    {
        QSizeF largest;
        for (int page = 0; page < _document.pageCount(); ++page)
            largest = largest.expandedTo(_document.pagePointSize(page));
        return largest;
    }

    // What the pages draw, all laid over one another from their top-left corners: the
    // smallest rectangle (in points, rounded outwards) that holds every mark on any page.
    // Empty when every page is blank.
    QRectF drawnArea()
    {
        const double pixelsPerPoint = kInkScanDpi / 72;
        QRectF drawn;
        for (int page = 0; page < _document.pageCount(); ++page) {
            const QImage rendered =
                _document.render(page, (_document.pagePointSize(page) * pixelsPerPoint).toSize());
            // What a page leaves blank renders transparent: lay it on white paper.
            QImage onPaper(rendered.size(), QImage::Format_RGB32);
            onPaper.fill(Qt::white);
            QPainter(&onPaper).drawImage(0, 0, rendered);
            const QRect ink = inkedPixels(onPaper);
            if (ink.isEmpty())
                continue;
            drawn |= QRectF(ink.left() / pixelsPerPoint, ink.top() / pixelsPerPoint,
                            (ink.width() + 1) / pixelsPerPoint, (ink.height() + 1) / pixelsPerPoint);
        }
        return drawn;
    }

private:
    QTemporaryFile _file;
    QPdfDocument _document;
};

int printPages(QPrinter &printer, QPdfDocument &document)
{
    // The paper's corner is the origin: no printable-area offset, no fitting.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintError("printer refused");
    const double dotsPerPoint = printer.resolution() / 72.0;
    const double renderDpi = std::min(kMaxRenderDpi, double(printer.resolution()));
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0 && !printer.newPage())
            throw PrintError("printer refused a page");
        const QSizeF points = document.pagePointSize(page);
        const QImage image = document.render(page, (points * renderDpi / 72).toSize());
        painter.drawImage(QRectF(QPointF(0, 0), points * dotsPerPoint), image);
    }
    painter.end();
    return document.pageCount();
}

bool fitsOn(QSizeF page, QSizeF paper)
{
    return page.width() <= paper.width() + kFitTolerancePt && page.height() <= paper.height() + kFitTolerancePt;
}

// Whether a page larger than the paper loses nothing it draws: printed from the
// paper's corner, what lies within the area the printer reaches (the paper less the
// printer's least margins) comes out whole.
bool drawingFits(const QRectF &drawn, const QPageLayout &layout)
{
    if (drawn.isEmpty())
        return true;
    QPageLayout points = layout;
    points.setUnits(QPageLayout::Point);
    const QRectF printable = points.fullRect().marginsRemoved(points.minimumMargins());
    return drawn.right() <= printable.right() + kFitTolerancePt
           && drawn.bottom() <= printable.bottom() + kFitTolerancePt;
}

QString millimetres(double points)
{
    return QString::number(std::lround(points / 72 * 25.4));
}

QString inches(double points)
{
    return QString::number(points / 72, 'f', 2);
}

// "216 × 279 mm (8.50 × 11.00 in)"
QString sizeText(QSizeF points)
{
    return QStringLiteral("%1 × %2 mm (%3 × %4 in)")
        .arg(millimetres(points.width()), millimetres(points.height()), inches(points.width()), inches(points.height()));
}

// The questions through the system's dialogs; they hold no state of their own.
PrintQuestions &systemDialogs()
{
    static DialogPrintQuestions dialogs;
    return dialogs;
}

} // namespace

bool DialogPrintQuestions::choosePrinter(QWidget *parent, QPrinter &printer, const QString &jobName)
{
    // Held by a guard: a parent that goes while the dialog runs takes the dialog with it.
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent);
    dialog->setWindowTitle(jobName);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    delete dialog;
    return accepted;
}

PrintQuestions::SmallPaper DialogPrintQuestions::askSmallPaper(QWidget *parent, const QString &message)
{
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("smallPaper"));
    dialog->setWindowTitle(QStringLiteral("The paper is smaller than the page"));
    auto *layout = new QVBoxLayout(dialog);
    auto *text = new QLabel(message, dialog);
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    setButtonVariant(cancel, "text");
    QPushButton *anyway = buttons->addButton(QStringLiteral("Print anyway"), QDialogButtonBox::AcceptRole);
    setButtonVariant(anyway, "outlined");
    QPushButton *choose = buttons->addButton(QStringLiteral("Choose paper"), QDialogButtonBox::ActionRole);
    setButtonVariant(choose, "filled");
    choose->setDefault(true);
    SmallPaper answer = SmallPaper::cancel;
    QObject::connect(buttons, &QDialogButtonBox::clicked, dialog, [&answer, dialog, anyway, choose](QAbstractButton *b) {
        answer = b == choose ? SmallPaper::choosePaper : b == anyway ? SmallPaper::printAnyway : SmallPaper::cancel;
        dialog->done(answer == SmallPaper::cancel ? QDialog::Rejected : QDialog::Accepted);
    });
    layout->addWidget(buttons);
    dialog->exec();
    if (!dialog)
        return SmallPaper::cancel;
    delete dialog;
    return answer;
}

DesktopPrintService::DesktopPrintService() : DesktopPrintService(systemDialogs()) {}

QString DesktopPrintService::smallPaperMessage(QSizeF pagePt, const QString &paperName, QSizeF paperPt)
{
    QStringList cut;
    if (const double over = pagePt.width() - paperPt.width(); over > kFitTolerancePt)
        cut << QStringLiteral("%1 mm (%2 in) at the right").arg(millimetres(over), inches(over));
    if (const double over = pagePt.height() - paperPt.height(); over > kFitTolerancePt)
        cut << QStringLiteral("%1 mm (%2 in) at the bottom").arg(millimetres(over), inches(over));
    return QStringLiteral("The page is %1, larger than the chosen paper, %2, %3. It prints at 100 % so that its "
                          "sizes stay true: %4 will be cut off. Choose a larger paper, or print it on this one "
                          "anyway.")
        .arg(sizeText(pagePt), paperName, sizeText(paperPt), cut.join(QStringLiteral(" and ")));
}

int DesktopPrintService::printPdf(QPrinter &printer, const QByteArray &pdf)
{
    StagedPdf staged(pdf);
    return printPages(printer, staged.document());
}

void DesktopPrintService::print(QWidget *parent, const QByteArray &pdf, const QString &jobName)
{
    StagedPdf staged(pdf);
    const QSizeF page = staged.largestPage();
    // Looked for once, and only when a paper turns out smaller than the page.
    std::optional<QRectF> drawn;
    // A parent given and gone while a question was open: nothing is printed for it.
    const QPointer<QWidget> context(parent);
    const auto gone = [parent, &context] { return parent && !context; };
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    for (;;) {
        if (!_questions.choosePrinter(parent, printer, jobName) || gone())
            return;
        const QPageLayout layout = printer.pageLayout();
        const QSizeF paper = layout.fullRect(QPageLayout::Point).size();
        if (fitsOn(page, paper))
            break;
        // A page larger than the paper whose drawing stays on it (a Letter page's
        // blank margin on A4) prints without a question.
        if (!drawn)
            drawn = staged.drawnArea();
        if (drawingFits(*drawn, layout))
            break;
        const PrintQuestions::SmallPaper answer =
            _questions.askSmallPaper(parent, smallPaperMessage(page, layout.pageSize().name(), paper));
        if (gone() || answer == PrintQuestions::SmallPaper::cancel)
            return;
        if (answer == PrintQuestions::SmallPaper::printAnyway)
            break;
    }
    printPages(printer, staged.document());
}

void DesktopPrintService::share(QWidget *parent, const QByteArray &pdf, const QString &fileName)
{
    appShareSheet().shareFile(parent, SharedFile{pdf, fileName, QStringLiteral("application/pdf"), fileName});
}

PrintService &appPrintService()
{
    static DesktopPrintService desktop;
    return installedPrinter ? *installedPrinter : desktop;
}

void setAppPrintService(PrintService *service)
{
    installedPrinter = service;
}
