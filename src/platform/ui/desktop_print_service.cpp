#include "platform/ui/desktop_print_service.h"

#include "platform/ui/desktop_share_sheet.h"

#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <algorithm>

namespace {

PrintService *installedPrinter = nullptr;
// Pages are rasterised at no more than this, whatever the printer's resolution.
constexpr double kRenderDpi = 300;

} // namespace

int DesktopPrintService::printPdf(QPrinter &printer, const QByteArray &pdf)
{
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size())
        throw PrintError("document not staged");
    file.flush();
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None || document.pageCount() < 1)
        throw PrintError("document not readable");
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintError("printer refused");
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0 && !printer.newPage())
            throw PrintError("printer refused a page");
        const QSizeF points = document.pagePointSize(page);
        const QSize pixels = (points * kRenderDpi / 72).toSize();
        const QImage image = document.render(page, pixels);
        const QRectF target = printer.pageLayout().paintRectPixels(printer.resolution());
        QSizeF fitted = points.scaled(target.size(), Qt::KeepAspectRatio);
        fitted = fitted.boundedTo(points * printer.resolution() / 72);
        painter.drawImage(QRectF(QPointF(0, 0), fitted), image);
    }
    painter.end();
    return document.pageCount();
}

void DesktopPrintService::print(QWidget *parent, const QByteArray &pdf, const QString &jobName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(jobName);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printPdf(printer, pdf);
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
