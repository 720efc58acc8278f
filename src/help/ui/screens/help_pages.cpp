/*
 * Builds the common frame of help pages and shows them. helpPageColumn lays out a page and hands
 * back the column to fill, pushHelpPage displays the page, and the remaining functions style its
 * text.
 */
#include "help/ui/screens/help_pages.h"

#include "widgets/brand_app_bar.h"
#include "widgets/navigation_stack.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

void pushHelpPage(QWidget *from, QWidget *page)
{
    if (NavigationStack *stack = from ? NavigationStack::of(from) : nullptr) {
        stack->push(page);
        return;
    }
    // A page in its own window deletes itself on closing, so callers must not keep a plain pointer
    // to it.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->resize(480, 720);
    page->show();
}

QVBoxLayout *helpPageColumn(QWidget *page, const QString &title, const QString &icon)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    BrandAppBar::Options bar;
    bar.title = title;
    bar.icon = icon;
    bar.showBackAtRoot = true;
    outer->addWidget(new BrandAppBar(bar, page));
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    // Needs no parent here, because setWidget hands it to the scroll area.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("helpPageContent"));
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);
    return column;
}

void setTextScale(QWidget *widget, double factor, int weight)
{
    QFont f = widget->font();
    // Scales the current size, so repeated calls compound: 10 pt at 1.5 becomes 15, then 22.5. The
    // font must be sized in points, as a pixel-sized one reports -1.
    f.setPointSizeF(f.pointSizeF() * factor);
    f.setWeight(QFont::Weight(weight));
    widget->setFont(f);
}

QString spacedParagraphHtml(const QString &text, int lineHeightPercent)
{
    // Escaping comes before the line breaks are replaced, or the br tags would be escaped too. The
    // text is inserted last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("<p style=\"margin:0; white-space:pre-wrap; line-height:%1%;\">%2</p>")
        .arg(lineHeightPercent)
        .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

QLabel *spacedParagraph(const QString &text, int lineHeightPercent, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(spacedParagraphHtml(text, lineHeightPercent));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Gives assistive tools the plain text instead of the markup.
    label->setAccessibleName(text);
    return label;
}
