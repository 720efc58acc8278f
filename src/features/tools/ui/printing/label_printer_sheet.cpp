/*
 * Offers a tape layout to a label app as an image or to the system print dialog as a PDF. Both
 * routes render the bytes first and only then hand them to the desktop service, so a failed
 * rendering is reported without a dialog opening. Failures from either step end in the same
 * message line. The content widget never closes anything itself: it emits a signal, and the
 * function that opens the sheet ties that signal to the sheet's rejection.
 */
#include "features/tools/ui/printing/label_printer_sheet.h"

#include "features/sight_tape/tape_pdf.h"
#include "features/tools/calculators/label_png.h"
#include "features/tools/calculators/printable_sheets_rules.h"
#include "features/tools/ui/tool_parts.h"
#include "platform/ui/desktop_print_service.h"
#include "platform/ui/desktop_share_sheet.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/flow_row.h"
#include "widgets/icons/stock_icons.h"
#include "widgets/system_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Takes the layout and title by value and keeps its own copies, since the buttons use them long
// after the caller has returned.
LabelPrinterSheet::LabelPrinterSheet(TapeLayout layout, QString title, QWidget *parent)
    : QWidget(parent), _layout(std::move(layout)), _title(std::move(title))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(10);
    QLabel *heading = tool_parts::text(QStringLiteral("Print to a label maker"));
    tool_parts::styleText(heading, QFont::Normal, 1.35);
    auto *head = new QHBoxLayout;
    head->addWidget(heading, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setIcon(stockIcon(QStringLiteral("close")));
    close->setIconSize(QSize(20, 20));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAutoRaise(true);
    // The press is only passed on as a signal, so this widget needs to know nothing of the sheet
    // around it.
    connect(close, &QToolButton::clicked, this, &LabelPrinterSheet::closeRequested);
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);
    QLabel *size = tool_parts::text(label_sheet::tapeSizeText(_layout), false, true);
    size->setObjectName(QStringLiteral("tapeSize"));
    column->addWidget(size);
    column->addWidget(tool_parts::text(QStringLiteral("Searching for printers is available on phones and tablets. Use "
                                                      "the options below on this device.")));
    column->addWidget(tool_parts::divider());
    column->addWidget(tool_parts::text(QStringLiteral("Other ways to print")));
    auto *buttons = new QWidget;
    auto *flow = new FlowRow(buttons, 8, 8);
    auto *image = new QPushButton(stockIcon(QStringLiteral("image")), QStringLiteral("Send image to a label app"),
                                  buttons);
    image->setObjectName(QStringLiteral("sendImage"));
    image->setProperty("variant", QStringLiteral("outlined"));
    connect(image, &QPushButton::clicked, this, &LabelPrinterSheet::shareImage);
    auto *print = new QPushButton(stockIcon(QStringLiteral("print")), QStringLiteral("System print dialog"), buttons);
    print->setObjectName(QStringLiteral("systemPrint"));
    print->setProperty("variant", QStringLiteral("outlined"));
    connect(print, &QPushButton::clicked, this, &LabelPrinterSheet::systemPrint);
    flow->addWidget(image);
    flow->addWidget(print);
    column->addWidget(buttons);
    // Starts empty and hidden, so it takes no room until say() has something to show.
    _messageLabel = tool_parts::errorText(QString());
    _messageLabel->setObjectName(QStringLiteral("message"));
    _messageLabel->hide();
    column->addWidget(_messageLabel);
    column->addStretch(1);
}

// The save and print dialogs open once the press is over, over the window, and what
// went wrong is told here if the sheet is still open.
void LabelPrinterSheet::shareImage()
{
    QByteArray png;
    // Rendering happens here, in the press itself, so an exception is caught on the spot; work
    // passed to runSystemWork runs after this function has returned and outside this try.
    try {
        png = labelPng(_layout, _title);
    } catch (const std::exception &) {
        say(label_sheet::imageFailure);
        return;
    }
    // The desktop share sheet takes the bytes under their name: no temporary file.
    const SharedFile file{png, label_sheet::pngFileName(_title), QStringLiteral("image/png"), _title,
                          label_sheet::shareText(_layout)};
    // The work captures `file` by value because the local is gone when it runs. The bytes are
    // implicitly shared, so the copy is cheap. The last function tells a failure of the sharing
    // itself, with the same text as a failed rendering.
    runSystemWork(
        this, this, [file](QWidget *window) { appShareSheet().shareFile(window, file); },
        [this] { say(label_sheet::imageFailure); });
}

// Takes the same two steps as shareImage(), with a PDF in place of the image and its own failure
// text.
void LabelPrinterSheet::systemPrint()
{
    QByteArray pdf;
    try {
        pdf = buildLabelTapePdf(_layout, _title);
    } catch (const std::exception &) {
        say(label_sheet::printFailure);
        return;
    }
    // The PDF and the title travel inside the function, so the print step reads nothing from the
    // sheet's members.
    runSystemWork(
        this, this, [pdf, title = _title](QWidget *window) { appPrintService().print(window, pdf, title); },
        [this] { say(label_sheet::printFailure); });
}

// Keeps the text twice: in `_message` for message(), and in the label for the user. A new message
// replaces the one before it.
void LabelPrinterSheet::say(const QString &message)
{
    _message = message;
    _messageLabel->setText(message);
    _messageLabel->show();
}

// The caller gets the sheet back at once and hears nothing of how it ends, as the result handler
// is empty.
AdaptiveSheet *showLabelPrinterSheet(QWidget *context, const TapeLayout &layout, const QString &title)
{
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.showDragHandle = true;
    options.dismissOnOutsidePress = true;
    return openAdaptiveSheet(
        [layout, title](AdaptiveSheet &sheet) {
            // The builder function holds copies of the layout and title, so it doesn't depend on
            // the caller's references. The content is made without a parent and returned to the
            // sheet.
            auto *content = new LabelPrinterSheet(layout, title);
            // Close ends the sheet as a dismissal, with no result. With the sheet as receiver, the
            // connection goes away when either side is destroyed.
            QObject::connect(content, &LabelPrinterSheet::closeRequested, &sheet, &QDialog::reject);
            return content;
        },
        context, [](const std::optional<QVariant> &) {}, options);
}
