#pragma once

#include "platform/print_service.h"

class QPrinter;
class ShareSheet;

// Prints through QPrintDialog and QPrinter, each PDF page rendered with Qt Pdf;
// shares through the program's share sheet.
class DesktopPrintService final : public PrintService
{
public:
    void print(QWidget *parent, const QByteArray &pdf, const QString &jobName) override;
    void share(QWidget *parent, const QByteArray &pdf, const QString &fileName) override;

    // Draws every page of `pdf` onto `printer`, one printer page each; returns the
    // number of pages printed. Throws PrintError when the document cannot be read.
    static int printPdf(QPrinter &printer, const QByteArray &pdf);
};

// The program's print service: the desktop one unless a test put another in place.
PrintService &appPrintService();
void setAppPrintService(PrintService *service);
