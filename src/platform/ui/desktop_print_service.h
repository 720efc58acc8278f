#pragma once

#include "platform/print_service.h"

#include <QSizeF>

class QPrinter;
class ShareSheet;

// What the desktop print service asks the user: the printer and paper, and what to do
// when the chosen paper is smaller than a page of the document.
class PrintQuestions
{
public:
    enum class SmallPaper { choosePaper, printAnyway, cancel };

    virtual ~PrintQuestions() = default;
    // Lets the user choose the printer and its paper on `printer`; false when cancelled.
    virtual bool choosePrinter(QWidget *parent, QPrinter &printer, const QString &jobName) = 0;
    // The chosen paper is smaller than a page; `message` says by how much.
    virtual SmallPaper askSmallPaper(QWidget *parent, const QString &message) = 0;
};

// The system print dialog, and a modal question for a paper smaller than the page.
class DialogPrintQuestions final : public PrintQuestions
{
public:
    bool choosePrinter(QWidget *parent, QPrinter &printer, const QString &jobName) override;
    SmallPaper askSmallPaper(QWidget *parent, const QString &message) override;
};

// Prints through the print questions and QPrinter, each PDF page rendered with Qt Pdf
// and printed at 100 %: the page at its own size from the paper's corner, never fitted
// to the paper. Where the paper is smaller than a page and something the pages draw
// would be cut off, the user is asked first; a blank strip past the paper's edge is not
// asked about.
// Shares through the program's share sheet.
class DesktopPrintService final : public PrintService
{
public:
    DesktopPrintService();
    explicit DesktopPrintService(PrintQuestions &questions) : _questions(questions) {}

    void print(QWidget *parent, const QByteArray &pdf, const QString &jobName) override;
    void share(QWidget *parent, const QByteArray &pdf, const QString &fileName) override;

    // Draws every page of `pdf` onto `printer` at 100 %, one printer page each, from
    // the paper's corner; returns the number of pages printed. Throws PrintError when
    // the document cannot be read or the printer refuses.
    static int printPdf(QPrinter &printer, const QByteArray &pdf);

    // What the question about a smaller paper says: the sizes of the page and the
    // paper (named `paperName`, both in points) and what lies past the paper's edge.
    static QString smallPaperMessage(QSizeF pagePt, const QString &paperName, QSizeF paperPt);

private:
    PrintQuestions &_questions;
};

// The program's print service: the desktop one unless a test put another in place.
PrintService &appPrintService();
void setAppPrintService(PrintService *service);
