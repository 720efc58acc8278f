#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QTabBar;
class QToolButton;

// A single line of text that shrinks its font to fit its width, never wrapping or cutting.
class FitText : public QWidget
{
    Q_OBJECT
public:
    explicit FitText(const QString &text, QWidget *parent = nullptr);
    QString text() const { return _text; }
    void setText(const QString &text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The font scale the text is drawn at in the current width (1 when it fits).
    double fitScale() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
};

// The top bar of feature pages. On the first page of a section: the brand glyph at the
// left and a small "QUIVORA" kicker over the title; on pushed pages an outlined Back
// button. At the right the page's own actions, then the tutorial and help-search
// buttons, or a faded glyph on pushed pages without help.
class BrandAppBar : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString title;
        QString icon;                 // stock icon name drawn at 20 px before the title
        QWidget *iconWidget = nullptr; // drawn in the same slot instead of `icon`
        QList<QWidget *> actions;
        bool showBackAtRoot = false;
        std::optional<QString> helpKey;
        std::optional<QString> tutorialKey;
        QTabBar *bottom = nullptr;
    };

    explicit BrandAppBar(Options options, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What the bar shows now (rebuilt when shown, moved or the text scale changes).
    bool showsBack() const { return _back; }
    bool showsKicker() const { return _kicker; }
    bool showsFadedGlyph() const { return _fadedGlyph; }
    bool showsHelpButton() const { return _help; }
    QWidget *iconSlot() const { return _iconSlot; }
    QString title() const { return _options.title; }
    // A page whose subject is renamed shows the new title at once, in place: the
    // actions stay where they are, with the keys when they hold them.
    void setTitle(const QString &title);
    // Rebuilds from the page's place in its navigation stack.
    void rebuild();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool isFirstPage() const;
    QToolButton *makeBackButton();

    Options _options;
    QWidget *_row = nullptr;
    QPointer<QWidget> _iconSlot;
    QPointer<FitText> _titleText;
    bool _back = false;
    bool _kicker = false;
    bool _fadedGlyph = false;
    bool _help = false;
};
