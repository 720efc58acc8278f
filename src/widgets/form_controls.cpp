/*
 * Gives forms and lists their shared widgets: validation lines, the problem box, labels capped at
 * a number of lines, headers and empty states, along with the delete and discard questions. A
 * validation message goes through showFieldError or FormProblem::setMessage, which show its text
 * and mark the part with FormCheck, so that the form's button row can find it after a save.
 * CappedText keeps the whole text itself and hands QLabel only what elideToLines leaves for the
 * current width, so its sizes are measured from the whole text.
 */
#include "widgets/form_controls.h"

#include "theme/app_theme.h"
#include "theme/ui/scheme_of.h"
#include "theme/ui/style_properties.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/drawn_icon.h"
#include "widgets/form_check.h"
#include "widgets/placed_visibility.h"
#include "widgets/question_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include <memory>

QColor errorColor(const QPalette &palette)
{
    // fromRgba keeps the alpha byte, which QColor's constructor from a QRgb ignores.
    return QColor::fromRgba(themeOf(palette).scheme().error);
}

QColor errorContainerColor(const QPalette &palette)
{
    // Goes with onErrorContainerColor: the light background here is the dark theme's text colour
    // there, so change the two functions together.
    return paletteIsDark(palette) ? QColor(0xFF93000A) : QColor(0xFFFFDAD6);
}

QColor onErrorContainerColor(const QPalette &palette)
{
    return paletteIsDark(palette) ? QColor(0xFFFFDAD6) : QColor(0xFF410002);
}

// A plain QWidget paints no style-sheet background without WA_StyledBackground, so the role alone
// would not fill it.
void useErrorContainer(QWidget *widget)
{
    // A style-sheet role, not a palette: it follows a live switch of the theme.
    widget->setAttribute(Qt::WA_StyledBackground);
    setStyleRole(widget, "errorContainer");
}

void highlightPending(QLabel *label, bool pending)
{
    // The style sheet draws pending labels in the theme's amber for text.
    setStyleProperty(label, "pending", pending);
}

QLabel *makeFieldErrorLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    setStyleRole(label, "errorText");
    label->setWordWrap(true);
    // Hidden explicitly, so that showing the parent does not bring up an empty line;
    // showFieldError shows it when there is a message.
    label->hide();
    return label;
}

void showFieldError(QWidget *input, QLabel *errorLabel, const std::optional<QString> &message)
{
    errorLabel->setText(message.value_or(QString()));
    setVisibleInPage(errorLabel, message.has_value());
    // The label lies outside `input`, so it is passed along: revealing the field then scrolls to
    // its message too. A present but empty message still counts as an error.
    FormCheck::markInvalid(input, message.has_value(), errorLabel);
    // Polishing again is costly, so it happens only when the state changes. An unset property
    // reads as false, so a first call without a message skips it.
    if (input->property("error").toBool() != message.has_value()) {
        input->setProperty("error", message.has_value());
        // The style sheet reads the property when the widget is polished.
        input->style()->unpolish(input);
        input->style()->polish(input);
    }
}

double textScale(const QWidget *widget)
{
    const double base = QApplication::font().pointSizeF();
    // pointSizeF is -1 for a font sized in pixels, which gives no usable ratio. With a base of 10
    // pt, a widget at 12 pt gives 1.2.
    return base > 0 ? widget->font().pointSizeF() / base : 1.0;
}

// Wraps the text only as far as the start of the last allowed line, then elides everything from
// there as one line. With `maxLines` 3 and a text of five lines, the first two are kept whole and
// lines three to five are joined and elided to `width`.
QString elideToLines(const QString &text, const QFont &font, int width, int maxLines, Qt::TextElideMode mode)
{
    if (maxLines < 1 || width <= 0)
        return text;
    const QFontMetrics metrics(font);
    if (maxLines == 1)
        return metrics.elidedText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), mode, width);
    QString flat = text;
    // QTextLayout breaks at a line separator, not at '\n'. One character replaces one, so
    // positions keep their meaning.
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    int lastStart = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line is created only to learn where it starts; its own length does not
        // matter.
        if (int(lines.size()) == maxLines - 1) {
            lastStart = line.textStart();
            break;
        }
        lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
        lastStart = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Either the text ran out before the last allowed line, or the line before it took everything
    // and left `lastStart` at the end.
    if (int(lines.size()) < maxLines - 1 || lastStart >= flat.size())
        return text; // fits as it is
    // The rest goes on the last line, elided when it does not fit.
    QString rest = flat.mid(lastStart).trimmed();
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    lines.append(metrics.elidedText(rest, mode, width));
    return lines.join(QLatin1Char('\n'));
}

CappedText::CappedText(const QString &text, QWidget *parent) : QLabel(parent)
{
    setText(text);
}

void CappedText::setMaxLines(std::optional<int> maxLines, Qt::TextElideMode overflow)
{
    _maxLines = maxLines;
    _overflow = overflow;
    // No limit counts as 2 here, so the label wraps; only a limit of one line turns wrapping off.
    setWordWrap(maxLines.value_or(2) > 1);
    refresh();
}

// Hides QLabel::setText, which is not virtual: a call through a QLabel pointer would leave
// `_fullText` behind, and the next refresh would put the old text back. The accessible name keeps
// the words that elision cuts.
void CappedText::setText(const QString &text)
{
    _fullText = text;
    setAccessibleName(text);
    refresh();
}

void CappedText::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (_maxLines)
        refresh();
}

void CappedText::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (_maxLines && event->type() == QEvent::FontChange)
        refresh();
}

QSize CappedText::minimumSizeHint() const
{
    if (!_maxLines)
        return QLabel::minimumSizeHint();
    // A few letters wide and one line high, whatever the lines shown now.
    const int letters = std::min(fontMetrics().horizontalAdvance(flatText()),
                                 fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")));
    // The huge width keeps the single letter on one line, so the height is that of one line with
    // its margins.
    return {letters + besideText(), sizeShowing(QStringLiteral("M"), QWIDGETSIZE_MAX).height()};
}

QSize CappedText::sizeHint() const
{
    if (!_maxLines)
        return QLabel::sizeHint();
    // The whole text on one line, at most about 80 letters wide.
    const int width = std::min(fontMetrics().horizontalAdvance(flatText()), fontMetrics().averageCharWidth() * 80)
                      + besideText();
    // The height is asked for at this same width, so a text too long for it gets room for its
    // wrapped lines, up to the limit.
    return {width, heightForWidth(width)};
}

int CappedText::heightForWidth(int width) const
{
    if (!_maxLines)
        return QLabel::heightForWidth(width);
    return sizeShowing(shownAt(width), width).height();
}

int CappedText::besideText() const
{
    // The first difference is the frame and contents margins, which stay the same at any label
    // width. indent() is -1 when unset, hence the floor at 0. With no frame, a margin of 2 and no
    // indent, the result is 4.
    return QLabel::width() - contentsRect().width() + 2 * margin() + 2 * std::max(0, indent());
}

QString CappedText::flatText() const
{
    QString flat = _fullText;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return flat;
}

QString CappedText::shownAt(int width) const
{
    const int room = width - besideText();
    if (!_maxLines || room <= 0)
        return _fullText;
    return elideToLines(_fullText, font(), room, *_maxLines, _overflow);
}

QSize CappedText::sizeShowing(const QString &shown, int width) const
{
    // As the label measures plain text: wrapped at word boundaries in the room it gets.
    const int room = std::max(1, width - besideText());
    const Qt::Alignment flags = alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    const QRect text = fontMetrics().boundingRect(0, 0, room, QWIDGETSIZE_MAX, int(flags) | Qt::TextWordWrap, shown);
    const int above = QLabel::height() - contentsRect().height() + 2 * margin();
    return QSize(width, text.height() + above).expandedTo(minimumSize());
}

void CappedText::refresh()
{
    // Whole lines up to the limit, the last one elided; never a cut line.
    const QString shown = shownAt(QLabel::width());
    // Setting a QLabel's text makes its layout measure again. Since resizeEvent calls this,
    // unchanged lines must not be set again, or a resize could keep causing further layout passes.
    if (shown != QLabel::text())
        QLabel::setText(shown);
}

FieldValueText::FieldValueText(const QString &text, QWidget *parent) : CappedText(QString(), parent)
{
    // The font is enlarged before the text is set, so the text is first measured at its final
    // size; a 10 pt font becomes 11 pt.
    QFont large = font();
    large.setPointSizeF(large.pointSizeF() * 1.1);
    setFont(large);
    setText(text);
}

void FieldValueText::setColor(const std::optional<QColor> &color)
{
    if (!color) {
        // An empty palette drops the label's own colour, so it inherits from its parent again and
        // follows the theme.
        setPalette(QPalette());
        return;
    }
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, *color);
    setPalette(pal);
}

EmptyState::EmptyState(const EmptyStateOptions &options, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addStretch();
    // A given view wins over the icon. The layout makes it, and the action below, children of this
    // widget, which then owns them. The stretches at both ends centre the column vertically.
    if (options.iconWidget) {
        column->addWidget(options.iconWidget, 0, Qt::AlignHCenter);
    } else if (!options.icon.isNull()) {
        column->addWidget(new IconView(options.icon, 56, this), 0, Qt::AlignHCenter);
    }
    auto *title = new QLabel(options.title, this);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    auto *message = new QLabel(options.message, this);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(message);
    if (options.action) {
        column->addSpacing(8);
        column->addWidget(options.action, 0, Qt::AlignHCenter);
    }
    column->addStretch();
}

SectionHeader::SectionHeader(const QString &title, QWidget *trailing, QWidget *parent)
    : QWidget(parent), _title(title)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 12, 4, 4);
    auto *label = new QLabel(title.toUpper(), this);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(label, 1);
    if (trailing)
        row->addWidget(trailing);
}

SectionNote::SectionNote(const QString &text, QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);
}

FormProblem::FormProblem(QWidget *parent) : QFrame(parent), _text(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    _text->setWordWrap(true);
    row->addWidget(_text, 1, Qt::AlignTop);
    useErrorContainer(this);
    setAccessibleName(QStringLiteral("Form problem"));
    // FormCheck passes over a part hidden explicitly, so an empty box is not taken for a problem.
    hide();
}

void FormProblem::setMessage(const std::optional<QString> &message)
{
    // Setting the same message again does nothing, so screen readers do not hear it twice.
    if (message == _message)
        return;
    _message = message;
    _text->setText(message.value_or(QString()));
    // A form may set its problem before the box is placed: it then shows with its page.
    setVisibleInPage(this, message.has_value());
    // No message widget is passed, because the text is inside the box itself.
    FormCheck::markInvalid(this, message.has_value());
    setAccessibleDescription(message.value_or(QString()));
    // Screen readers announce a changed message.
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

QDialog *confirmDelete(QWidget *context, const QString &title, const QString &message,
                       std::function<void(bool confirmed)> onAnswer, const QString &action)
{
    return askQuestion(context, title, message,
                       {.cancel = QStringLiteral("Cancel"), .cancelVariant = "destructiveText", .action = action},
                       std::move(onAnswer));
}

QDialog *confirmDiscard(QWidget *context, const QString &title, const QString &message,
                        std::function<void(bool discard)> onAnswer)
{
    return askQuestion(context, title, message,
                       {.cancel = QStringLiteral("Keep editing"), .action = QStringLiteral("Discard")},
                       std::move(onAnswer));
}

