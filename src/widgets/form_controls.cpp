#include "widgets/form_controls.h"

#include "theme/app_theme.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

void paintText(QWidget *widget, const QColor &color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    widget->setPalette(pal);
}

} // namespace

QColor errorColor(const QPalette &palette)
{
    return isDark(palette) ? QColor(0xFFFFB4AB) : QColor(0xFFBA1A1A);
}

QColor errorContainerColor(const QPalette &palette)
{
    return isDark(palette) ? QColor(0xFF93000A) : QColor(0xFFFFDAD6);
}

QColor onErrorContainerColor(const QPalette &palette)
{
    return isDark(palette) ? QColor(0xFFFFDAD6) : QColor(0xFF410002);
}

void useErrorContainer(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, errorContainerColor(pal));
    pal.setColor(QPalette::WindowText, onErrorContainerColor(pal));
    widget->setPalette(pal);
}

QColor secondaryColor()
{
    return QColor::fromRgba(AppTheme::secondaryColor);
}

void highlightPending(QLabel *label, bool pending)
{
    if (label->property("pending") == QVariant(pending))
        return;
    label->setProperty("pending", pending);
    if (pending) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, secondaryColor());
        label->setPalette(pal);
    } else {
        // An unresolved palette follows the parent's again.
        label->setPalette(QPalette());
    }
}

QLabel *makeFieldErrorLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setProperty("role", QStringLiteral("errorText"));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, errorColor(pal));
    label->setPalette(pal);
    label->setWordWrap(true);
    label->hide();
    return label;
}

void showFieldError(QWidget *input, QLabel *errorLabel, const std::optional<QString> &message)
{
    errorLabel->setText(message.value_or(QString()));
    errorLabel->setVisible(message.has_value());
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
    return base > 0 ? widget->font().pointSizeF() / base : 1.0;
}

FieldValueText::FieldValueText(const QString &text, QWidget *parent) : QLabel(parent)
{
    QFont large = font();
    large.setPointSizeF(large.pointSizeF() * 1.1);
    setFont(large);
    setText(text);
}

void FieldValueText::setColor(const std::optional<QColor> &color)
{
    if (!color) {
        setPalette(QPalette());
        return;
    }
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, *color);
    setPalette(pal);
}

void FieldValueText::setMaxLines(std::optional<int> maxLines, Qt::TextElideMode overflow)
{
    _maxLines = maxLines;
    _overflow = overflow;
    setWordWrap(maxLines.value_or(2) > 1);
    refresh();
}

void FieldValueText::setText(const QString &text)
{
    _fullText = text;
    setAccessibleName(text);
    refresh();
}

void FieldValueText::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (_maxLines)
        refresh();
}

void FieldValueText::refresh()
{
    if (!_maxLines || *_maxLines < 1 || width() <= 0) {
        QLabel::setText(_fullText);
        return;
    }
    // Keep whole lines up to the limit and elide the last one.
    const QFontMetrics metrics = fontMetrics();
    const int lines = *_maxLines;
    if (lines == 1) {
        QLabel::setText(metrics.elidedText(_fullText, _overflow, width()));
        return;
    }
    setMaximumHeight(metrics.lineSpacing() * lines + 2);
    QLabel::setText(_fullText);
}

EmptyState::EmptyState(const EmptyStateOptions &options, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addStretch();
    if (options.iconWidget) {
        column->addWidget(options.iconWidget, 0, Qt::AlignHCenter);
    } else if (!options.icon.isNull()) {
        auto *icon = new QLabel(this);
        icon->setPixmap(options.icon.pixmap(56, 56));
        icon->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(icon, 0, Qt::AlignHCenter);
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
    hide();
}

void FormProblem::setMessage(const std::optional<QString> &message)
{
    if (message == _message)
        return;
    _message = message;
    _text->setText(message.value_or(QString()));
    setVisible(message.has_value());
    setAccessibleDescription(message.value_or(QString()));
    // Screen readers announce a changed message.
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

bool confirmDelete(QWidget *context, const QString &title, const QString &message, const QString &action)
{
    QDialog dialog(context ? context->window() : nullptr);
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *heading = new QLabel(title, &dialog);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    layout->addWidget(heading);
    auto *text = new QLabel(message, &dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setFlat(true);
    paintText(cancel, errorColor(dialog.palette()));
    QPushButton *confirm = buttons->addButton(action, QDialogButtonBox::AcceptRole);
    QPalette pal = confirm->palette();
    pal.setColor(QPalette::Button, errorColor(pal));
    pal.setColor(QPalette::ButtonText, dialog.palette().color(QPalette::Window));
    confirm->setPalette(pal);
    confirm->setObjectName(QStringLiteral("confirmAction"));
    cancel->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted;
}
