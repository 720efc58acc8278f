#include "ui/desk/desk_checks.h"

#include "common/focus_watch.h"

#include "ui/ui_test_support.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace DeskChecks {

namespace {

bool shown(const QWidget *widget)
{
    return widget->isVisibleTo(widget->window()) && widget->isVisible() && widget->width() > 0
           && widget->height() > 0;
}

// Qt's own file dialog is drawn and labelled by Qt ("File &name:" is its mnemonic
// on purpose); the program answers only for the controls it builds.
bool insideFileDialog(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (qobject_cast<const QFileDialog *>(w))
            return true;
    return false;
}

// A standard button of a button box shows the text Qt gives it ("&Save").
bool hasQtsOwnText(const QAbstractButton *button)
{
    const auto *box = qobject_cast<const QDialogButtonBox *>(button->parentWidget());
    return box && box->standardButton(const_cast<QAbstractButton *>(button)) != QDialogButtonBox::NoButton;
}

// Shown, and built by the program.
bool ours(const QWidget *widget)
{
    return shown(widget) && !insideFileDialog(widget);
}

bool hasLoneMnemonic(QString text)
{
    text.remove(QStringLiteral("&&"));
    return text.contains(QLatin1Char('&'));
}

// The text as drawn: "&&" shows one "&", a lone "&" marks a mnemonic and is not drawn.
QString drawnText(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        out += text[i];
    }
    return out;
}

bool isRichText(const QLabel *label)
{
    return label->textFormat() == Qt::RichText
           || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

QString labelProblem(const QLabel *label)
{
    if (label->text().isEmpty() || isRichText(label))
        return {};
    QRect area = label->contentsRect();
    const int margin = label->margin();
    area.adjust(margin, margin, -margin, -margin);
    if (label->wordWrap()) {
        const int wanted = label->heightForWidth(label->width());
        if (wanted > label->height() + 1)
            return QStringLiteral("needs %1 px high, has %2").arg(wanted).arg(label->height());
        // A single word longer than the line still overflows.
        const QFontMetrics fm(label->font());
        for (const QString &word : label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (fm.horizontalAdvance(word) > area.width() + 1)
                return QStringLiteral("word \"%1\" wider than %2 px").arg(word).arg(area.width());
        return {};
    }
    const QFontMetrics fm(label->font());
    const QSize text = fm.size(0, label->text());
    if (text.width() > area.width() + 1)
        return QStringLiteral("needs %1 px wide, has %2").arg(text.width()).arg(area.width());
    if (fm.height() > area.height() + 1)
        return QStringLiteral("needs %1 px high, has %2").arg(fm.height()).arg(area.height());
    return {};
}

QString pushButtonProblem(QPushButton *button)
{
    if (button->text().isEmpty())
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QFontMetrics fm(button->font());
    int wanted = fm.horizontalAdvance(drawnText(button->text()));
    if (!button->icon().isNull())
        wanted += button->iconSize().width() + 4;
    if (wanted > contents.width() + 1)
        return QStringLiteral("needs %1 px wide, has %2").arg(wanted).arg(contents.width());
    if (fm.height() > contents.height() + 1)
        return QStringLiteral("needs %1 px high, has %2").arg(fm.height()).arg(contents.height());
    return {};
}

QString sizedButtonProblem(QAbstractButton *button)
{
    if (button->text().isEmpty())
        return {};
    const QSize wanted = button->sizeHint();
    if (wanted.width() > button->width() + 1)
        return QStringLiteral("needs %1 px wide, has %2").arg(wanted.width()).arg(button->width());
    const QFontMetrics fm(button->font());
    if (fm.height() > button->height())
        return QStringLiteral("needs %1 px high, has %2").arg(fm.height()).arg(button->height());
    return {};
}

} // namespace

QString describe(const QWidget *widget)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    return QStringLiteral("%1 \"%2\" \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text.left(60));
}

std::string keysName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? describe(focus).toStdString() : std::string("nothing");
}

QPushButton *buttonLabelled(QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>())
        if (b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

QStringList loneMnemonics(QWidget *root)
{
    QStringList problems;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!ours(w))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(w);
            button && !hasQtsOwnText(button) && hasLoneMnemonic(button->text()))
            problems << describe(w);
        if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy() && hasLoneMnemonic(label->text()))
            problems << describe(w);
        if (auto *box = qobject_cast<QGroupBox *>(w); box && hasLoneMnemonic(box->title()))
            problems << QStringLiteral("QGroupBox \"%1\"").arg(box->title());
        if (auto *tabs = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && hasLoneMnemonic(tabs->tabText(i)))
                    problems << QStringLiteral("tab \"%1\"").arg(tabs->tabText(i));
    }
    return problems;
}

QStringList clippedTexts(QWidget *root)
{
    QStringList problems;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!ours(w))
            continue;
        QString problem;
        if (auto *label = qobject_cast<QLabel *>(w))
            problem = labelProblem(label);
        else if (auto *push = qobject_cast<QPushButton *>(w))
            problem = pushButtonProblem(push);
        else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            problem = sizedButtonProblem(static_cast<QAbstractButton *>(w));
        else if (auto *tool = qobject_cast<QToolButton *>(w); tool && tool->toolButtonStyle() != Qt::ToolButtonIconOnly)
            problem = sizedButtonProblem(tool);
        if (!problem.isEmpty())
            problems << describe(w) + QStringLiteral(": ") + problem;
    }
    return problems;
}

QStringList sheetScrollBars(QWidget *sheet)
{
    QStringList problems;
    for (QAbstractScrollArea *area : sheet->findChildren<QAbstractScrollArea *>()) {
        if (!ours(area) || qobject_cast<QTextEdit *>(area) || qobject_cast<QPlainTextEdit *>(area))
            continue;
        if (area->horizontalScrollBar()->isVisible())
            problems << QStringLiteral("horizontal scroll bar in ") + describe(area);
        auto *scroll = qobject_cast<QScrollArea *>(area);
        if (scroll && scroll->widget() && scroll->widgetResizable()
            && scroll->widget()->minimumSizeHint().width() > scroll->viewport()->width() + 1) {
            // The widest leaf names the culprit.
            const QWidget *widest = nullptr;
            for (const QWidget *w : scroll->widget()->findChildren<QWidget *>())
                if (!w->layout() && w->isVisibleTo(scroll->widget())
                    && (!widest || w->minimumSizeHint().width() > widest->minimumSizeHint().width()))
                    widest = w;
            problems << QStringLiteral("content of %1 needs %2 px wide, shows %3 (widest: %4, %5 px)")
                            .arg(describe(area))
                            .arg(scroll->widget()->minimumSizeHint().width())
                            .arg(scroll->viewport()->width())
                            .arg(widest ? describe(widest) : QString())
                            .arg(widest ? widest->minimumSizeHint().width() : 0);
        }
    }
    if (QLayout *layout = sheet->layout(); layout && layout->minimumSize().width() > sheet->width() + 1)
        problems << QStringLiteral("content needs %1 px wide, the sheet has %2")
                        .arg(layout->minimumSize().width())
                        .arg(sheet->width());
    return problems;
}

QStringList sheetTooTall(QWidget *sheet, QWidget *window)
{
    const int limit = int(window->height() * 0.85);
    if (sheet->height() > limit + 1)
        return {QStringLiteral("%1 is %2 px high, more than 85 % of %3").arg(describe(sheet)).arg(sheet->height()).arg(window->height())};
    return {};
}

namespace {

QImage regionShot(QWidget *window, const QRect &region)
{
    return window->grab(region).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of `a` and `b` that differ by 3:1 or more.
int ringPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 0;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (contrastRatio(a.pixelColor(x, y), b.pixelColor(x, y)) >= 3.0)
                ++count;
    return count;
}

void nextTabStop(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    auto *text = qobject_cast<QTextEdit *>(focus);
    auto *plain = qobject_cast<QPlainTextEdit *>(focus);
    if ((text && !text->tabChangesFocus()) || (plain && !plain->tabChangesFocus())) {
        for (QWidget *w = focus->nextInFocusChain(); w && w != focus; w = w->nextInFocusChain())
            if (w->window() == window && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        return;
    }
    pressKey(focus && focus->window() == window ? focus : window, Qt::Key_Tab);
}

} // namespace

QStringList focusRingsMissing(QWidget *window, int maxStops)
{
    // The keys are cleared and moved by hand here, to compare each control's look.
    const FocusWatch::Pause pause;
    QStringList problems;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    QList<QWidget *> seen;
    for (int stop = 0; stop < maxStops; ++stop) {
        nextTabStop(window);
        QCoreApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != window || seen.contains(focus))
            break;
        seen << focus;
        if (insideFileDialog(focus))
            continue;
        const QRect region = QRect(focus->mapTo(window, QPoint(0, 0)), focus->size())
                                 .adjusted(-4, -4, 4, 4)
                                 .intersected(window->rect());
        const QImage focused = regionShot(window, region);
        // The keys leave for a field outside the region (the program lands keys left
        // on nothing on a control at once, which may be this one).
        QLineEdit elsewhere(window);
        elsewhere.setGeometry(region.right() < window->width() / 2 ? window->width() - 2 : 0, 0, 1, 1);
        elsewhere.show();
        elsewhere.setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        const QImage unfocused = regionShot(window, region);
        focus->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const int perimeter = focus->width() + focus->height();
        const int found = ringPixels(focused, unfocused);
        if (found < perimeter)
            problems << describe(focus) + QStringLiteral(": %1 ring pixels, wanted %2").arg(found).arg(perimeter);
    }
    return problems;
}

QStringList pageProblems(QWidget *window)
{
    QStringList problems = loneMnemonics(window) + clippedTexts(window);
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != window && modal->isVisible()) {
        problems += loneMnemonics(modal) + clippedTexts(modal) + sheetScrollBars(modal) + sheetTooTall(modal, window);
    }
    return problems;
}

} // namespace DeskChecks
